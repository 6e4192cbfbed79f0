#include "server/backup/PgTools.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace prismara {
namespace {

// A libpq connection-string value in single quotes.
QString ConnInfoValue(const QString& value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

QString ConnInfo(const ConnectionParams& p)
{
    QString text = QStringLiteral("dbname=") + ConnInfoValue(p.database);
    if (!p.host.isEmpty())
        text += QStringLiteral(" host=") + ConnInfoValue(p.host);
    if (p.port > 0)
        text += QStringLiteral(" port=") + QString::number(p.port);
    if (!p.user.isEmpty())
        text += QStringLiteral(" user=") + ConnInfoValue(p.user);
    text += QStringLiteral(" connect_timeout=30 application_name='prismara backup'");
    return text;
}

QProcessEnvironment ChildEnvironment(const ConnectionParams& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!p.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
    // Restores wait for other sessions' locks a while, never for ever.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return env;
}

void Run(const QString& name, const QStringList& arguments, const ConnectionParams& p)
{
    const QString program = PgProgram(name);
    if (program.isEmpty())
        throw BackupError(QStringLiteral("The program %1 is not installed (package postgresql-client-15).").arg(name));
    QProcess process;
    process.setProcessEnvironment(ChildEnvironment(p));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw BackupError(QStringLiteral("%1: %2").arg(name, process.errorString()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw BackupError(QStringLiteral("%1 failed: %2").arg(name, errors.isEmpty() ? process.errorString() : errors));
}

// Drops every table, view and sequence of the schema the dump fills, so
// tables made after the backup do not survive the restore. Runs inside the
// restore's transaction.
const char* const kDropEverything = R"SQL(
DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')
           ORDER BY c.relkind = 'S'
  LOOP
    EXECUTE format('DROP %s IF EXISTS public.%I CASCADE',
                   CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                                  WHEN 'f' THEN 'FOREIGN TABLE' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END,
                   r.relname);
  END LOOP;
END $$;
)SQL";

// Other sessions of this login on this database end, as a switch to single
// user would end them; the server's own sessions were closed before.
const char* const kEndOtherSessions =
    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
    "WHERE datname = current_database() AND pid <> pg_backend_pid() AND usename = current_user;";

} // namespace

QString PgProgram(const QString& name)
{
    const QString versioned = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/postgresql/15/bin")});
    return versioned.isEmpty() ? QStandardPaths::findExecutable(name) : versioned;
}

void PgDumpDatabase(const ConnectionParams& params, const QString& file)
{
    QFile::remove(file);
    {
        QFile create(file);
        if (!create.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw BackupError(QStringLiteral("%1: %2").arg(file, create.errorString()));
    }
    MakeOwnerOnly(file);
    try {
        Run(QStringLiteral("pg_dump"),
            {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + file,
             QStringLiteral("--dbname=") + ConnInfo(params)},
            params);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}

namespace {

void StartProgram(QProcess& process, const QString& name, const QStringList& arguments, const ConnectionParams& p)
{
    const QString program = PgProgram(name);
    if (program.isEmpty())
        throw BackupError(QStringLiteral("The program %1 is not installed (package postgresql-client-15).").arg(name));
    process.setProcessEnvironment(ChildEnvironment(p));
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw BackupError(QStringLiteral("%1: %2").arg(name, process.errorString()));
}

QString ProgramFailure(QProcess& process, const QString& name)
{
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return QStringLiteral("%1 failed: %2").arg(name, errors.isEmpty() ? process.errorString() : errors);
}

bool Succeeded(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

void PgRestoreDatabase(const ConnectionParams& params, const QString& dumpFile, const QString& workFolder)
{
    if (!QFileInfo(dumpFile).isFile())
        throw BackupError(QStringLiteral("The backup file %1 does not exist.").arg(dumpFile));
    // The dump's table of contents is read first (it is small): a file that
    // is no dump at all is refused before any session is ended.
    Run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), dumpFile}, params);

    QTemporaryDir scratch(WithTrailingSlash(workFolder) + QStringLiteral(".restore-XXXXXX"));
    if (!scratch.isValid())
        throw BackupError(QStringLiteral("Cannot make a scratch folder in %1").arg(workFolder));
    const QString prelude = scratch.filePath(QStringLiteral("prelude.sql"));
    {
        QFile f(prelude);
        if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(QByteArray("BEGIN;\n") + kEndOtherSessions + kDropEverything) < 0)
            throw BackupError(QStringLiteral("%1: %2").arg(prelude, f.errorString()));
    }
    // pg_restore's script goes through a pipe straight into psql, after the
    // prelude and in its transaction: one pass over the data. The script's
    // own COMMIT is its last line, written only once pg_restore has read the
    // whole dump; a dump damaged half way ends psql's input inside the open
    // transaction, which the server rolls back, so the database stays as it
    // was. (The script's BEGIN inside the prelude's only draws a warning.)
    QProcess restore;
    QProcess psql;
    restore.setStandardOutputProcess(&psql);
    psql.setStandardOutputFile(QProcess::nullDevice());
    // Its notices go to a file: nothing here reads psql's pipes while the
    // two run, and a full pipe would stop both.
    const QString psqlErrors = scratch.filePath(QStringLiteral("psql.err"));
    psql.setStandardErrorFile(psqlErrors);
    StartProgram(psql, QStringLiteral("psql"),
                 {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--no-password"),
                  QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--file=") + prelude,
                  QStringLiteral("--file=-"), QStringLiteral("--dbname=") + ConnInfo(params)},
                 params);
    try {
        StartProgram(restore, QStringLiteral("pg_restore"),
                     {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                      QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                      QStringLiteral("--file=-"), dumpFile},
                     params);
    } catch (...) {
        psql.kill(); // its input never came: nothing was committed
        psql.waitForFinished(-1);
        throw;
    }
    restore.waitForFinished(-1);
    psql.waitForFinished(-1);
    if (!Succeeded(restore))
        throw BackupError(ProgramFailure(restore, QStringLiteral("pg_restore")));
    if (!Succeeded(psql)) {
        QFile errors(psqlErrors);
        errors.open(QIODevice::ReadOnly);
        // The last lines hold the error; the notices before it do not matter.
        const QString text = QString::fromUtf8(errors.readAll()).trimmed().right(2000);
        throw BackupError(QStringLiteral("psql failed: %1").arg(text.isEmpty() ? psql.errorString() : text));
    }
}

} // namespace prismara
