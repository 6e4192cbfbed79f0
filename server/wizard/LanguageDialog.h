#pragma once
// The first start's question for the interface language.
#include <QDialog>

class QRadioButton;

namespace prismara {

class Tx60SpeedButton;

class TSelectLanguage : public QDialog {
    Q_OBJECT
public:
    explicit TSelectLanguage(QWidget* parent = nullptr);
    QRadioButton* English() const { return english_; }
    QRadioButton* Arabic() const { return arabic_; }
    Tx60SpeedButton* btnOk() const { return ok_; }
    Tx60SpeedButton* btnCancel() const { return cancel_; }

private:
    QRadioButton* english_;
    QRadioButton* arabic_;
    Tx60SpeedButton* ok_;
    Tx60SpeedButton* cancel_;
};

// Shows the dialog; false when it was not closed with OK (the start-up then
// ends). arabic tells the choice.
bool AskForLanguage(bool& arabic);

} // namespace prismara
