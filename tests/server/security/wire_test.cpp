// The user-security methods over a real server on loopback: the login guard,
// the session's user and the server-side rights checks as a client meets them.
#include "server/security/LoginGuard.h"
#include "server/security/UserSecurity.h"

#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/RpcServer.h"
#include "server/core/DataModule.h"
#include "common/wire/WireText.h"
#include "tests/server/security/SecurityFixture.h"

#include <functional>
#include <thread>

using namespace prismara;
using namespace prismara::testing;
using rpc::Value;
using rpc::Values;

namespace {

// Runs the work on a fresh thread and waits for it, so thread-local objects made there are gone on
// return and references captured by the work stay valid. The work must not let an exception
// escape, as that would end the whole process.
void OnOwnThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

class UserSecurityWire : public SecurityFixture {
protected:
    std::unique_ptr<rpc::RpcServer> server;

    void SetUp() override
    {
        // The base set-up has to come first, because the connection text below is built from
        // database_.
        SecurityFixture::SetUp();
        // The data module outlives the main thread's connection table, so it
        // is opened and closed on a thread of its own.
        const QString text = BuildConnectionText(TestConnectionParams(*database_));
        OnOwnThread([&] {
            DM().Conn.setConnectionString(text);
            DM().Conn.Open();
        });
        auto registry = std::make_shared<rpc::ServerRegistry>();
        RegisterUserSecurity(*registry);
        // The guard is in place before start(), so no client call can reach the methods without
        // passing it.
        registry->setCallGuard(LoginGuard);
        rpc::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port; connect() reads the chosen one back from the
        // server, so it works only after start().
        config.tcpPort = 0;
        server = std::make_unique<rpc::RpcServer>(registry, config);
        server->start();
    }
    void TearDown() override
    {
        // The server stops before the data module's connection closes, so no call is still being
        // served when the database goes away.
        server->stop();
        server.reset();
        OnOwnThread([] { DM().Conn.Close(); });
        SecurityFixture::TearDown();
    }
    // Opens a new connection, and so a new server session with its own login state. The ten-second
    // call timeout makes a stuck call fail instead of hanging the test.
    std::unique_ptr<rpc::Connection> connect()
    {
        rpc::ConnectionParams p;
        p.host = QStringLiteral("127.0.0.1");
        p.port = server->tcpPort();
        p.callTimeoutMs = 10000;
        auto connection = std::make_unique<rpc::Connection>();
        connection->open(p);
        return connection;
    }
    // Name and password are encoded before they travel, and the last value of the reply is read as
    // the outcome. A wrong password is a false result here, not an exception.
    static bool login(rpc::Connection& c, const QString& name, const QString& password)
    {
        return c.call("TUserSecurity.Login_User", {Value::text(EncodeSqlText(name)), Value::text(EncodeSqlText(password))})
            .last()
            .toBoolean();
    }
    // Returns the message of the RpcError the call raises. A call that succeeds yields
    // "(answered)", so a missing refusal shows up as a plain text mismatch.
    static QString refusal(rpc::Connection& c, const QString& method, const Values& params)
    {
        try {
            c.call(method, params);
        } catch (const rpc::RpcError& e) {
            return e.message();
        }
        return QStringLiteral("(answered)");
    }
};

TEST_P(UserSecurityWire, NothingButLoginBeforeLogin)
{
    auto c = connect();
    EXPECT_EQ(refusal(*c, "TUserSecurity.GetUserInfo", {Value::int32(7)}), u"Please log in first.");
    EXPECT_EQ(refusal(*c, "TUserSecurity.IsAccountValid", {Value::text("ali"), Value::text("Pass1")}),
              u"Please log in first.");
    // ErrorMessage is answered without a login too, here with an empty text.
    EXPECT_EQ(c->call("TUserSecurity.ErrorMessage", {}).last().toText(), QString());
    // A failed login must leave the session anonymous. The name carries a semicolon and dashes,
    // and the log check below expects them stored literally, under user 0.
    EXPECT_FALSE(login(*c, "ali; --", "x"));
    EXPECT_EQ(refusal(*c, "TUserSecurity.GetUserInfo", {Value::int32(7)}), u"Please log in first.");
    EXPECT_EQ(count("secLog", "User_id = 0 AND OP_Remarks = 'Log in Failed of User Name :ali; --'"), 1);

    // The same connection logs in now, which shows that an earlier failure does not block it.
    ASSERT_TRUE(login(*c, "ali", "Pass1"));
    EXPECT_TRUE(c->call("TUserSecurity.GetUserInfo", {Value::int32(7)}).last().toText().startsWith(u"7|ali|3|TRUE"));
    const Values masks = c->call("TUserSecurity.GetUserMainPerm", {Value::int32(4), Value::int32(0), Value::int32(0)});
    ASSERT_EQ(masks.size(), 2);
    // The two masks are told apart by position: 2 is bit 1 alone, 96 is 64 + 32, bits 5 and 6.
    EXPECT_EQ(masks[0].toInt32(), 2);
    EXPECT_EQ(masks[1].toInt32(), 96);

    // Another connection is another session: still anonymous.
    auto other = connect();
    EXPECT_EQ(refusal(*other, "TUserSecurity.GetUserInfo", {Value::int32(7)}), u"Please log in first.");
}

TEST_P(UserSecurityWire, AClerkCannotChangeRightsOrClearTheLog)
{
    auto c = connect();
    ASSERT_TRUE(login(*c, "sara", "sesame"));
    // Sara's own record with each flag set to TRUE, so the call is an attempt to raise her own
    // rights.
    const QString allRights = QStringLiteral(
        "8|sara|3|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE");
    EXPECT_EQ(refusal(*c, "TUserSecurity.UpdateAccountInfo", {Value::int32(8), Value::text(allRights)}),
              u"Access denied: edit permissions");
    EXPECT_EQ(refusal(*c, "TUserSecurity.OverrideChildrenPremissions", {Value::int32(3), Value::int32(4095), Value::int32(4095)}),
              u"Access denied: edit permissions");
    EXPECT_EQ(refusal(*c, "TUserSecurity.CLearUserLog", {Value::int32(8), Value::int32(0), Value::int32(99999999)}),
              u"Access denied: clear the user log");
    // A refusal must also leave the data alone: her Features value is still 0.
    EXPECT_EQ(value("secUsers", "Features", "User_id = 8").toInt(), 0);
    EXPECT_EQ(count("secLog", "User_id = 8"), 1);  // the login row stays

    auto admin = connect();
    ASSERT_TRUE(login(*admin, "ali", "Pass1"));
    // The arguments are the same ones refused to sara, so the different answer comes from the
    // caller's rights. Sara's single log row is then gone.
    EXPECT_TRUE(admin->call("TUserSecurity.CLearUserLog", {Value::int32(8), Value::int32(0), Value::int32(99999999)})
                    .last()
                    .toBoolean());
    EXPECT_EQ(count("secLog", "User_id = 8"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserSecurityWire, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
