// Seconds to back up and restore 100,000 card-holder rows with 10,000
// pictures, on SQLite and on PostgreSQL (a private cluster started here),
// beside sqlite3's .backup/.restore and pg_dump/pg_restore on the same data.
// Each case runs once per repetition: the work is seconds long. After every
// restore the rows and pictures are compared with those stored at the start
// (row count and a checksum); a backup or restore that fails or loses
// anything fails the bench.
#include "bench/support/ProcessMemory.h"
#include "framework/core/AppPaths.h"
#include "framework/data/ConnectionText.h"
#include "bench/support/CheckedRun.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"
#include "server/backup/BackupSettings.h"
#include "server/backup/DailyBackup.h"
#include "server/backup/FormBackup.h"
#include "server/backup/PgTools.h"
#include "server/backup/RestoreBackup.h"
#include "server/backup/SqliteCopy.h"
#include "server/datasource/ConnectionSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace prismara;

namespace {

// Populate inserts 500 rows per statement and gives a picture to every (kRows / kPictures)th card,
// so kRows must be a multiple of both 500 and kPictures.
constexpr int kRows = 100000;
constexpr int kPictures = 10000;
// Must be a multiple of 4, as the pictures are filled in 32-bit words. All pictures together take
// 10,000 x 8 KiB, about 78 MiB.
constexpr int kPictureBytes = 8 * 1024;

// Points at main's temporary directory, set before any benchmark runs; all backups, copies and
// archives go there.
QTemporaryDir* work = nullptr;
ConnectionParams sqliteParams, pgParams;
// The cluster's folder; empty means there is no cluster to stop.
QString pgState;

int RunTool(const QString& program, const QStringList& args);

// Reached both from main's end and from Must. Clearing the folder name makes a second call do
// nothing.
void StopPostgres()
{
    if (!pgState.isEmpty())
        RunTool(QStringLiteral(PRISMARA_PGCLUSTER_SCRIPT), {QStringLiteral("stop"), pgState});
    pgState.clear();
}

// For failures that leave nothing to measure: it ends the whole program, where SkipWithError fails
// one benchmark. std::exit does not unwind main, so the cluster is stopped here first.
void Must(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "FAILED %s\n", what);
        StopPostgres();
        std::exit(1);
    }
}

// What a restore must bring back: the number of card rows and a checksum
// of every row's values and stored picture, in key order.
struct Content {
    // -1 keeps a Content that was never read apart from that of an empty table, which has 0 rows.
    qint64 rows = -1;
    QByteArray checksum;
    bool operator==(const Content&) const = default;
};

// Reads through a connection of its own, so it sees what is stored and not the state of a
// connection used for the work. The fixed key order matters, because a restore may lay the rows
// out differently. Throws when the query fails; both callers catch that.
Content ContentOf(const ConnectionParams& params)
{
    Tx11AdoConnection conn(BuildConnectionText(params));
    conn.Open();
    QSqlQuery q(conn.database());
    // Rows are visited once, so Qt need not keep those already read, pictures included.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, name, employee_no, expiry, photo FROM cards ORDER BY id")))
        throw std::runtime_error(q.lastError().text().toStdString());
    Content content;
    content.rows = 0;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (q.next()) {
        ++content.rows;
        for (int column = 0; column < 5; ++column) {
            const QVariant value = q.value(column);
            // A null and an empty value must not sum alike.
            hash.addData(value.isNull() ? QByteArrayView("N") : QByteArrayView("V"));
            // Column 4 is the photo and is summed as raw bytes; the other columns are summed as
            // their text.
            const QByteArray bytes = column == 4 ? value.toByteArray() : value.toString().toUtf8();
            // The length goes in before the bytes so that neighbouring values cannot run together:
            // without it "ab" then "c" could sum like "a" then "bc".
            const qint64 size = bytes.size();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(bytes);
        }
    }
    content.checksum = hash.result();
    return content;
}

Content sqliteContent, pgContent;

// Fails the benchmark when the database no longer holds what was stored.
void CheckRestored(benchmark::State& state, const ConnectionParams& params, const Content& expected)
{
    // An exception while reading becomes this benchmark's error, so the remaining benchmarks still
    // run. The count is compared first because it gives the more telling message.
    try {
        const Content now = ContentOf(params);
        if (now.rows != expected.rows)
            state.SkipWithError(qPrintable(QStringLiteral("restored %1 rows of %2").arg(now.rows).arg(expected.rows)));
        else if (now.checksum != expected.checksum)
            state.SkipWithError("the restored rows or pictures differ from those backed up");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

bool HasFiles(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files).isEmpty();
}

// Stores the same rows and pictures in either database. The tables are created through ExecuteSQL,
// while the rows go straight to Qt's driver in statements that both engines accept.
void Populate(Tx11AdoConnection& conn, bool postgres)
{
    conn.ExecuteSQL(QStringLiteral("Create table [Settings] ([Setting_id] Integer not null, [Setting_name] Varchar(50), "
                                   "[Setting_value] Varchar(128), [Dept_ID] Integer default 0, [User_ID] Integer default 0)"));
    conn.ExecuteSQL(QStringLiteral("Create table [Cards] ([ID] Integer not null primary key, [Name] nvarchar(100), "
                                   "[Employee_No] varchar(20), [Expiry] Integer, [Photo] image)"));
    QSqlDatabase db = conn.database();
    // One transaction covers all rows and pictures; otherwise each statement would commit, and
    // wait for the disk, on its own.
    Must(db.transaction(), "begin");
    // The fixed seed gives both engines and every run the same pictures. Random bytes hardly
    // compress, so a tool that compresses gains little on them.
    QRandomGenerator random(7);
    // 200 statements of 500 rows: the first holds ids 1 to 500, the last 99501 to 100000.
    for (int first = 1; first <= kRows; first += 500) {
        QString sql = QStringLiteral("INSERT INTO cards (id, name, employee_no, expiry) VALUES ");
        // The id replaces every %2, and %1 is the comma, left out before the first row. Id 501
        // starts a statement with (501, ... 'E501', 20261231).
        for (int id = first; id < first + 500; ++id)
            sql += QStringLiteral("%1(%2, 'حامل البطاقة %2 Card holder', 'E%2', 20261231)").arg(id == first ? "" : ",").arg(id);
        Must(QSqlQuery(db).exec(sql), "rows");
    }
    QByteArray picture(kPictureBytes, Qt::Uninitialized);
    for (int id = 1; id <= kPictures; ++id) {
        // 8192 bytes are 2048 words of random data, new for each picture.
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), kPictureBytes / 4);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE cards SET photo = ? WHERE id = ?"));
        q.addBindValue(picture);
        // Spreads the pictures evenly over the table: picture 1 goes to card 10, picture 2 to card
        // 20, picture 10000 to card 100000.
        q.addBindValue(id * (kRows / kPictures));
        Must(q.exec(), "picture");
    }
    Must(db.commit(), "commit");
    Q_UNUSED(postgres);
}

// Runs a program to its end, without a time limit, and returns its exit code. Its error output
// shows on the bench's own, so a failing tool explains itself there; its standard output is not
// shown.
int RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitCode();
}

// The PostgreSQL tools accept a whole connection string in --dbname, so host, port and user need
// no options of their own.
QString PgConnInfo()
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(pgParams.host).arg(pgParams.port).arg(pgParams.user, pgParams.database);
}

// The process's peak resident memory is reset to its current size, so the
// peak read afterwards is that of the work in between.
void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened the old peak stays, and the rise reported later may then belong
    // to earlier work.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A negative reading counts as 0; 2048 KiB give 2.0.
double MegabytesOf(const char* field)
{
    return double(std::max(0L, prismara::bench::StatusKiB(field))) / 1024.0;
}

// How far the peak rose above the memory in use before the work.
void CountPeakMemory(benchmark::State& state, double before)
{
    state.counters["peak_rise_MB"] = MegabytesOf("VmHWM") - before;
}

// Our daily backup; the folder is emptied first so every run writes a new file.
void OurBackup(benchmark::State& state, const ConnectionParams* params)
{
    // Both engines back up into this one folder, and OurRestore reads from it. Whatever ran last
    // decides what a restore finds there.
    const QString folder = work->filePath(QStringLiteral("BackUp/"));
    Tx11AdoConnection conn(BuildConnectionText(*params));
    BackupSettings() = TBackupSettings{QString(), true, folder, 10, 0};
    ResetPeakMemory();
    const double before = MegabytesOf("VmRSS");
    try {
        for (auto _ : state) {
            // Emptying the folder and resetting the last date put back the starting state for each
            // pass; both are inside the timed loop.
            QDir(folder).removeRecursively();
            BackupSettings().BackupLastDate = 0;
            DailyBackup(conn);
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    // The loop learns of trouble only through exceptions, so a backup that quietly did nothing is
    // caught by the empty folder.
    if (!HasFiles(folder))
        return state.SkipWithError("the backup wrote no file");
    CountPeakMemory(state, before);
}

// The day archive's work alone, without the daily backup's checks around it.
void OurStoredEntry(benchmark::State& state)
{
    const QString zip = work->filePath(QStringLiteral("entry.Zip"));
    // The peak is reset and the current size read just before the loop, so the counter shows what
    // the archive work adds to the memory already in use.
    ResetPeakMemory();
    const double before = MegabytesOf("VmRSS");
    for (auto _ : state) {
        QFile::remove(zip);
        ZipLiveSqliteDatabase(sqliteParams.database, QStringLiteral("Cards.db"), zip);
    }
    if (QFileInfo(zip).size() <= 0)
        return state.SkipWithError("no archive written");
    CountPeakMemory(state, before);
}

// The path a database too large for a plain stored entry takes (and every
// database took before): the online copy written to disk, then stored into
// the zip.
void OurBackupThroughDisk(benchmark::State& state)
{
    const QString copy = work->filePath(QStringLiteral("disk-copy.db"));
    const QString zip = work->filePath(QStringLiteral("disk-copy.Zip"));
    ResetPeakMemory();
    const double before = MegabytesOf("VmRSS");
    for (auto _ : state) {
        // The database is written out twice here, once as the copy and once inside the zip, which
        // is the cost this case shows beside OurStoredEntry.
        CopySqliteDatabase(sqliteParams.database, copy);
        ZipDayCopy(copy, QStringLiteral("Cards.db"), zip);
        QFile::remove(copy);
    }
    if (QFileInfo(zip).size() <= 0)
        return state.SkipWithError("no archive written");
    CountPeakMemory(state, before);
}

// Restores the set that OurBackup left in the folder, so that benchmark must have run for the same
// engine just before, on the same day.
void OurRestore(benchmark::State& state, const ConnectionParams* params)
{
    const QString folder = work->filePath(QStringLiteral("BackUp/"));
    const QDate today = BackupToday();
    // The engine is told by address, so callers must pass the global pgParams itself and not a
    // copy.
    const bool pg = params == &pgParams;
    try {
        for (auto _ : state) {
            // Each pass makes its own connection, and its setup and closing are part of the
            // measured time.
            Tx11AdoConnection conn(BuildConnectionText(*params));
            // The PostgreSQL set is asked for as day 1 of the month, the SQLite set by today's
            // day: on the 17th, 1 and 17.
            RestoreBackupSet(conn, folder, QString::number(today.year()), today.month(), pg ? 1 : today.day());
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    // Comparing the contents reads every row, so it is done after the timed loop.
    CheckRestored(state, *params, pg ? pgContent : sqliteContent);
}

// Leaves cli.db in the work folder, where Sqlite3Restore looks for it.
void Sqlite3Backup(benchmark::State& state)
{
    const QString copy = work->filePath(QStringLiteral("cli.db"));
    for (auto _ : state) {
        QFile::remove(copy);
        Must(RunTool(QStringLiteral("sqlite3"), {sqliteParams.database, QStringLiteral(".backup '%1'").arg(copy)}) == 0, "sqlite3 .backup");
    }
}

// The engine's own copy into a new file, then stored into a zip by zip(1).
void Sqlite3VacuumIntoZip(benchmark::State& state)
{
    const QString copy = work->filePath(QStringLiteral("vacuum.db"));
    const QString zip = work->filePath(QStringLiteral("vacuum.zip"));
    for (auto _ : state) {
        // VACUUM INTO refuses a target that already has content, and zip would update an existing
        // archive instead of starting a new one.
        QFile::remove(copy);
        QFile::remove(zip);
        Must(RunTool(QStringLiteral("sqlite3"), {sqliteParams.database, QStringLiteral("VACUUM INTO '%1'").arg(copy)}) == 0, "sqlite3 VACUUM INTO");
        // The options make zip quiet, store without compressing, and leave the folder out of the
        // entry's name.
        Must(RunTool(QStringLiteral("zip"), {QStringLiteral("-q0j"), zip, copy}) == 0, "zip");
    }
}

// Writes cli.db back over the live database, the one the other SQLite benchmarks use, so the check
// afterwards also guards their data.
void Sqlite3Restore(benchmark::State& state)
{
    const QString copy = work->filePath(QStringLiteral("cli.db"));
    for (auto _ : state)
        Must(RunTool(QStringLiteral("sqlite3"), {sqliteParams.database, QStringLiteral(".restore '%1'").arg(copy)}) == 0, "sqlite3 .restore");
    CheckRestored(state, sqliteParams, sqliteContent);
}

// Writes the custom format, which pg_restore reads, to cli.dump for PgRestorePlain.
void PgDumpPlain(benchmark::State& state)
{
    const QString file = work->filePath(QStringLiteral("cli.dump"));
    for (auto _ : state)
        Must(RunTool(PgProgram(QStringLiteral("pg_dump")), {QStringLiteral("-Fc"), QStringLiteral("-f"), file, QStringLiteral("--dbname=") + PgConnInfo()}) == 0, "pg_dump");
}

void PgRestorePlain(benchmark::State& state)
{
    const QString file = work->filePath(QStringLiteral("cli.dump"));
    // The tables still exist, so --clean drops them before they are made again, and --if-exists
    // keeps a missing one from being an error. The single transaction makes a failed restore
    // change nothing.
    for (auto _ : state)
        Must(RunTool(PgProgram(QStringLiteral("pg_restore")), {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                                  QStringLiteral("--dbname=") + PgConnInfo(), file}) == 0, "pg_restore");
    CheckRestored(state, pgParams, pgContent);
}

void StartPostgres()
{
    // The cluster runs as postgres: its folder must be reachable for that user.
    pgState = QDir::tempPath() + QStringLiteral("/prismara-backup-bench-pg-%1").arg(QCoreApplication::applicationPid());
    Must(RunTool(QStringLiteral(PRISMARA_PGCLUSTER_SCRIPT), {QStringLiteral("start"), pgState}) == 0, "cluster");
    QFile env(pgState + QStringLiteral("/server.env"));
    Must(env.open(QIODevice::ReadOnly), "server.env");
    pgParams.driver = QStringLiteral("QPSQL");
    // The file holds NAME=value lines, and each of the three prefixes is 8 characters long:
    // PG_PORT=5433 gives 5433. Other lines are passed over.
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line.startsWith("PG_HOST="))
            pgParams.host = QString::fromUtf8(line.mid(8));
        else if (line.startsWith("PG_PORT="))
            pgParams.port = line.mid(8).toInt();
        else if (line.startsWith("PG_USER="))
            pgParams.user = QString::fromUtf8(line.mid(8));
    }
    // CREATE DATABASE needs a connection to a database that already exists, so the first one goes
    // to postgres. The name changes to the new database only after that connection is closed.
    pgParams.database = QStringLiteral("postgres");
    {
        Tx11AdoConnection admin(BuildConnectionText(pgParams));
        admin.Open();
        Must(QSqlQuery(admin.database()).exec(QStringLiteral("CREATE DATABASE cards_bench")), "CREATE DATABASE");
    }
    pgParams.database = QStringLiteral("cards_bench");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    work = &dir;
    SetAppFolderForTesting(dir.path());
    sqliteParams.driver = QStringLiteral("QSQLITE");
    sqliteParams.database = dir.filePath(QStringLiteral("Cards.db"));
    CurrentDataSource().ConnectionType = 2; // the server computer takes the backups
    StartPostgres();
    // Each connection closes at the end of its pass, before the contents are read back through new
    // ones.
    for (const ConnectionParams* p : {&sqliteParams, &pgParams}) {
        Tx11AdoConnection conn(BuildConnectionText(*p));
        conn.Open();
        Populate(conn, p == &pgParams);
    }
    // The reference contents are taken once, before any benchmark. Must turns an exception into an
    // exit that also stops the cluster.
    try {
        sqliteContent = ContentOf(sqliteParams);
        pgContent = ContentOf(pgParams);
    } catch (const std::exception& e) {
        Must(false, e.what());
    }
    // Without this check, rows lost while storing would become the reference, and every later
    // comparison would agree with it.
    Must(sqliteContent.rows == kRows && pgContent.rows == kRows, "rows stored");
    // The order of registration is the order of running, and it matters: each restore needs the
    // files of the backup registered before it, and our two engines share a folder. A filter that
    // picks a restore alone leaves it nothing to restore. Wall time is used because much of the
    // work happens in other processes, whose processor time is not counted here.
    benchmark::RegisterBenchmark("sqlite/our_backup", OurBackup, &sqliteParams)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("sqlite/our_stored_entry", OurStoredEntry)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("sqlite/our_backup_through_disk", OurBackupThroughDisk)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("sqlite/our_restore", OurRestore, &sqliteParams)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("sqlite/sqlite3_backup", Sqlite3Backup)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    // zip is a separate program that may not be installed; its case is then left out and does not
    // fail the bench.
    if (!QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        benchmark::RegisterBenchmark("sqlite/sqlite3_vacuum_into_zip", Sqlite3VacuumIntoZip)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("sqlite/sqlite3_restore", Sqlite3Restore)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("postgres/our_backup", OurBackup, &pgParams)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("postgres/our_restore", OurRestore, &pgParams)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("postgres/pg_dump", PgDumpPlain)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("postgres/pg_restore", PgRestorePlain)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    const int failed = prismara::bench::RunCheckedBenchmarks();
    benchmark::Shutdown();
    // The cluster outlives this process unless it is stopped, so this comes after the last
    // benchmark and before the return.
    StopPostgres();
    return failed;
}
