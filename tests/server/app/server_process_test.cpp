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

#include <QCryptographicHash>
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
    QFile file(home.path() + ExeBaseName() + QStringLiteral(".LOG"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray FileHash(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Serves, answers GetVersion on both transports and stops cleanly on SIGTERM.
void ServeAndStop(const ServerHome& home, int tcp, int http)
{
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
    TMMConnectionSettings ds = PgLogin();
    ds.Name = UniquePgName();
    ds.Description = QStringLiteral("test");
    ds.FirstGroupName = QStringLiteral("Admins");
    ds.FirstUserName = QStringLiteral("Admin");
    ds.FirstUserPassword = QStringLiteral("s3cret");
    ds.CreateFirstUsers = true;
    SetAppFolderForTesting(home.path());
    ASSERT_TRUE(CreateSqlServerDatabase(ds)) << TestLog(home).toStdString();
    ASSERT_TRUE(ds.Write());
    IniFile(home.iniFile()).writeString(QStringLiteral("Connection"), QStringLiteral("DataSource"), ds.Name);
    SetAppFolderForTesting({});

    ServeAndStop(home, tcp, http);
    DropPgTestDatabase(QStringLiteral("\"%1\"").arg(ds.Name));
}

TEST(ServerProcess, ALoginSentTheMomentThePortAcceptsSucceeds)
{
    // A new database: the first administrator is made while the port is
    // already bound. The login waits for it instead of failing.
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http)
                    + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
    ServerProcess server(home);
    QElapsedTimer waited;
    waited.start();
    bool bound = false;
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
    SetAppFolderForTesting(home.path());
    TMMConnectionSettings source;
    source.Engine = EngineSqliteFile;
    source.Name = QStringLiteral("Site");
    source.DataPath = home.path() + QStringLiteral("Data/");
    source.FirstGroupName = QStringLiteral("المدراء");
    source.FirstUserName = QStringLiteral("Admin");
    source.FirstUserPassword = QStringLiteral("كلمة s3cret");
    source.CreateFirstUsers = true;
    ASSERT_TRUE(CreateAccessDatabase(source)) << TestLog(home).toStdString();
    TMMConnectionSettings target = PgLogin();
    target.Name = UniquePgName();
    target.Description = QStringLiteral("moved");
    ASSERT_TRUE(MigrateAccessToSqlServer(target, SqliteFileOf(source))) << TestLog(home).toStdString();
    ASSERT_TRUE(target.Write());
    IniFile(home.iniFile()).writeString(QStringLiteral("Connection"), QStringLiteral("DataSource"), target.Name);
    SetAppFolderForTesting({});

    {
        ServerProcess server(home);
        ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
        rpc::ConnectionParams p;
        p.protocol = rpc::ConnectionParams::Protocol::Tcp;
        p.host = QStringLiteral("127.0.0.1");
        p.port = quint16(tcp);
        rpc::Connection connection;
        connection.open(p);
        const rpc::Values answer = connection.call(QStringLiteral("TUserSecurity.Login_User"),
                                                   {rpc::Value::text(EncodeSqlText(QStringLiteral("Admin"))),
                                                    rpc::Value::text(EncodeSqlText(QStringLiteral("كلمة s3cret")))});
        ASSERT_FALSE(answer.isEmpty());
        EXPECT_TRUE(answer.last().toBoolean()) << home.logText().toStdString();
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

    ServerProcess second(home);
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_TRUE(second.errors().contains(QStringLiteral("Could not bind socket. Address and port are already in use")))
        << second.errors().toStdString();
    EXPECT_EQ(FileHash(db), before);
    EXPECT_EQ(VersionOverTcp(tcp), QStringLiteral("1.0.63"));  // the first one still serves
    EXPECT_EQ(first.terminate(), 0);
}

TEST(ServerProcess, PortTakenBeforeFirstStartCreatesNothing)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    ServerHome home(PortSection(squatter.serverPort(), 0) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServerProcess server(home);
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("Data/Prismara.db")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("Database.ini")));
}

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
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_TRUE(server.errors().contains(QLatin1String(c.message))) << server.errors().toStdString();
    EXPECT_TRUE(home.logText().contains(QLatin1String(c.message)));
    if (c.withPorts) {
        QTcpServer again;  // the port was given back
        EXPECT_TRUE(again.listen(QHostAddress::LocalHost, quint16(tcp)));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, HeadlessFirstStart,
                         ::testing::Values(MissingCase{"NoPorts", false, "No server ports are configured"},
                                           MissingCase{"NoDataSource", true, "No data source is configured"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
