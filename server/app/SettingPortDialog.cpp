/*
 * Asks for the two ports and saves them in the INI section that ReadServerPorts() reads at the
 * next start. Ok() checks the fields, keeps the numbers in tcp_ and http_, writes them and only
 * then accepts, so the caller can take them from the dialog without reading the file again.
 */
#include "server/app/SettingPortDialog.h"

#include "framework/core/IniSettings.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "server/app/DialogParts.h"
#include "server/app/Tx60SpeedButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace prismara {

TSettingPort::TSettingPort(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingPort"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    // A frameless window has no title bar, so the heading tells the user what is being asked.
    layout->addWidget(BiHeading(QStringLiteral("إعداد الإتصالات"), QStringLiteral("Port settings"), this));

    auto* form = new QFormLayout;
    xTCP_ = new QLineEdit(QStringLiteral("2010"), this);
    xHTTP_ = new QLineEdit(QStringLiteral("8080"), this);
    // Each validator is owned by its field. An empty field is merely unfinished input to a
    // validator, which is why Ok() tests for it.
    for (QLineEdit* edit : {xTCP_, xHTTP_})
        edit->setValidator(new QIntValidator(0, 65535, edit));
    form->addRow(BiLabel(QStringLiteral("مخرج TCP"), QStringLiteral("TCP port"), this), xTCP_);
    form->addRow(BiLabel(QStringLiteral("مخرج HTTP"), QStringLiteral("HTTP port"), this), xHTTP_);
    layout->addLayout(form);

    const OkCancelButtons buttons = AddOkCancelRow(layout, this);
    btnOk_ = buttons.ok;
    btnCancel_ = buttons.cancel;

    connect(btnOk_, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("SettingPort"), [this] { Ok(); }));

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("ضبط مخرج TCP"));
    fx_->SetCaption_e(QStringLiteral("Setting TCP Port"));
    fx_->SetOptions(FoAutoCenter);
    fx_->BiStrings().Add(1, QStringLiteral("من فضلك أدخل أرقام المخارج."), QStringLiteral("Please enter port numbers."));
    fx_->Loaded();
}

void TSettingPort::Ok()
{
    for (QLineEdit* edit : {xTCP_, xHTTP_}) {
        if (edit->text().trimmed().isEmpty())
            ShowErrorAbort(fx_->BiString(1), edit);
    }
    tcp_ = xTCP_->text().trimmed().toInt();
    // HTTP may be 0, meaning no HTTP transport: "2010" and "0" are accepted and saved as 2010 and
    // 0.
    http_ = xHTTP_->text().trimmed().toInt();
    // A TCP port of 0 would mean "unknown" again at the next start.
    if (tcp_ <= 0)
        ShowErrorAbort(fx_->BiString(1), xTCP_);
    // The checks above rely on ShowErrorAbort() not returning; nothing else keeps rejected input
    // from being written here.
    WriteIniSetting(QStringLiteral("Port"), QStringLiteral("TCP"), tcp_);
    WriteIniSetting(QStringLiteral("Port"), QStringLiteral("HTTP"), http_);
    accept();
}

} // namespace prismara
