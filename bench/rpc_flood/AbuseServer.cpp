/*
 * Runs the server as a child process in a temporary program folder and gives the bench its own
 * connection to the same database. The constructor's order is fixed: ports and INI file first, on
 * PostgreSQL also the database, then start(), which waits for the server's start message, then
 * seed(). Seeding comes last because on SQLite the INI file leaves making the database to the
 * server's first start. run() and count() share one named connection that database() opens on
 * first use, and the destructor drops it before stopping the process.
 */
#include "bench/rpc_flood/AbuseServer.h"

#include "bench/dataset/support/HolderRows.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "server/creation/DatabaseCreation.h"
#include "server/datasource/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <stdexcept>

namespace prismara::bench {

namespace {

// Port 0 lets the system choose. The probe closes on return, which frees the port for the server
// to listen on.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Builds the insert for one user under parent 90, the Staff row, which seed() has to add first.
// RightsToMasks turns the rights into the two integers stored in Features and Op_Table.
QString UserRow(const BenchUser& user, bool mayEditRecords)
{
    TzSecUserInfo u;
    u.User_id = user.id;
    u.TAdd_Data = mayEditRecords;
    u.Edit_Data = mayEditRecords;
    int features = 0, opTable = 0;
    RightsToMasks(u, features, opTable);
    // The older letter-pair form: the first login replaces it with a hash.
    return QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) "
                          "VALUES (%1, 90, '%2', '%3', %4, %5)")
        .arg(user.id)
        .arg(user.name, EncodeLetterPairs(user.password))
        .arg(features)
        .arg(opTable);
}

} // namespace

// Qt keeps connections in one list for the whole process, so the engine's number in the name keeps
// servers on different engines apart.
AbuseServer::AbuseServer(Engine engine, const PgCluster* cluster)
    : engine_(engine), connectionName_(QStringLiteral("abuse_bench_%1").arg(int(engine)))
{
    tcp_ = FreePort();
    http_ = FreePort();
    QString ini = QStringLiteral("[Port]\nTCP=%1\nHTTP=%2\nAddress=127.0.0.1\n").arg(tcp_).arg(http_);
    if (engine == Engine::Postgres) {
        if (!cluster || !cluster->running())
            throw std::runtime_error("no PostgreSQL cluster");
        // Comes before the INI text is finished, because it sets the pgName_ that DataSource
        // refers to.
        makePostgresDatabase(*cluster);
        ini += QStringLiteral("[Connection]\nDataSource=%1\n").arg(pgName_);
    } else {
        // The first user's name and password must stay the same as those admin() returns.
        ini += QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n");
    }
    QFile file(home_.path() + QStringLiteral("/PrismaraPrinterServer.ini"));
    // Comparing with the byte length makes a partial write count as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(ini.toUtf8()) != ini.toUtf8().size())
        throw std::runtime_error("cannot write the server's INI file");
    // Flushes the text to disk before the server is started and reads it.
    file.close();
    start();
    seed();
}

AbuseServer::~AbuseServer()
{
    if (QSqlDatabase::contains(connectionName_)) {
        // The temporary handle is gone by the end of this line, as removeDatabase expects no
        // handle still in use. Passing false avoids opening the connection just to close it.
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // The server gets 30 seconds to end by itself; only then is it killed, with 5 more seconds
        // to be reaped.
        if (!process_.waitForFinished(30000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

void AbuseServer::makePostgresDatabase(const PgCluster& cluster)
{
    // The process id keeps the databases of two bench processes on one cluster apart.
    pgName_ = QStringLiteral("abuse_%1").arg(QCoreApplication::applicationPid());
    pgHost_ = cluster.host();
    pgPort_ = cluster.port();
    pgUser_ = cluster.user();
    TMMConnectionSettings ds;
    ds.Name = pgName_;
    ds.Description = QStringLiteral("bench");
    ds.Engine = EnginePostgres;
    ds.ConnectionType = 2;
    ds.ServerName = pgHost_ + u':' + QString::number(pgPort_);
    ds.LoginName = pgUser_;
    ds.FirstGroupName = QStringLiteral("Admins");
    ds.FirstUserName = QStringLiteral("Admin");
    ds.FirstUserPassword = QStringLiteral("123");
    ds.CreateFirstUsers = true;
    // The data source is written into the server's program folder.
    SetAppFolderForTesting(home_.path() + u'/');
    // Write is skipped when creating the database fails. The folder override is taken back before
    // the result is checked, so it does not outlast a failure.
    const bool made = CreateSqlServerDatabase(ds) && ds.Write();
    SetAppFolderForTesting({});
    if (!made)
        throw std::runtime_error("the PostgreSQL database was not made");
}

void AbuseServer::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PRISMARA_HOME"), home_.path() + u'/');
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    // The start message is then found whichever of the two output streams carries it.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(PRISMARA_SERVER_PROGRAM), {});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Output is gathered across reads because the message may arrive in pieces. The loop ends on
    // the message, on the process ending or after two minutes, so the text is tested once more
    // below to tell success from the other two.
    while (!output.contains("Server started") && clock.elapsed() < 120000) {
        if (process_.state() == QProcess::NotRunning)
            break;
        process_.waitForReadyRead(200);
        output += process_.readAll();
    }
    if (!output.contains("Server started"))
        throw std::runtime_error("the server program did not start: " + output.toStdString());
}

// Later calls find the connection by name. Qt ties a connection to the thread that created it, so
// run() and count() belong on the constructor's thread.
QSqlDatabase AbuseServer::database()
{
    if (QSqlDatabase::contains(connectionName_))
        return QSqlDatabase::database(connectionName_);
    QSqlDatabase db;
    if (engine_ == Engine::Postgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(pgHost_);
        db.setPort(pgPort_);
        db.setUserName(pgUser_);
        db.setDatabaseName(pgName_);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(home_.path() + QStringLiteral("/Data/Prismara.db"));
        // The server has the same file open, so a locked database is waited for up to 30 seconds
        // and does not fail at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!db.open())
        throw std::runtime_error("cannot open the server's database: " + db.lastError().text().toStdString());
    return db;
}

void AbuseServer::run(const QString& statement)
{
    QSqlQuery q(database());
    if (!q.exec(statement))
        throw std::runtime_error(q.lastError().text().toStdString() + ": " + statement.toStdString());
}

// Reads the first column of the first row. A select without rows throws just like a failed one, so
// use it for aggregates or rows known to exist.
qint64 AbuseServer::count(const QString& select)
{
    QSqlQuery q(database());
    if (!q.exec(select) || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString() + ": " + select.toStdString());
    return q.value(0).toLongLong();
}

void AbuseServer::seed()
{
    run(QStringLiteral("CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, User_ID integer, Card_Date date, "
                       "Print_Card_Before_Expire integer, Exp_date date, Print_count integer, Name varchar(60), "
                       "Age integer, Colour varchar(40), Birth date)"));
    run(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (99, 'Cards')"));
    QSqlDatabase db = database();
    InsertHolderRows(db, QStringLiteral("Cards"), kSeedRecords);
    // Inserted before the two users below, whose parent it is.
    run(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) VALUES (90, 0, 'Staff', 0, 0)"));
    run(UserRow(worker(), true));
    run(UserRow(idle(), false));
    // This id is assigned when the database is made, not here, so it is read back; until then
    // admin() reports 0.
    adminId_ = int(count(QStringLiteral("SELECT User_id FROM secUsers WHERE User_name = 'Admin'")));
}

} // namespace prismara::bench
