/*
 * Declares proxy classes that give the remote methods of two server classes typed C++ signatures,
 * and the callback that shows a call's progress. The shared base holds the connection and the
 * commands already prepared; the derived classes add just the server class name and the methods.
 */
#pragma once
// TEMPORARY stand-in for the typed proxies until they land in
// client/session/proxies; only the calls this folder needs, same names.
#include "platform/rpc/Connection.h"

#include <QHash>
#include <QPointer>
#include <QProgressBar>
#include <memory>

namespace prismara {

class StandInProxy {
public:
    StandInProxy(rpc::Connection* connection, QString className);
protected:
    rpc::Command& command(const QString& method);
    // Not owned: nothing here deletes it, so the connection must outlive the proxy and its
    // commands.
    rpc::Connection* connection_;
    QString className_;
    // Keyed by the bare method name, without the class. The commands live on the heap, so a
    // reference from command() stays valid when the hash grows.
    QHash<QString, std::shared_ptr<rpc::Command>> commands_;
};

class TMethodAdminClient : public StandInProxy {
public:
    explicit TMethodAdminClient(rpc::Connection* connection) : StandInProxy(connection, QStringLiteral("TMethodAdmin")) {}
    QString ErrorMessage();
    QString GetVersion();
    bool GetConnectionType(bool& ISAccess);
    bool SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI);
    bool RefreshProvider(const QString& pProviderName);
    bool CloseProvider(const QString& pProviderName);
    qint32 DCount(const QString& TableName, const QString& Criteria);
    bool Exec(const QString& Ps);
    void RepairDB(qint32 pUser_ID, rpc::CallbackPtr pCallBack, bool DropPosted);
    QString DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, rpc::StreamPtr pFileData, rpc::CallbackPtr pCallBack);
    rpc::StreamPtr DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex);
    bool FreeFileList(qint32 Index);
};

class TUserSecurityClient : public StandInProxy {
public:
    explicit TUserSecurityClient(rpc::Connection* connection) : StandInProxy(connection, QStringLiteral("TUserSecurity")) {}
    bool Login_User(const QString& pUserName, const QString& pPassword);
    QString GetAccountInfo(const QString& pUserName);
};

// Step messages "Reset:n", "Update:n" or a plain count move the bar.
class TMyCallBack__ : public rpc::Callback {
public:
    explicit TMyCallBack__(QProgressBar* bar);
    QJsonValue execute(const QJsonValue& value) override;
private:
    // A QPointer turns null when the bar is destroyed, so a message that arrives after its window
    // has closed is ignored.
    QPointer<QProgressBar> bar_;
};

} // namespace prismara
