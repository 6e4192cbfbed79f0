#pragma once
// The admin print password box: asked when the server says a print goes
// past the maximum count. What is typed goes to the server's print calls;
// the client never checks it.
#include <QDialog>
#include <optional>

class QLineEdit;

namespace prismara {

class Tx11BitBtn;

class TAskForPasswordF : public QDialog {
    Q_OBJECT
public:
    explicit TAskForPasswordF(QWidget* parent = nullptr);
    QLineEdit* XPassword() const { return xPassword_; }
    Tx11BitBtn* OkButton() const { return ok_; }
    Tx11BitBtn* CancelButton() const { return cancel_; }

private:
    QLineEdit* xPassword_ = nullptr;
    Tx11BitBtn* ok_ = nullptr;
    Tx11BitBtn* cancel_ = nullptr;
};

// Shows the box; the typed text on "Ok", nothing on "Cancel" or Esc.
std::optional<QString> AskAdminPrintPassword(QWidget* parent = nullptr);

} // namespace prismara
