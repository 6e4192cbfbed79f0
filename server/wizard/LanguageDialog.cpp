#include "server/wizard/LanguageDialog.h"

#include "server/app/DialogParts.h"
#include "server/app/Tx60SpeedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace prismara {

TSelectLanguage::TSelectLanguage(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Language"));
    auto* layout = new QVBoxLayout(this);
    // Both prompts show: the language is not chosen yet.
    layout->addWidget(new QLabel(QStringLiteral("Please select  Language : "), this));
    auto* arabicPrompt = new QLabel(QStringLiteral("من فضلك اختر اللغة    : "), this);
    arabicPrompt->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(arabicPrompt);
    english_ = new QRadioButton(QStringLiteral("English - اللغة الإنجليزية"), this);
    arabic_ = new QRadioButton(QStringLiteral("Arabic - اللغة العربية"), this);
    arabic_->setChecked(true);
    layout->addWidget(english_);
    layout->addWidget(arabic_);
    auto* buttons = new QHBoxLayout;
    ok_ = BiButton(QStringLiteral("موافق"), QStringLiteral("Ok"), QStringLiteral("Return"), this);
    cancel_ = BiButton(QStringLiteral("إهمال"), QStringLiteral("Cancel"), QStringLiteral("Esc"), this);
    ok_->setText(QStringLiteral("Ok - موافق"));
    cancel_->setText(QStringLiteral("Cancel - إهمال"));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QToolButton::clicked, this, &QDialog::reject);
}

bool AskForLanguage(bool& arabic)
{
    TSelectLanguage dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    arabic = dialog.Arabic()->isChecked();
    return true;
}

} // namespace prismara
