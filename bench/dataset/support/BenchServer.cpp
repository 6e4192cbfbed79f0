/*
 * Runs an RPC server inside the benchmark's process on top of the data module's database, and
 * opens clients that are already logged in. The constructor connects, runs the creation script and
 * stores the user's row before the server starts, so no call can arrive at an unprepared database.
 * Both the constructor and OpenBenchClient use the same rights text, so later logins normally find
 * the row in place and only attach the user to their session.
 */
#include "bench/dataset/support/BenchServer.h"
#include "framework/core/AppPaths.h"
#include "framework/core/UserInfo.h"
#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Session.h"
#include "server/core/DataModule.h"
#include "server/core/SessionUser.h"
#include "server/methods/MethodAdmin.h"
#include "server/schema/CreationScripts.h"
#include "server/security/BoundSql.h"

#include <QDir>
#include <mutex>
#include <stdexcept>

namespace prismara::bench {

namespace {

const QString kAllRights = QStringLiteral("1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE");

// The server reads a session's rights from the user's row at every call,
// so the row is written with the rights given before the session is his.
// Clients log in on many session threads at once: one at a time, and a row
// that already holds these rights is left alone (rewriting it would fail
// the calls of sessions already working, which find no row for a moment).
void StoreUserRow(const TzSecUserInfo& user)
{
    // Static, so all session threads share the one lock, and the check, delete and insert below
    // happen as a unit among them.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    int features = 0;
    int opTable = 0;
    RightsToMasks(user, features, opTable);
    // A parent of 0 is stored as 1. The comparison below uses the adjusted value too; otherwise
    // such a row would never match and would be rewritten at each login.
    const int parent = user.Parent_id == 0 ? 1 : user.Parent_id;
    const QVariant same = BoundValue(DM().Conn,
                                     QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE User_id = ? AND Parent_id = ? "
                                                    "AND User_name = ? AND Features = ? AND Op_Table = ?"),
                                     {user.User_id, parent, user.User_name, features, opTable});
    if (same.toInt() == 1)
        return;
    // Removes a row that shares either the id or the name, in any case, so that neither is left
    // twice after the insert.
    RunBound(DM().Conn, QStringLiteral("DELETE FROM secUsers WHERE User_id = ? OR lower(User_name) = lower(?)"),
             {user.User_id, user.User_name});
    RunBound(DM().Conn,
             QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {user.User_id, parent, user.User_name, features, opTable});
}

} // namespace

BenchServer::BenchServer(const BenchDatabase& database) : BenchServer(database.engine(), database.params()) {}

BenchServer::BenchServer(Engine engine, const ConnectionParams& params)
{
    // Comes first, so that the application's folder is the temporary one before the database is
    // opened.
    SetAppFolderForTesting(appDir_.path());
    QDir().mkpath(tempFolder());
    DM().Conn.setConnectionString(BuildConnectionText(params));
    DM().Conn.Open();
    // The creation script is picked by number: 2 for PostgreSQL, 1 for SQLite.
    sql(GetCreationScript(engine == Engine::Postgres ? 2 : 1));
    StoreUserRow(ParseUserInfo(kAllRights));

    auto registry = std::make_shared<rpc::ServerRegistry>();
    RegisterMethodAdmin(*registry);
    registry->addBuiltin(QStringLiteral("Bench.SetUser"), {rpc::ValueType::Text}, [](rpc::Call& c) {
        const TzSecUserInfo user = ParseUserInfo(c.param(0).toText());
        StoreUserRow(user);
        SetSessionUser(c.session(), user);
        return rpc::Values{};
    });
    rpc::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so clients must ask the running server for the real
    // number, as openClient does.
    config.tcpPort = 0;
    config.httpPort = 0;
    config.limits.tempFolder = tempFolder();
    server_ = std::make_unique<rpc::RpcServer>(registry, config);
    server_->start();
}

BenchServer::~BenchServer()
{
    // The server goes before the database connection, because its calls work on that database.
    server_->stop();
    server_.reset();
    DM().Conn.Close();
    SetAppFolderForTesting(QString());
}

quint16 BenchServer::tcpPort() const
{
    return server_->tcpPort();
}

std::unique_ptr<rpc::Connection> BenchServer::openClient(rpc::ConnectionParams::Protocol protocol) const
{
    return OpenBenchClient(protocol,
                           protocol == rpc::ConnectionParams::Protocol::Tcp ? server_->tcpPort() : server_->httpPort(),
                           tempFolder());
}

std::unique_ptr<rpc::Connection> OpenBenchClient(rpc::ConnectionParams::Protocol protocol, quint16 port,
                                                 const QString& tempFolder)
{
    rpc::ConnectionParams params;
    params.protocol = protocol;
    params.host = QStringLiteral("127.0.0.1");
    params.port = port;
    params.tempFolder = tempFolder;
    auto connection = std::make_unique<rpc::Connection>();
    connection->open(params);
    // The login is part of opening, so a caller never receives a connection without a user.
    connection->call(QStringLiteral("Bench.SetUser"), {rpc::Value::text(kAllRights)});
    return connection;
}

void BenchServer::sql(const QString& script) const
{
    // A failed script becomes an exception. In the constructor this abandons the server, and
    // RunOne reports the engine's run as failed.
    if (!DM().Conn.ExecuteScript(script))
        throw std::runtime_error(DM().Conn.LastError().toStdString());
}

} // namespace prismara::bench
