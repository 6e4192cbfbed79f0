/*
 * Builds the whole about box in its constructor. The language is asked once, and that answer sets
 * the layout direction and the texts, so a later language switch shows only in a newly created
 * dialog. The widgets are children of the dialog and are deleted with it.
 */
#include "framework/ui/AppAbout.h"

#include "framework/core/Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The Arabic words for card printing, which open the product title.
const QString kCardPrintingArabic = QStringLiteral("طباعة البطاقات");

QString ProductTitleText()
{
    return kCardPrintingArabic + QStringLiteral(" Prismara Printer");
}

} // namespace

// CustomizeWindowHint switches off the default window decorations, so the title bar and close
// button have to be asked for by name.
TAppAbout::TAppAbout(const QString& version, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AppAbout"));
    const bool arabic = IsArabicUi();
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(arabic ? QStringLiteral("حول البرنامج") : QStringLiteral("About"));

    programName_ = new QLabel(ProductTitleText(), this);
    programName_->setObjectName(QStringLiteral("ProgramName"));
    QFont nameFont = programName_->font();
    nameFont.setBold(true);
    // Scales the label's own font instead of setting a fixed size, so the title keeps its
    // proportion to the other text: 10 points become 15.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    programName_->setFont(nameFont);
    programName_->setAlignment(Qt::AlignCenter);

    version_ = new QLabel((arabic ? QStringLiteral("الإصدار: ") : QStringLiteral("Ver: ")) + version, this);
    version_->setObjectName(QStringLiteral("Version"));
    version_->setAlignment(Qt::AlignCenter);
    // Lets the user select the version with the mouse and copy it.
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    info1_ = new QLabel(arabic ? kCardPrintingArabic : QStringLiteral("PrismaraPrinter"), this);
    info1_->setObjectName(QStringLiteral("Info1"));
    info1_->setAlignment(Qt::AlignCenter);

    btnOk_ = new QPushButton(arabic ? QStringLiteral("موافق") : QStringLiteral("Ok"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOk"));
    // Enter presses Ok as the default button.
    btnOk_->setDefault(true);
    btnOk_->setMinimumWidth(80);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

    // Equal stretches on both sides keep the button centred at its own width. This layout has no
    // parent until root takes it over in addLayout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 12);
    root->setSpacing(10);
    root->addWidget(programName_);
    root->addWidget(version_);
    root->addWidget(info1_);
    root->addLayout(buttons);
    setMinimumWidth(280);
}

} // namespace prismara
