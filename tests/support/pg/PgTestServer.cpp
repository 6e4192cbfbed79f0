/*
 * Finds the PostgreSQL test cluster and creates and drops throwaway databases on it, with a SQLite
 * file as the other choice. The cluster's address comes from a small key=value state file, read
 * again for each administrative statement. TestDatabase ties this together: its constructor makes
 * the database or the folder, open() hands out Qt connections to it, and its destructor removes
 * it. Connections from open() should be closed before then.
 */
#include "tests/support/pg/PgTestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>
#include <unistd.h>

namespace prismara::testing {
namespace {

QString StateFileName()
{
    // The environment variable wins, then the file of this ctest run, then the shared file. With
    // parent process 4321 the second choice lies in the folder run-4321 beside the shared file.
    const QString fromEnv = qEnvironmentVariable("PRISMARA_PG_ENV");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef PRISMARA_PG_STATE_FILE
    // Under ctest the cluster is the one this ctest run started (pgcluster.sh
    // keeps a folder per run, named after ctest's process); run by hand, the
    // latest one started.
    const QFileInfo shared(QStringLiteral(PRISMARA_PG_STATE_FILE));
    const QString ownRun =
        shared.dir().filePath(QStringLiteral("run-%1/").arg(qint64(getppid())) + shared.fileName());
    return QFile::exists(ownRun) ? ownRun : shared.filePath();
#else
    return {};
#endif
}

// Runs one statement on the cluster's maintenance database.
void RunAdminStatement(const QString& sql)
{
    // The counter gives each call its own connection name, since adding a Qt connection under a
    // name in use replaces the earlier one.
    static QAtomicInt counter;
    const PgServerAddress address = PgTestServerAddress();
    const QString name = QStringLiteral("pg_test_admin_%1").arg(counter.fetchAndAddRelaxed(1));
    {
        // The inner block ends the life of the database handle and the query before
        // removeDatabase, which expects no open use of the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setUserName(address.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        QString failure;
        if (!db.open()) {
            failure = QStringLiteral("cannot reach the PostgreSQL test cluster: ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql))
                failure = sql + QStringLiteral(": ") + query.lastError().text();
        }
        db.close();
        if (!failure.isEmpty()) {
            // Throwing skips the normal clean-up below, so the handle is emptied here and the
            // connection removed first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw std::runtime_error(failure.toStdString());
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

PgServerAddress PgTestServerAddress()
{
    const QString fileName = StateFileName();
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "PostgreSQL test cluster is not running (no " + fileName.toStdString()
            + "): run the tests through ctest, which starts it, or start it with "
              "tests/support/pg/pgcluster.sh and set PRISMARA_PG_ENV");
    PgServerAddress address;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int eq = line.indexOf(u'=');
        // Lines without an equals sign, such as the empty one after a final newline, are skipped;
        // unknown keys are ignored as well.
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"PG_HOST")
            address.host = value;
        else if (key == u"PG_PORT")
            address.port = value.toInt();
        else if (key == u"PG_USER")
            address.user = value;
    }
    // A port that is missing or not a number ends up as 0 and is rejected here. A missing user is
    // accepted and stays empty.
    if (address.host.isEmpty() || address.port <= 0)
        throw std::runtime_error("malformed PostgreSQL test cluster file " + fileName.toStdString());
    return address;
}

QString CreatePgTestDatabase()
{
    static QAtomicInt counter;
    // The process id separates parallel programs, the counter separates calls within one, and the
    // random part helps when a process id comes round again. A name such as t_4321_0_57 has only
    // lower-case letters, digits and underscores, so the SQL can use it unquoted.
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QRandomGenerator::global()->generate() % 1000000);
    // template0 is the template PostgreSQL lets be copied with any encoding, so UTF8 works
    // whatever the cluster's default is.
    RunAdminStatement(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    return name;
}

void DropPgTestDatabase(const QString& name)
{
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    RunAdminStatement(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QString TestEngineName(TestEngine engine)
{
    return engine == TestEngine::Sqlite ? QStringLiteral("Sqlite") : QStringLiteral("Postgres");
}

TestDatabase::TestDatabase(TestEngine engine)
    : engine_(engine)
{
    if (engine == TestEngine::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            throw std::runtime_error("cannot create a temporary folder");
        // Only the path is set here; SQLite creates the file when a connection first opens it.
        database_ = dir_->filePath(QStringLiteral("test.db"));
    } else {
        address_ = PgTestServerAddress();
        database_ = CreatePgTestDatabase();
    }
}

TestDatabase::~TestDatabase()
{
    // The SQLite file needs no step here, because dir_ deletes its folder. A failed drop is
    // swallowed, since an exception leaving a destructor would end the program.
    if (engine_ == TestEngine::Postgres && !database_.isEmpty()) {
        try {
            DropPgTestDatabase(database_);
        } catch (...) {
            // The cluster's stop removes whatever is left.
        }
    }
}

QString TestDatabase::driverName() const
{
    return engine_ == TestEngine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QSqlDatabase TestDatabase::open(const QString& connectionName) const
{
    // The connection stays registered under this name after the call, so the caller picks a unique
    // name and removes it when done.
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), connectionName);
    db.setDatabaseName(database_);
    if (engine_ == TestEngine::Postgres) {
        db.setHostName(address_.host);
        db.setPort(address_.port);
        db.setUserName(address_.user);
    }
    if (!db.open())
        throw std::runtime_error("cannot open the test database: " + db.lastError().text().toStdString());
    return db;
}

} // namespace prismara::testing
