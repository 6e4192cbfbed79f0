// The server program as a site runs it: started as a process, reached over
// TCP and HTTP, stopped with SIGTERM.
#include "framework/core/AppPaths.h"
#include "common/wire/WireText.h"
#include "framework/core/IniSettings.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "server/creation/DatabaseCreation.h"
#include "server/datasource/ConnectionSettings.h"
#include "tests/server/app/ServerTestSupport.h"
#include "tests/support/pg/PgTestServer.h"

#include "common/wire/WireText.h"
#include "platform/sql/ClientSqlScope.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

// Works without a login. A failure to connect or to call reaches the test as an exception; an
// answer without values gives an empty string, which matches no version.
QString VersionOverTcp(int port)
{
    rpc::ConnectionParams p;
    p.protocol = rpc::ConnectionParams::Protocol::Tcp;
    p.host = QStringLiteral("127.0.0.1");
    p.port = quint16(port);
    rpc::Connection connection;
    connection.open(p);
    const rpc::Values answer = connection.call(QStringLiteral("TMethodAdmin.GetVersion"), {});
    connection.close();
    return answer.isEmpty() ? QString() : answer.last().toText();
}

// Returns the whole JSON reply, not just the version, so callers search in it. If curl cannot be
// started or the server does not reply, the text is empty and those searches fail. Using curl
// checks the HTTP side without the project's own client code.
QString VersionOverCurl(int port)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"),
                                        QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                                        QStringLiteral("-d"), QStringLiteral(R"({"method":"TMethodAdmin.GetVersion","params":[]})"),
                                        QStringLiteral("http://127.0.0.1:%1/datasnap/rpc").arg(port)});
    curl.waitForFinished(30000);
    return QString::fromUtf8(curl.readAllStandardOutput());
}

// What this test process logged (errors of the in-process creation).
QString TestLog(const ServerHome& home)
{
    // The log is named after the running test program, so it is a different file from the server's
    // log, which the home's logText() gives.
    QFile file(home.path() + ExeBaseName() + QStringLiteral(".LOG"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A file that cannot be opened gives an empty array, which differs from every real digest because
// those are 32 bytes long.
QByteArray FileHash(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opens the connection to the server on loopback and logs in; the login's answer.
bool LogInOverTcp(rpc::Connection& connection, int port, const QString& name, const QString& password)
{
    // The connection stays open and logged in, and closing it is up to the caller. Name and
    // password travel encoded, as Login_User is called with EncodeSqlText for both. An answer
    // without values counts as a refused login.
    rpc::ConnectionParams p;
    p.protocol = rpc::ConnectionParams::Protocol::Tcp;
    p.host = QStringLiteral("127.0.0.1");
    p.port = quint16(port);
    connection.open(p);
    const rpc::Values answer = connection.call(QStringLiteral("TUserSecurity.Login_User"),
                                               {rpc::Value::text(EncodeSqlText(name)), rpc::Value::text(EncodeSqlText(password))});
    return !answer.isEmpty() && answer.last().toBoolean();
}

// Serves, answers GetVersion on both transports and stops cleanly on SIGTERM.
void ServeAndStop(const ServerHome& home, int tcp, int http)
{
    // The process belongs to this call, so the function can run again on the same home to try a
    // restart. A fatal failure leaves only this function; the calling test goes on.
    ServerProcess server(home);
    ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
    EXPECT_EQ(VersionOverTcp(tcp), QStringLiteral("1.0.63"));
    EXPECT_TRUE(VersionOverCurl(http).contains(QStringLiteral("\"result\"")));
    EXPECT_TRUE(VersionOverCurl(http).contains(QStringLiteral("1.0.63")));
    EXPECT_EQ(server.terminate(), 0) << server.errors().toStdString();
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Server stopped")));
}

TEST(ServerProcess, FreshHomeWithPresetCreatesTheSqliteDatabaseAndServes)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServeAndStop(home, tcp, http);
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("Data/Prismara.db")));
    // The second start uses the database the first one made.
    const QByteArray before = FileHash(home.path() + QStringLiteral("Database.ini"));
    ServeAndStop(home, tcp, http);
    EXPECT_EQ(FileHash(home.path() + QStringLiteral("Database.ini")), before);
}

TEST(ServerProcess, PresetPostgresDataSourceServes)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http));
    // The login settings are filled in further by PresetNewPgDatabase, and ds.Name afterwards
    // holds the name of the new database. It is dropped only after ServeAndStop has returned, when
    // the server no longer holds a connection to it.
    TMMConnectionSettings ds = PgLogin();
    ASSERT_TRUE(PresetNewPgDatabase(home, ds, QStringLiteral("s3cret"))) << TestLog(home).toStdString();

    ServeAndStop(home, tcp, http);
    DropPgTestDatabase(QStringLiteral("\"%1\"").arg(ds.Name));
}

// A query on the test cluster as its administrator.
QVariant ClusterValue(const QString& database, const QString& sql)
{
    // Opens a connection of its own for each call, because each call may name another database.
    // The inner block ends the handle and the query before removeDatabase, which Qt requires. A
    // statement without rows, such as CREATE ROLE, gives an invalid value, which converts to an
    // empty text, 0 or false.
    const PgServerAddress a = PgTestServerAddress();
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster_probe"));
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setUserName(a.user);
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        if (q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cluster_probe"));
    return value;
}

// The set-up the README gives a site: a login that is no superuser, holding
// CREATEDB and CREATEROLE; the server makes its database and the client
// logins, then keeps no CREATEROLE, and client SQL runs as a client login.
TEST(ServerProcess, ReadmePostgresLoginCreatesItsDatabaseAndServes)
{
    // Roles belong to the whole cluster, not to one database, so the process id keeps test
    // programs that run at the same time from using the same name.
    const QString login = QStringLiteral("prismara_%1").arg(QCoreApplication::applicationPid());
    ClusterValue(QStringLiteral("postgres"),
                 QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD 'choose-one'").arg(login));
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http));
    TMMConnectionSettings ds = PgLogin();
    ds.LoginName = login;
    ds.LoginPassword = QStringLiteral("choose-one");
    ASSERT_TRUE(PresetNewPgDatabase(home, ds, QStringLiteral("s3cret"))) << TestLog(home).toStdString();

    const QString quoted = QStringLiteral("'%1'").arg(ds.Name);
    // The owner must be the new login. If the database had been created as the cluster's
    // administrator, the checks below would not test what a plain login can do.
    EXPECT_EQ(ClusterValue(QStringLiteral("postgres"),
                           QStringLiteral("SELECT r.rolname FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba "
                                          "WHERE d.datname = %1").arg(quoted)).toString(),
              login);
    {
        ServerProcess server(home);
        ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
        rpc::Connection connection;
        ASSERT_TRUE(LogInOverTcp(connection, tcp, QStringLiteral("Admin"), QStringLiteral("s3cret")));
        // A client text runs, as the client login and never as the owner.
        const auto count = [&](const QString& criteria) {
            // An empty criterion counts all users. With a criterion that does not depend on the
            // row, the result is either that same number or 0, which turns the count into a yes or
            // no answer about the session running the statement.
            return connection
                .call(QStringLiteral("TMethodAdmin.DCount"),
                      {rpc::Value::text(QStringLiteral("secUsers")), rpc::Value::text(criteria)})
                .last()
                .toInt32();
        };
        const int all = count({});
        EXPECT_GT(all, 0);
        // session_user is the role that logged in and stays the same after SET ROLE, so this
        // proves a separate login and not just a switched role on the owner's connection.
        EXPECT_EQ(count(QStringLiteral("session_user LIKE 'prismara_client_%'")), all);
        EXPECT_EQ(count(QStringLiteral("session_user = '%1'").arg(login)), 0);
        connection.close();
        EXPECT_EQ(server.terminate(), 0) << server.errors().toStdString();
    }
    // The login was created with CREATEROLE above, so a false here means that it was taken away
    // while the database was set up or served.
    EXPECT_FALSE(ClusterValue(QStringLiteral("postgres"),
                              QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = '%1'").arg(login))
                     .toBool());
    // Later upgrades bring the grants up to date without CREATEROLE.
    {
        // Connects as the site's own login, which by now has lost CREATEROLE. Preparing the client
        // roles again must work with what is left to it.
        const PgServerAddress a = PgTestServerAddress();
        QSqlDatabase owner = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("owner_again"));
        owner.setHostName(a.host);
        owner.setPort(a.port);
        owner.setUserName(login);
        owner.setPassword(QStringLiteral("choose-one"));
        owner.setDatabaseName(ds.Name);
        ASSERT_TRUE(owner.open()) << owner.lastError().text().toStdString();
        EXPECT_TRUE(sql::ClientRolesReady(owner));
        EXPECT_NO_THROW(sql::PrepareClientRole(owner));
        owner.close();
        // The variable still refers to the connection after close(). Assigning an empty handle
        // lets go of it, so that removeDatabase finds it unused.
        owner = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("owner_again"));
    }
    // The client logins carry the oid of their database in their names: for an oid of 16384 the
    // pattern is prismara_client_16384 followed by anything. This keeps roles of other databases
    // out of the count, and it is why the query must run in ds.Name. The backslashes make the
    // underscores literal, since LIKE would otherwise take them for any character.
    EXPECT_EQ(ClusterValue(ds.Name, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolcanlogin AND NOT "
                                                   "rolcreaterole AND rolname LIKE 'prismara\\_client\\_' || "
                                                   "(SELECT oid FROM pg_database WHERE datname = current_database()) "
                                                   "|| '%'"))
                  .toInt(),
              4);
    DropPgTestDatabase(QStringLiteral("\"%1\"").arg(ds.Name));
}

TEST(ServerProcess, ALoginSentTheMomentThePortAcceptsSucceeds)
{
    // A new database: the first administrator is made while the port is
    // already bound. The login waits for it instead of failing.
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http)
                    + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
    // waitReady() is left for later on purpose of the test: the login has to arrive before the
    // server reports that it is ready.
    ServerProcess server(home);
    QElapsedTimer waited;
    waited.start();
    bool bound = false;
    // A new socket is used for each try, and the pause is only 2 ms, so the login follows as
    // closely as possible on the moment the port is bound. The loop gives up after 60 s.
    while (!bound && waited.elapsed() < 60000) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(tcp));
        bound = probe.waitForConnected(1000);
        if (!bound)
            QThread::msleep(2);
    }
    ASSERT_TRUE(bound) << server.errors().toStdString();

    rpc::ConnectionParams p;
    p.protocol = rpc::ConnectionParams::Protocol::Tcp;
    p.host = QStringLiteral("127.0.0.1");
    p.port = quint16(tcp);
    // The limit is raised to 60 s, as the server may accept the connection and still be busy
    // creating the database.
    p.connectTimeoutMs = 60000;
    rpc::Connection connection;
    connection.open(p);
    const rpc::Values answer = connection.call(
        QStringLiteral("TUserSecurity.Login_User"),
        {rpc::Value::text(EncodeSqlText(QStringLiteral("Admin"))), rpc::Value::text(EncodeSqlText(QStringLiteral("123")))});
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer.last().toBoolean()) << home.logText().toStdString();
    connection.close();
    ASSERT_TRUE(server.waitReady()) << server.errors().toStdString();
    EXPECT_EQ(server.terminate(), 0);
}

TEST(ServerProcess, ASiteMovedToPostgresServesAndItsAdministratorLogsIn)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http));
    // Creation and migration run inside the test program here, so the application folder is
    // pointed at the server's home for that time. It is set back before the server starts, which
    // finds its home by itself as a separate process.
    SetAppFolderForTesting(home.path());
    TMMConnectionSettings source;
    source.Engine = EngineSqliteFile;
    source.Name = QStringLiteral("Site");
    source.DataPath = home.path() + QStringLiteral("Data/");
    source.FirstGroupName = QStringLiteral("المدراء");
    source.FirstUserName = QStringLiteral("Admin");
    // Arabic and Latin letters are mixed so that the login at the end also proves that the
    // password's text came through creation, migration and the wire unchanged.
    source.FirstUserPassword = QStringLiteral("كلمة s3cret");
    source.CreateFirstUsers = true;
    ASSERT_TRUE(CreateAccessDatabase(source)) << TestLog(home).toStdString();
    TMMConnectionSettings target = PgLogin();
    target.Name = UniquePgName();
    target.Description = QStringLiteral("moved");
    ASSERT_TRUE(MigrateAccessToSqlServer(target, SqliteFileOf(source))) << TestLog(home).toStdString();
    ASSERT_TRUE(target.Write());
    // Writing the target only stores its settings; this entry is what makes the server pick it, by
    // name. Without it the server would not be told which data source to use.
    IniFile(home.iniFile()).writeString(QStringLiteral("Connection"), QStringLiteral("DataSource"), target.Name);
    SetAppFolderForTesting({});

    {
        ServerProcess server(home);
        ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
        rpc::Connection connection;
        EXPECT_TRUE(LogInOverTcp(connection, tcp, QStringLiteral("Admin"), QStringLiteral("كلمة s3cret")))
            << home.logText().toStdString();
        connection.close();
        EXPECT_EQ(server.terminate(), 0);
    }
    DropPgTestDatabase(QStringLiteral("\"%1\"").arg(target.Name));
}

TEST(ServerProcess, SecondInstanceOnTheSamePortsEndsWithoutTouchingTheDatabase)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServerProcess first(home);
    ASSERT_TRUE(first.waitReady()) << first.errors().toStdString();
    const QString db = home.path() + QStringLiteral("Data/Prismara.db");
    const QByteArray before = FileHash(db);

    // It shares the home and both ports with the running first one, so it has every setting it
    // needs and can fail only on the ports. Exit code 1 stands for that; missing settings give 2
    // in the tests below.
    ServerProcess second(home);
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_TRUE(second.errors().contains(QStringLiteral("Could not bind socket. Address and port are already in use")))
        << second.errors().toStdString();
    // No client has called the first server since the hash was taken, so a difference would point
    // to the second one.
    EXPECT_EQ(FileHash(db), before);
    EXPECT_EQ(VersionOverTcp(tcp), QStringLiteral("1.0.63"));  // the first one still serves
    EXPECT_EQ(first.terminate(), 0);
}

TEST(ServerProcess, PortTakenBeforeFirstStartCreatesNothing)
{
    QTcpServer squatter;
    // Port 0 lets the system choose a free port, and the listener keeps it for the whole test. The
    // settings ask for a default database, so its absence afterwards shows that the port is bound
    // before anything is created.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    ServerHome home(PortSection(squatter.serverPort(), 0) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServerProcess server(home);
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("Data/Prismara.db")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("Database.ini")));
}

// withPorts decides whether the home gets a port section or no settings at all. The message is a
// part of the text that must appear both in the error output and in the log, and name becomes the
// suffix of the test's name.
struct MissingCase {
    const char* name;
    bool withPorts;
    const char* message;
};

class HeadlessFirstStart : public ::testing::TestWithParam<MissingCase> {};

TEST_P(HeadlessFirstStart, EndsNonZeroAndSaysWhatIsMissing)
{
    const MissingCase c = GetParam();
    const int tcp = FreeLoopbackPort();
    ServerHome home(c.withPorts ? PortSection(tcp, 0) : QString());
    ServerProcess server(home);
    // A missing setting ends the program with 2, which a site can tell from the 1 of a port that
    // is taken.
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_TRUE(server.errors().contains(QLatin1String(c.message))) << server.errors().toStdString();
    EXPECT_TRUE(home.logText().contains(QLatin1String(c.message)));
    if (c.withPorts) {
        // Listening on the same port succeeds only if the ended program has let go of it. Without
        // a port section there is no port to try.
        QTcpServer again;  // the port was given back
        EXPECT_TRUE(again.listen(QHostAddress::LocalHost, quint16(tcp)));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, HeadlessFirstStart,
                         ::testing::Values(MissingCase{"NoPorts", false, "No server ports are configured"},
                                           MissingCase{"NoDataSource", true, "No data source is configured"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
