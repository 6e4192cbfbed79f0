/*
 * Starts and stops a private PostgreSQL cluster through a script, and prepares one database for a
 * run on either engine. PgCluster::start learns the port and user from a file the script leaves
 * behind, and BenchDatabase copies them into its connection parameters. The cluster must therefore
 * be running before a PostgreSQL database is made, and must outlive it, since the database's
 * destructor connects again to drop it. For SQLite only a file path in a temporary folder is
 * chosen.
 */
#include "bench/dataset/support/BenchEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace prismara::bench {

namespace {

bool RunClusterScript(const QString& command, const QString& state, QString* output)
{
    QProcess p;
    // Error output joins the normal output, so the caller gets the script's complaints in the same
    // text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PRISMARA_PGCLUSTER_SCRIPT), {command, state});
    const bool done = p.waitForFinished(180000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A timeout after three minutes, a crash and a non-zero exit code all count as failure.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One statement on the cluster's maintenance database (CREATE/DROP DATABASE
// cannot run inside a transaction, so each gets a connection of its own).
void RunAdminStatement(const ConnectionParams& server, const QString& statement)
{
    const QString name = QStringLiteral("bench_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        // The benchmark's own database cannot be used here: it does not exist yet, or is about to
        // be dropped.
        db.setDatabaseName(QStringLiteral("postgres"));
        QString error;
        if (!db.open())
            error = db.lastError().text();
        else if (QSqlQuery q(db); !q.exec(statement))
            error = q.lastError().text();
        db.close();
        if (!error.isEmpty()) {
            QSqlDatabase::removeDatabase(name);
            throw std::runtime_error(error.toStdString());
        }
    }
    // The handle and its query are out of scope by now; Qt warns when a connection is removed
    // while still in use.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QString EngineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

PgCluster::~PgCluster()
{
    if (!state_.isEmpty())
        RunClusterScript(QStringLiteral("stop"), state_, nullptr);
}

bool PgCluster::start(QString* error)
{
    // Not below a private temporary folder: as root the cluster runs as the
    // postgres user, who must reach its data folder.
    state_ = QDir::tempPath() + QStringLiteral("/prismara-bench-pg-%1").arg(QCoreApplication::applicationPid());
    QString output;
    if (!RunClusterScript(QStringLiteral("start"), state_, &output)) {
        *error = output;
        // With no state folder recorded, the destructor does not try to stop a cluster that never
        // started.
        state_.clear();
        return false;
    }
    QFile env(state_ + QStringLiteral("/server.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the cluster wrote no server.env");
        // state_ stays set here, so the destructor still stops the cluster.
        return false;
    }
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line.startsWith("PG_PORT="))
            port_ = line.mid(8).toInt();
        else if (line.startsWith("PG_USER="))
            user_ = QString::fromUtf8(line.mid(8));
    }
    return port_ > 0;
}

BenchDatabase::BenchDatabase(Engine engine, const PgCluster* cluster)
    : engine_(engine)
{
    if (engine == Engine::Sqlite) {
        params_.driver = QStringLiteral("QSQLITE");
        params_.database = dir_.path() + QStringLiteral("/bench.db");
        return;
    }
    if (!cluster || !cluster->running())
        throw std::runtime_error("no PostgreSQL cluster");
    params_.driver = QStringLiteral("QPSQL");
    params_.host = cluster->host();
    params_.port = cluster->port();
    params_.user = cluster->user();
    // The process id keeps the names of simultaneous runs apart.
    params_.database = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
    // PostgreSQL accepts an encoding other than the template's only when copying from template0.
    RunAdminStatement(params_, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(params_.database));
}

BenchDatabase::~BenchDatabase()
{
    if (engine_ == Engine::Postgres) {
        try {
            // FORCE ends sessions still connected to the database, which would otherwise make the
            // drop fail.
            RunAdminStatement(params_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
        } catch (...) {
            // Stopping the cluster removes it anyway.
        }
    }
}

} // namespace prismara::bench
