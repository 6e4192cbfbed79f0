#pragma once
#include <QDialog>

namespace prismara {

class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11Label;

// The login dialog: user name and password checked by the server, three
// attempts. A successful login fills CurrentUser, remembers the user name in
// the INI file (Login/User name) and loads the shared settings.
class TSecLogin : public QDialog {
    Q_OBJECT
public:
    explicit TSecLogin(QWidget* owner = nullptr);

    Tx11Edit* XUserName() const { return xUserName_; }
    Tx11Edit* XPassword() const { return xPassword_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    int RemainingAttempts() const { return attempts_; }

private:
    void okClicked();
    void cancelClicked();

    Tx11Form* fx_;
    Tx11Label* caption_;
    Tx11Edit* xUserName_;
    Tx11Edit* xPassword_;
    Tx11BitBtn* btnOk_;
    Tx11BitBtn* btnCancel_;
    int attempts_ = 3;
};

// Creates the dialog, shows it modally, frees it; true when it closed with OK.
bool ShowLogin();

// Overwrites a text's characters before it is dropped, so a password does
// not linger in freed memory.
void WipeText(QString& text);

} // namespace prismara
