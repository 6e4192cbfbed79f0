#include "framework/ui/AppAbout.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

QString ProgramNameText()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? ExeBaseName() : name;
}

} // namespace

TAppAbout::TAppAbout(const QString& version, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AppAbout"));
    const bool arabic = IsArabicUi();
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(arabic ? QStringLiteral("حول البرنامج") : QStringLiteral("About"));

    programName_ = new QLabel(ProgramNameText(), this);
    programName_->setObjectName(QStringLiteral("ProgramName"));
    QFont nameFont = programName_->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    programName_->setFont(nameFont);
    programName_->setAlignment(Qt::AlignCenter);

    version_ = new QLabel((arabic ? QStringLiteral("الإصدار: ") : QStringLiteral("Ver: ")) + version, this);
    version_->setObjectName(QStringLiteral("Version"));
    version_->setAlignment(Qt::AlignCenter);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnOk_ = new QPushButton(arabic ? QStringLiteral("موافق") : QStringLiteral("Ok"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOk"));
    btnOk_->setDefault(true);
    btnOk_->setMinimumWidth(80);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 12);
    root->setSpacing(10);
    root->addWidget(programName_);
    root->addWidget(version_);
    root->addLayout(buttons);
    setMinimumWidth(280);
}

} // namespace prismara
