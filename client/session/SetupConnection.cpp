/*
 * Lets the user choose how the client reaches its server (this machine, network or internet) and
 * edits the matching port, host and path. The constructor builds one radio button with a panel of
 * fields for each choice and then fills them from the stored connection section. OK reads the
 * section again, overlays the fields of the chosen group, and tries the result on a temporary
 * connection. The section is written only after that connection has opened, so a failed test
 * leaves the stored settings as they were.
 */
#include "client/session/SetupConnection.h"

#include "client/session/ClientFiles.h"
#include "framework/core/AppPaths.h"
#include "client/session/DataModule.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/Tx11Form.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {

Tx11Label* FieldLabel(QWidget* parent, const QString& arabic, const QString& english)
{
    auto* label = new Tx11Label(parent);
    label->setCaptions(arabic, english);
    label->setMinimumWidth(90);
    return label;
}

// The object name is passed in by the caller; number switches the box to integer entry, which the
// port fields use.
Tx11Edit* FieldEdit(QWidget* parent, const char* name, bool number)
{
    auto* edit = new Tx11Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(2);
    if (number)
        edit->setDataEntry(DeInteger);
    return edit;
}

} // namespace

TSetupConnection::TSetupConnection(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SetupConnection"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto* caption = new Tx11Label(this);
    caption->setCaptions(QStringLiteral("إعداد الاتصال"), QStringLiteral("Setup connection"));
    caption->setFixedHeight(30);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont_a(bold);
    caption->setFont_e(bold);

    // Builds one choice: it stores the new radio button in the member passed by reference, ties a
    // framed panel to it, and returns the panel's form for the caller to fill. Because
    // setControl() is called here, the layout loop further down can find the panel again through
    // Control().
    auto makeGroup = [this](Tx11RadioButton*& radio, const char* name, const QString& arabic, const QString& english) {
        radio = new Tx11RadioButton(this);
        radio->setObjectName(QLatin1String(name));
        radio->setCaptions(arabic, english);
        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        auto* form = new QFormLayout(panel);
        form->setContentsMargins(24, 4, 8, 4);
        radio->setControl(panel);
        return form;
    };

    QFormLayout* local = makeGroup(rbLocal_, "rbLocal", QStringLiteral("هذا الجهاز"), QStringLiteral("Local machine"));
    xTCP1_ = FieldEdit(this, "xTCP1", true);
    // Label and box are created with the dialog as parent; adding them to the form moves them into
    // the panel that owns it.
    local->addRow(FieldLabel(this, QStringLiteral("منفذ TCP"), QStringLiteral("TCP port")), xTCP1_);

    QFormLayout* network = makeGroup(rbNetwork_, "rbNetwork", QStringLiteral("الشبكة"), QStringLiteral("Network"));
    xTCP2_ = FieldEdit(this, "xTCP2", true);
    xHost2_ = FieldEdit(this, "xHost2", false);
    network->addRow(FieldLabel(this, QStringLiteral("منفذ TCP"), QStringLiteral("TCP port")), xTCP2_);
    network->addRow(FieldLabel(this, QStringLiteral("اسم الخادم"), QStringLiteral("Host name")), xHost2_);

    QFormLayout* internet = makeGroup(rbInternet_, "rbInternet", QStringLiteral("الإنترنت"), QStringLiteral("Internet"));
    xHTTP_ = FieldEdit(this, "xHTTP", true);
    xHost3_ = FieldEdit(this, "xHost3", false);
    xPath_ = FieldEdit(this, "xPath", false);
    internet->addRow(FieldLabel(this, QStringLiteral("منفذ HTTP"), QStringLiteral("HTTP port")), xHTTP_);
    internet->addRow(FieldLabel(this, QStringLiteral("اسم الخادم"), QStringLiteral("Host name")), xHost3_);
    internet->addRow(FieldLabel(this, QStringLiteral("المسار"), QStringLiteral("Path")), xPath_);

    auto* btnOk = new Tx11BitBtn(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    btnOk->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnOk->setDefault(true);
    auto* btnCancel = new Tx11BitBtn(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnCancel->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    // The order of this list is the order on screen, with each panel directly below its radio
    // button.
    for (Tx11RadioButton* rb : {rbLocal_, rbNetwork_, rbInternet_}) {
        layout->addWidget(rb);
        layout->addWidget(rb->Control());
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // At least 380 wide; the height of 0 sets no minimum, so the layout's own hint decides it.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    connect(btnOk, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("SetupConnection"), [this] { okClicked(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("إعداد الاتصال"));
    fx_->SetCaption_e(QStringLiteral("Setup connection"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    // Must follow the creation of the edits and radio buttons, as it writes to all of them.
    loadSettings();
}

void TSetupConnection::loadSettings()
{
    const rpc::ConnectionSettings s = ReadConnectionSection();
    // The section holds one TCP port and one host, while the dialog has two boxes for each. Both
    // get the stored value, so switching between the choices starts from the same data.
    xTCP1_->setAsInteger(s.tcpPort);
    xTCP2_->setAsInteger(s.tcpPort);
    xHost2_->setText(s.host);
    xHost3_->setText(s.host);
    xHTTP_->setAsInteger(s.httpPort);
    xPath_->setText(s.path);
    // Type 1 is network and 2 is internet. Everything else, such as 0 or an unknown 7, selects the
    // local machine, so one choice is marked whatever was stored.
    rbLocal_->setChecked(s.type != 1 && s.type != 2);
    rbNetwork_->setChecked(s.type == 1);
    rbInternet_->setChecked(s.type == 2);
}

void TSetupConnection::okClicked()
{
    rpc::ConnectionSettings s = ReadConnectionSection();   // the unused port keeps its value
    // Only the chosen group is read; text typed into the other two panels is dropped. For example,
    // choosing network takes its port and host, sets type 1 and clears the path, while the HTTP
    // port stays as stored.
    if (rbNetwork_->isChecked()) {
        s.tcpPort = xTCP2_->AsInteger();
        s.host = xHost2_->text().trimmed();
        s.type = 1;
        s.path.clear();
    } else if (rbInternet_->isChecked()) {
        // The internet choice replaces the HTTP port and leaves the stored TCP port alone.
        s.httpPort = xHTTP_->AsInteger();
        s.host = xHost3_->text().trimmed();
        s.path = xPath_->text().trimmed();
        s.type = 2;
    } else {
        // The local choice needs no address, so host and path are emptied. A host entered earlier
        // is then lost from the section once it is saved.
        s.tcpPort = xTCP1_->AsInteger();
        s.type = 0;
        s.host.clear();
        s.path.clear();
    }
    try {
        // The settings pass through their text form and back before the test. The temp folder and
        // the timeout are set on the finished parameters, as they are not part of the edited
        // settings.
        rpc::ConnectionParams params = rpc::ConnectionParams::fromLines(rpc::BuildConnectionParams(s));
        params.tempFolder = ProcessTempFolder();
        // Five seconds, which limits how long a wrong host can hold up the dialog while
        // connecting.
        params.connectTimeoutMs = 5000;
        // A connection local to this block, so the test does not go through the session's own
        // connection object.
        rpc::Connection test;
        test.open(params);
        test.close();
        // Reached only when open() and close() have not thrown.
        WriteConnectionSection(s);
    } catch (const rpc::RpcError& e) {
        // The dialog stays open with the entries as typed, so the user can correct them and press
        // OK again.
        ShowError(e.message());
        return;
    }
    accept();
}

} // namespace prismara
