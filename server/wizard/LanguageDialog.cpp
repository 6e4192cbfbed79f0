/*
 * Runs a small modal dialog whose texts are in both languages and turns the chosen radio button
 * into one flag. AskForLanguage keeps the dialog on its own stack, so its buttons can still be
 * read after exec() has returned.
 */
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
    // Radio buttons with the same parent exclude each other, so picking English clears this one
    // and AskForLanguage needs to read just this state.
    arabic_->setChecked(true);
    layout->addWidget(english_);
    layout->addWidget(arabic_);
    const OkCancelButtons buttons = AddOkCancelRow(layout, this);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    // Asked before there is a language: both languages on each button.
    ok_->setText(QStringLiteral("Ok - موافق"));
    cancel_->setText(QStringLiteral("Cancel - إهمال"));
    connect(ok_, &QToolButton::clicked, this, &QDialog::accept);
}

bool AskForLanguage(bool& arabic)
{
    TSelectLanguage dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached after an accept alone; on the other path the caller's variable keeps its old value.
    arabic = dialog.Arabic()->isChecked();
    return true;
}

} // namespace prismara
