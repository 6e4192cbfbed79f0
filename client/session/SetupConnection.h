#pragma once
#include <QDialog>

namespace prismara {

class Tx11Edit;
class Tx11Form;
class Tx11RadioButton;

// The connection dialog: local machine (TCP port), network (TCP port and
// host) or internet (HTTP port, host and path). Ok tests the settings with a
// connection of its own and, when it opens, writes the section Connection;
// a failed test writes nothing and keeps the dialog open.
class TSetupConnection : public QDialog {
    Q_OBJECT
public:
    explicit TSetupConnection(QWidget* owner = nullptr);

    Tx11RadioButton* RbLocal() const { return rbLocal_; }
    Tx11RadioButton* RbNetwork() const { return rbNetwork_; }
    Tx11RadioButton* RbInternet() const { return rbInternet_; }
    Tx11Edit* XTCP1() const { return xTCP1_; }
    Tx11Edit* XTCP2() const { return xTCP2_; }
    Tx11Edit* XHost2() const { return xHost2_; }
    Tx11Edit* XHTTP() const { return xHTTP_; }
    Tx11Edit* XHost3() const { return xHost3_; }
    Tx11Edit* XPath() const { return xPath_; }
    void ClickOk() { okClicked(); }

private:
    void loadSettings();
    void okClicked();

    Tx11Form* fx_;
    Tx11RadioButton* rbLocal_;
    Tx11RadioButton* rbNetwork_;
    Tx11RadioButton* rbInternet_;
    Tx11Edit* xTCP1_;
    Tx11Edit* xTCP2_;
    Tx11Edit* xHost2_;
    Tx11Edit* xHTTP_;
    Tx11Edit* xHost3_;
    Tx11Edit* xPath_;
};

} // namespace prismara
