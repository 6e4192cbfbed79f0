#pragma once
// The server program itself (build/bench/server/PrismaraPrinterServer) in a
// private program folder, on a fresh database of one engine, with a
// card-holder table "Cards" of seed records and three users besides the
// administrator: "worker" (adds and edits records), "idle" (no right at
// all) and Admin. Stopped with SIGTERM when destroyed.
#include "bench/dataset/support/BenchEngine.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace prismara::bench {

struct BenchUser {
    QString name;
    QString password;
    int id = 0;
};

class AbuseServer {
public:
    static constexpr int kSeedRecords = 10000;

    // cluster is needed only for PostgreSQL. Throws std::runtime_error when
    // the database cannot be made or the program does not start.
    AbuseServer(Engine engine, const PgCluster* cluster);
    ~AbuseServer();
    AbuseServer(const AbuseServer&) = delete;
    AbuseServer& operator=(const AbuseServer&) = delete;

    quint16 tcpPort() const { return tcp_; }
    quint16 httpPort() const { return http_; }
    qint64 pid() const { return process_.processId(); }
    BenchUser worker() const { return {QStringLiteral("worker"), QStringLiteral("pwworker"), 21}; }
    BenchUser idle() const { return {QStringLiteral("idle"), QStringLiteral("pwidle"), 22}; }
    BenchUser admin() const { return {QStringLiteral("Admin"), QStringLiteral("123"), adminId_}; }

    // A number from the bench's own connection to the server's database.
    qint64 count(const QString& select);

private:
    void makePostgresDatabase(const PgCluster& cluster);
    void start();
    void seed();
    void run(const QString& statement);
    QSqlDatabase database();

    Engine engine_;
    QTemporaryDir home_;
    quint16 tcp_ = 0, http_ = 0;
    QString pgName_, pgHost_, pgUser_;
    int pgPort_ = 0;
    QString connectionName_;
    QProcess process_;
    int adminId_ = 0;
};

} // namespace prismara::bench
