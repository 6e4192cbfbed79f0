/*
 * Puts the client program's one global connection on top of the base fixture's server, so that
 * tests run client code end to end. The server must be listening first, because its port goes into
 * the ini settings before ConnectToServer runs.
 */
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/session/DataModule.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/rpc/Value.h"

#include <QDir>

namespace prismara::testing {

void ClientOfMethodServer::SetUp()
{
    MethodServerFixture::SetUp();
    // A fatal ASSERT in the base SetUp returns from that function only, so going on could use a
    // server_ that is still null.
    if (HasFatalFailure())
        return;
    SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
        boxes_ << box.text();
        return TQ11FormMsg::kResultOk;
    });
    QDir().mkpath(ProcessTempFolder());   // as the client's start does
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), int(server_->tcpPort()));
    ASSERT_TRUE(client::DM().ConnectToServer());
}

void ClientOfMethodServer::TearDown()
{
    // Goes first, while the server still runs, because the base TearDown stops it.
    client::DM().CloseConnection();
    SetMessageBoxPresenterForTesting({});
    CurrentUser = TzSecUserInfo{};
    MethodServerFixture::TearDown();
}

void ClientOfMethodServer::actAs(const TzSecUserInfo& user)
{
    client::DM().Conn.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserInfoToText(user))});
    CurrentUser = user;
}

void ClientOfMethodServer::serverSessionWithAllRights()
{
    client::DM().Conn.call(QStringLiteral("Test.SetUser"),
                           {rpc::Value::text(QStringLiteral(
                               "1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"))});
}

} // namespace prismara::testing
