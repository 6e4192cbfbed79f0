#pragma once
// Test access to the private PostgreSQL cluster that the ctest fixture "pg"
// starts (tests/support/pg/pgcluster.sh), and a per-test database of either
// engine for tests that run on both.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QSqlDatabase;

namespace prismara::testing {

struct PgServerAddress {
    QString host;
    int port = 0;
    QString user;
};

// The running test cluster. Throws std::runtime_error (so the test FAILS,
// never skips) when the cluster is not running: run the test through ctest,
// or start it by hand with pgcluster.sh and point PRISMARA_PG_ENV at its
// server.env file.
PgServerAddress PgTestServerAddress();

// Creates an empty database with a name no other test uses and returns the
// name. Safe from parallel test processes.
QString CreatePgTestDatabase();
void DropPgTestDatabase(const QString& name);

enum class TestEngine { Sqlite, Postgres };
QString TestEngineName(TestEngine engine);

// A fresh, empty database of one engine for one test: a file in a temporary
// folder for SQLite, a new database on the test cluster for PostgreSQL. The
// destructor removes it.
class TestDatabase {
public:
    explicit TestDatabase(TestEngine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    TestEngine engine() const { return engine_; }
    QString driverName() const;       // "QSQLITE" or "QPSQL"
    QString databaseName() const { return database_; } // file path or database name
    QString host() const { return address_.host; }
    int port() const { return address_.port; }
    QString userName() const { return address_.user; }
    QString folder() const { return dir_ ? dir_->path() : QString(); }

    // Adds a Qt SQL connection of that name for the calling thread and opens it.
    QSqlDatabase open(const QString& connectionName) const;

private:
    TestEngine engine_;
    std::unique_ptr<QTemporaryDir> dir_;
    PgServerAddress address_;
    QString database_;
};

} // namespace prismara::testing
