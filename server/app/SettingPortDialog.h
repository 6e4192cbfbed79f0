#pragma once
// The dialog that asks for the server's TCP and HTTP ports when the INI file
// has none; OK writes both to section `Port`.
#include <QDialog>

class QLineEdit;

namespace prismara {

class Tx11Form;
class Tx60SpeedButton;

class TSettingPort : public QDialog {
    Q_OBJECT
public:
    explicit TSettingPort(QWidget* parent = nullptr);

    QLineEdit* xTCP() const { return xTCP_; }
    QLineEdit* xHTTP() const { return xHTTP_; }
    Tx60SpeedButton* btnOk() const { return btnOk_; }
    Tx60SpeedButton* btnCancel() const { return btnCancel_; }
    int TcpPort() const { return tcp_; }
    int HttpPort() const { return http_; }

private:
    void Ok();

    Tx11Form* fx_;
    QLineEdit* xTCP_;
    QLineEdit* xHTTP_;
    Tx60SpeedButton* btnOk_;
    Tx60SpeedButton* btnCancel_;
    int tcp_ = 0;
    int http_ = 0;
};

} // namespace prismara
