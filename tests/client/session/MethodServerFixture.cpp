/*
 * Runs a real server and a real client connection in one process for each test. SetUp builds from
 * the bottom up: temporary folder, database, schema script, method registry, server, then
 * connection and proxy; TearDown undoes this in reverse. A test's calls go from admin_ over TCP to
 * the server, whose methods use the global DM(), while sql() reaches the same database directly
 * from a worker thread.
 */
#include "tests/client/session/MethodServerFixture.h"
#include "framework/core/UserInfo.h"
#include "framework/data/ConnectionText.h"
#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Session.h"
#include "server/core/DataModule.h"
#include "server/core/SessionUser.h"
#include "server/methods/MethodAdmin.h"
#include "server/security/BoundSql.h"
#include "server/security/UserSecurity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>
#include <QSqlError>
#include <QSqlQuery>
#include "server/schema/CreationScripts.h"

namespace prismara::testing {

QString CreationScriptForTests(TestEngine engine)
{
    return GetCreationScript(engine == TestEngine::Postgres ? 2 : 1);
}

// DM() is a program-wide object that outlives the main thread's own
// connections; the test touches it only from short-lived threads, as the
// server's sessions do.
void OnWorkerThread(const std::function<void()>& work)
{
    // The join is what lets callers capture locals by reference and read the results straight
    // afterwards.
    std::thread worker(work);
    worker.join();
}

void MethodServerFixture::SetUp()
{
    ASSERT_TRUE(appDir_.isValid());
    SetAppFolderForTesting(appDir_.path());
    QDir().mkpath(appDir_.path() + QStringLiteral("/Temp"));
    database_ = std::make_unique<TestDatabase>(GetParam());
    const QString script = CreationScriptForTests(GetParam());
    ASSERT_FALSE(script.isEmpty());
    // The worker hands its error out through this variable, because an ASSERT inside the lambda
    // would leave only the lambda and SetUp would go on.
    QString error;
    OnWorkerThread([&] {
        DM().Conn.setConnectionString(BuildConnectionText(TestConnectionParams(*database_)));
        DM().Conn.Open();
        // The same path a new database takes: the script through the connection's runner.
        if (!DM().Conn.ExecuteScript(script))
            error = DM().Conn.LastError();
    });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    auto registry = std::make_shared<rpc::ServerRegistry>();
    RegisterMethodAdmin(*registry);
    RegisterUserSecurity(*registry);
    // The server reads a user's rights from his row at every call: the
    // user's row is written with the rights given, then the session is his.
    registry->addBuiltin(QStringLiteral("Test.SetUser"), {rpc::ValueType::Text}, [](rpc::Call& c) {
        const TzSecUserInfo user = ParseUserInfo(c.param(0).toText());
        int features = 0;
        int opTable = 0;
        RightsToMasks(user, features, opTable);
        // Matches on id or name, so neither can clash with the insert below: logging in as 7 with
        // the name admin also removes a row for Admin with id 1.
        RunBound(DM().Conn, QStringLiteral("DELETE FROM secUsers WHERE User_id = ? OR lower(User_name) = lower(?)"),
                 {user.User_id, user.User_name});
        // A parent of 0 is stored as 1; other parents are kept.
        RunBound(DM().Conn,
                 QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {user.User_id, user.Parent_id == 0 ? 1 : user.Parent_id, user.User_name, features, opTable});
        SetSessionUser(c.session(), user);
        return rpc::Values{};
    });
    rpc::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so the real number is known only from tcpPort()
    // after start().
    config.tcpPort = 0;
    config.httpPort = 0;
    config.limits.tempFolder = appDir_.path() + QStringLiteral("/Temp");
    server_ = std::make_unique<rpc::RpcServer>(registry, config);
    server_->start();

    rpc::ConnectionParams params;
    params.protocol = rpc::ConnectionParams::Protocol::Tcp;
    params.host = QStringLiteral("127.0.0.1");
    params.port = server_->tcpPort();
    params.tempFolder = appDir_.path() + QStringLiteral("/Temp");
    connection_ = std::make_unique<rpc::Connection>();
    connection_->open(params);
    admin_ = std::make_unique<TMethodAdminClient>(connection_.get());
}

void MethodServerFixture::TearDown()
{
    // The proxy was built on a raw pointer to the connection, so it goes first.
    admin_.reset();
    connection_.reset();
    // SetUp may have stopped at an ASSERT before the server was made.
    if (server_)
        server_->stop();
    server_.reset();
    // Closed after the server has stopped using it and before the database under it is removed.
    OnWorkerThread([] { DM().Conn.Close(); });
    database_.reset();
    SetAppFolderForTesting(QString());
}

void MethodServerFixture::loginAs(const QString& userInfoText)
{
    connection_->call(QStringLiteral("Test.SetUser"), {rpc::Value::text(userInfoText)});
}

void MethodServerFixture::loginWithAllRights(int userId)
{
    loginAs(QStringLiteral("%1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE").arg(userId));
}

void MethodServerFixture::sql(const QString& script)
{
    QString error;
    OnWorkerThread([&] {
        if (!DM().Conn.ExecuteScript(script))
            error = DM().Conn.LastError();
    });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

} // namespace prismara::testing
