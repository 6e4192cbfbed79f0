#pragma once
// The databases a benchmark runs on: a SQLite file in a temporary folder, and
// a fresh database on a private PostgreSQL 15 cluster that the benchmark
// starts itself (tests/support/pg/pgcluster.sh) and stops at the end.
#include "framework/data/ConnectionText.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace prismara::bench {

enum class Engine { Sqlite, Postgres };
QString EngineName(Engine engine);

// A private cluster for the whole run; stopped and removed by the destructor.
class PgCluster {
public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // False with *error when PostgreSQL is missing or will not start.
    bool start(QString* error);
    bool running() const { return port_ > 0; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    QString user() const { return user_; }

private:
    QString state_;
    int port_ = 0;
    QString user_;
};

// An empty database of one engine, removed at the end.
class BenchDatabase {
public:
    // cluster is needed only for PostgreSQL. Throws std::runtime_error when
    // the database cannot be made.
    BenchDatabase(Engine engine, const PgCluster* cluster);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    Engine engine() const { return engine_; }
    ConnectionParams params() const { return params_; }

private:
    Engine engine_;
    QTemporaryDir dir_;
    ConnectionParams params_;
};

} // namespace prismara::bench
