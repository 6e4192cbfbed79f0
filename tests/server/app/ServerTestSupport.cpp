/*
 * Helpers for tests that run the real server program as a child process. A test fills a home
 * folder with settings, may create a PostgreSQL database for it, starts the server with that
 * folder in its environment and waits for the start message on its output. It can then call the
 * server over RPC or plain HTTP, look into its database directly and measure its memory and
 * processor time through /proc, which ties this to Linux. Settings have to be in the folder before
 * the server is started.
 */
#include "tests/server/app/ServerTestSupport.h"

#include "tests/support/pg/PgTestServer.h"
#include "common/wire/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "server/creation/DatabaseCreation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/resource.h>
#include <unistd.h>

namespace prismara::testing {

// The environment variable wins. Otherwise the path starts from the test program's folder and not
// the working folder, so tests can be run from anywhere: from build/tests/app it leads to
// build/server.
QString ServerExecutable()
{
    const QString fromEnv = qEnvironmentVariable("PRISMARA_SERVER_EXE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../server/PrismaraPrinterServer"));
}

// Port 0 lets the system pick a free one. The probe closes on return, which frees the port for the
// server but does not reserve it, so use the number soon.
int FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

ServerHome::ServerHome(const QString& iniText)
{
    if (!iniText.isEmpty())
        writeIni(iniText);
}

// Replaces the whole file, so the text must hold every section the server needs. The file is
// flushed and closed when the object goes out of scope.
void ServerHome::writeIni(const QString& text) const
{
    QFile file(iniFile());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

QString ServerHome::logText() const
{
    // The name is joined without a separator, so path() has to end in a slash. A log that cannot
    // be opened reads as empty text.
    QFile file(path() + QStringLiteral("PrismaraPrinterServer.LOG"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString PortSection(int tcp, int http)
{
    return QStringLiteral("[Port]\nTCP=%1\nHTTP=%2\nAddress=127.0.0.1\n").arg(tcp).arg(http);
}

ServerProcess::ServerProcess(const ServerHome& home, int fileHandles)
{
    if (fileHandles > 0) {
        // Runs in the child between fork and exec, so the test process keeps its own limit. Hard
        // and soft limit are set alike, so an unprivileged server cannot raise its limit again.
        process_.setChildProcessModifier([fileHandles] {
            const rlimit limit{rlim_t(fileHandles), rlim_t(fileHandles)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PRISMARA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A leak report at exit would change the exit code that waitExit returns. This replaces
    // options inherited from the test run.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process_.setProcessEnvironment(env);
    process_.start(ServerExecutable(), {});
    // A failed start is not reported here; the process is then not running, and waitReady returns
    // false.
    process_.waitForStarted(10000);
}

ServerProcess::~ServerProcess()
{
    // Asks politely first and kills only after 30 seconds, so that no server outlives its test and
    // keeps the port or the home folder in use.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(30000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

void ServerProcess::drain()
{
    // Reading empties the process buffers, so the text is collected here. Output can arrive in
    // pieces, and a message split over two reads is found only in the joined text.
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
}

bool ServerProcess::waitReady(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Drained before the state is checked, so a server that printed its message and ended at
        // once still counts as having started.
        drain();
        if (out_.contains(QStringLiteral("Server started")))
            return true;
        if (process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(200);
    }
    return false;
}

int ServerProcess::waitExit(int timeoutMs)
{
    // waitForFinished returns false for a process that has already ended, so the state is looked
    // at first. A timeout and a crash both give -1, as an exit code means something only after a
    // normal exit.
    const bool ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
    drain();
    if (!ended || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

int ServerProcess::terminate(int timeoutMs)
{
    process_.terminate();
    return waitExit(timeoutMs);
}

TMMConnectionSettings PgLogin()
{
    const PgServerAddress a = PgTestServerAddress();
    TMMConnectionSettings ds;
    ds.Engine = EnginePostgres;
    ds.ConnectionType = 2;
    ds.ServerName = a.host + u':' + QString::number(a.port);
    ds.LoginName = a.user;
    return ds;
}

bool PresetNewPgDatabase(const ServerHome& home, TMMConnectionSettings& ds, const QString& adminPassword)
{
    ds.Name = UniquePgName();
    ds.Description = QStringLiteral("test");
    ds.FirstGroupName = QStringLiteral("Admins");
    ds.FirstUserName = QStringLiteral("Admin");
    ds.FirstUserPassword = adminPassword;
    ds.CreateFirstUsers = true;
    // The folder is a setting of the whole test process. It points to this home while the database
    // is made and the data source written, and is put back on success and failure alike; a return
    // in between would leave later tests in this home.
    SetAppFolderForTesting(home.path());
    const bool made = CreateSqlServerDatabase(ds) && ds.Write();
    // The ini names the database only once it was created and its settings were written.
    if (made)
        IniFile(home.iniFile()).writeString(QStringLiteral("Connection"), QStringLiteral("DataSource"), ds.Name);
    SetAppFolderForTesting({});
    return made;
}

std::unique_ptr<rpc::Connection> OpenLoopbackConnection(int port, rpc::ConnectionParams::Protocol protocol,
                                                        int callTimeoutMs)
{
    rpc::ConnectionParams p;
    p.protocol = protocol;
    p.host = QStringLiteral("127.0.0.1");
    p.port = quint16(port);
    p.callTimeoutMs = callTimeoutMs;
    auto connection = std::make_unique<rpc::Connection>();
    connection->open(p);
    return connection;
}

QString UniquePgName()
{
    // Process id and random number keep test programs apart that share one PostgreSQL server, as
    // in App_4321_57.
    return QStringLiteral("App_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate() % 100000000);
}

bool PgDatabaseExists(const QString& name)
{
    const PgServerAddress a = PgTestServerAddress();
    const QString connection = QStringLiteral("exists_probe");
    bool found = false;
    {
        // Own block, because the database and query objects must be gone before removeDatabase is
        // called on their connection. It connects to the postgres database, since the one looked
        // for may not exist. If the server cannot be reached, the answer is false too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setUserName(a.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
            q.addBindValue(name);
            found = q.exec() && q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

bool Login(rpc::Connection& c, const QString& name, const QString& password)
{
    const rpc::Values answer = c.call(QStringLiteral("TUserSecurity.Login_User"),
                                      {rpc::Value::text(EncodeSqlText(name)), rpc::Value::text(EncodeSqlText(password))});
    // The result is the last value of the answer; an empty answer counts as a refused login.
    return !answer.isEmpty() && answer.last().toBoolean();
}

qint64 ResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double ProcessorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the program's name (which may hold spaces): user and
    // system time are the 12th and 13th of them.
    const QByteArray text = stat.readAll();
    // The last bracket is searched for because the name may hold brackets itself. For "12 (a b) S
    // 1 ..." the list starts with S, so the 12th and 13th fields have the indexes 11 and 12. They
    // count clock ticks: 150 + 50 at 100 ticks a second are 2.0 seconds.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The password is "pw" followed by the name, so user Ali logs in with pwAli. The name goes into
// the SQL as it is and must not hold a single quote.
QString UserRow(int id, const QString& name, bool clerkRights)
{
    TzSecUserInfo u;
    u.User_id = id;
    u.TAdd_Data = clerkRights;
    u.Edit_Data = clerkRights;
    int features = 0, opTable = 0;
    RightsToMasks(u, features, opTable);
    return QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) "
                          "VALUES (%1, 90, '%2', '%3', %4, %5)")
        .arg(id)
        .arg(name, EncodeLetterPairs(QStringLiteral("pw") + name))
        .arg(features)
        .arg(opTable);
}

QSqlDatabase ServerDatabase(const QString& connectionName, const ServerHome& home, const QString& pgName)
{
    // An open name is reused whatever home and pgName say, so each database needs a connection
    // name of its own.
    if (QSqlDatabase::contains(connectionName))
        return QSqlDatabase::database(connectionName);
    QSqlDatabase db;
    if (!pgName.isEmpty()) {
        const PgServerAddress a = PgTestServerAddress();
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setUserName(a.user);
        db.setDatabaseName(pgName);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(home.path() + QStringLiteral("Data/Prismara.db"));
        // The running server may hold a lock on the same file; this waits up to 10 seconds for it
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    db.open();
    return db;
}

HttpAnswer PostFromAddress(const QString& fromAddress, int port, const QByteArray& json, int timeoutMs)
{
    QTcpSocket socket;
    // Binding first sets the address the server sees as the client's, so one machine can play
    // several clients; port 0 leaves the port to the system.
    if (!socket.bind(QHostAddress(fromAddress), 0))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("POST /datasnap/rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Connection: close\r\nContent-Length: "
                 + QByteArray::number(json.size()) + "\r\n\r\n" + json);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // The server closes the connection after the answer.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    // Takes what arrived together with the close, after the last read in the loop.
    received += socket.readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    // Without the blank line the head is incomplete, as after a timeout, and an empty answer is
    // returned.
    if (headEnd < 0)
        return {};
    // "HTTP/1.1 200 OK" split at spaces gives 200 as its second word; the body starts 4 bytes on,
    // after the blank line.
    return {received.left(received.indexOf('\n')).split(' ').value(1).toInt(), received.mid(headEnd + 4)};
}

// The same call as Login, with name and password encoded alike, as a body for PostFromAddress.
QByteArray LoginUserJson(const QString& name, const QString& password)
{
    const QJsonObject call{{QStringLiteral("method"), QStringLiteral("TUserSecurity.Login_User")},
                           {QStringLiteral("params"), QJsonArray{EncodeSqlText(name), EncodeSqlText(password)}}};
    return QJsonDocument(call).toJson(QJsonDocument::Compact);
}

} // namespace prismara::testing
