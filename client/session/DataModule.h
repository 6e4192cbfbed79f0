#pragma once
#include "client/session/ServerProxies.h"
#include "framework/core/UserInfo.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"

#include <QStringList>
#include <memory>

namespace prismara {

// The INI section `Connection` (TCP, HTTP, Type, Host, Path). The port
// defaults are the last ports read or entered (2010 and 8080 at first).
rpc::ConnectionSettings ReadConnectionSection();
void WriteConnectionSection(const rpc::ConnectionSettings& settings);

// The failure box text of a connect that did not succeed.
QString ConnectionFailureText();

namespace client {

// The client's data module: the one server connection and, once connected,
// the proxy pair. Main thread only. (Its own namespace: the server has a
// data module of the same name, and tests link both.)
class TDM {
public:
    rpc::Connection Conn;

    // Reads the section Connection, opens Conn with those parameters and
    // makes a new proxy pair. False after the failure box.
    bool ConnectToServer();
    bool Connected() const { return Conn.isOpen(); }
    // Closes the connection; the proxies go with it.
    void CloseConnection() noexcept;

    std::unique_ptr<TMethodAdminClient> MethodAdminClient;
    std::unique_ptr<TUserSecurityClient> UserSecurityClient;
};

TDM& DM();

} // namespace client

// The proxies of the open connection; RpcError when not connected.
TMethodAdminClient& MethodAdminClient();
TUserSecurityClient& UserSecurityClient();

// The logged-in user.
extern TzSecUserInfo CurrentUser;

// Database kind globals of the start-up (INI section AppDBType).
extern int DBType;
extern bool IsAccess;

} // namespace prismara
