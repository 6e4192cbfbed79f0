/*
 * Turns typed method calls into remote calls by name. A client method fetches its prepared command
 * from StandInProxy, fills the parameters by position, executes, and reads the results by
 * position. Commands are kept per proxy object and reused, so parameter values from an earlier
 * call stay in place until they are set again; the methods here therefore set all their parameters
 * before they execute. Progress travels the other way: a TMyCallBack__ handed to a long call
 * receives step messages and moves a progress bar.
 */
#include "client/session/ProxiesStandIn.h"

#include "platform/rpc/RpcError.h"

#include <QCoreApplication>

namespace prismara {

StandInProxy::StandInProxy(rpc::Connection* connection, QString className)
    : connection_(connection), className_(std::move(className))
{
    // A null connection is refused here because command() dereferences the pointer without a check
    // of its own.
    if (!connection_)
        throw rpc::RpcError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

rpc::Command& StandInProxy::command(const QString& method)
{
    // The hash operator creates an empty slot for a method seen for the first time. That slot is
    // then filled and prepared once under its full name, so "DCount" on TMethodAdminClient becomes
    // "TMethodAdmin.DCount". Later calls get the same command back.
    auto& slot = commands_[method];
    if (!slot) {
        slot = std::make_shared<rpc::Command>(*connection_);
        slot->prepare(className_ + QLatin1Char('.') + method);
    }
    return *slot;
}

QString TMethodAdminClient::ErrorMessage()
{
    auto& c = command(QStringLiteral("ErrorMessage"));
    c.execute();
    return c.result(0).toText();
}

QString TMethodAdminClient::GetVersion()
{
    auto& c = command(QStringLiteral("GetVersion"));
    c.execute();
    return c.result(0).toText();
}

bool TMethodAdminClient::GetConnectionType(bool& ISAccess)
{
    auto& c = command(QStringLiteral("GetConnectionType"));
    c.execute();
    // Result positions put the by-reference argument first and the function's own return value
    // last, so ISAccess is result 0 and the returned flag is result 1.
    ISAccess = c.result(0).toBoolean();
    return c.result(1).toBoolean();
}

bool TMethodAdminClient::SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI)
{
    auto& c = command(QStringLiteral("SetProviderSQLEncr"));
    c.setText(0, pProviderName);
    c.setText(1, pSQL);
    c.setText(2, CRI);
    c.execute();
    return c.result(0).toBoolean();
}

bool TMethodAdminClient::RefreshProvider(const QString& pProviderName)
{
    auto& c = command(QStringLiteral("RefreshProvider"));
    c.setText(0, pProviderName);
    c.execute();
    return c.result(0).toBoolean();
}

bool TMethodAdminClient::CloseProvider(const QString& pProviderName)
{
    auto& c = command(QStringLiteral("CloseProvider"));
    c.setText(0, pProviderName);
    c.execute();
    return c.result(0).toBoolean();
}

qint32 TMethodAdminClient::DCount(const QString& TableName, const QString& Criteria)
{
    auto& c = command(QStringLiteral("DCount"));
    c.setText(0, TableName);
    c.setText(1, Criteria);
    c.execute();
    return c.result(0).toInt32();
}

bool TMethodAdminClient::Exec(const QString& Ps)
{
    auto& c = command(QStringLiteral("Exec"));
    c.setText(0, Ps);
    c.execute();
    return c.result(0).toBoolean();
}

void TMethodAdminClient::RepairDB(qint32 pUser_ID, rpc::CallbackPtr pCallBack, bool DropPosted)
{
    auto& c = command(QStringLiteral("RepairDB"));
    c.setInt32(0, pUser_ID);
    c.setCallback(1, std::move(pCallBack));
    c.setBoolean(2, DropPosted);
    c.execute();
}

QString TMethodAdminClient::DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, rpc::StreamPtr pFileData,
                                         rpc::CallbackPtr pCallBack)
{
    auto& c = command(QStringLiteral("DocCheckIn_2"));
    c.setInt32(0, pUser_ID);
    c.setText(1, pTableName);
    c.setStream(2, std::move(pFileData));
    c.setCallback(3, std::move(pCallBack));
    c.execute();
    return c.result(0).toText();
}

rpc::StreamPtr TMethodAdminClient::DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex)
{
    auto& c = command(QStringLiteral("DocCopyOutForPreview_2"));
    c.setInt32(0, pUser_ID);
    c.setText(1, CheckPath);
    c.execute();
    // Same order as in GetConnectionType: FIndex comes from result 0 and the returned stream from
    // result 1.
    FIndex = c.result(0).toInt32();
    return c.result(1).toStream();
}

bool TMethodAdminClient::FreeFileList(qint32 Index)
{
    auto& c = command(QStringLiteral("FreeFileList"));
    c.setInt32(0, Index);
    c.execute();
    return c.result(0).toBoolean();
}

bool TUserSecurityClient::Login_User(const QString& pUserName, const QString& pPassword)
{
    auto& c = command(QStringLiteral("Login_User"));
    c.setText(0, pUserName);
    c.setText(1, pPassword);
    c.execute();
    const bool ok = c.result(0).toBoolean();
    c.setText(1, QString());   // the encoded password does not stay in the command
    return ok;
}

QString TUserSecurityClient::GetAccountInfo(const QString& pUserName)
{
    auto& c = command(QStringLiteral("GetAccountInfo"));
    c.setText(0, pUserName);
    c.execute();
    return c.result(0).toText();
}

TMyCallBack__::TMyCallBack__(QProgressBar* bar) : bar_(bar)
{
    if (bar_)
        bar_->setValue(0);
}

QJsonValue TMyCallBack__::execute(const QJsonValue& value)
{
    // A message may be JSON text or a JSON number; both become text so that one parser serves
    // them. A value that is neither counts as 0 and leaves the bar where it is.
    const QString text = value.isString() ? value.toString() : QString::number(value.toDouble());
    const QStringList parts = text.split(QLatin1Char(':'));
    if (bar_) {
        // "Reset:200" empties the bar and sets its maximum to 200. A missing number, as in plain
        // "Reset", reads as 0, because value(1) past the end of the list gives an empty text.
        if (parts.value(0) == QLatin1String("Reset")) {
            bar_->setValue(0);
            bar_->setMaximum(parts.value(1).toInt());
        } else if (parts.value(0) == QLatin1String("Update")) {
            bar_->setValue(bar_->value() + parts.value(1).toInt());
            bar_->setMaximum(parts.value(1).toInt());
        } else {
            // A message without a known word is a plain step: "5" moves a bar standing at 20 to
            // 25, and text that is no number adds 0.
            bar_->setValue(bar_->value() + text.toInt());
        }
    }
    // Lets the window repaint while the long call is still running. Other waiting events run here
    // too, so a slot may be entered in the middle of the call, and the bar may be gone by the next
    // message.
    QCoreApplication::processEvents();
    return {};
}

} // namespace prismara
