// 100,000 rows of an SQLite file migrated into a new card-holder table over
// TCP (read, datapacket, upload, create, register, load in one transaction),
// beside the engine's own bulk copy of the same rows: on SQLite the file
// attached and INSERT ... SELECT, on PostgreSQL the rows read from the file
// and sent with COPY ... FROM STDIN (the engine cannot read an SQLite file
// itself).
#include "bench/dataset/support/EngineRuns.h"
#include "bench/migration/PgCopy.h"
#include "client/records/migration/DataMigration.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/proxies/ProgressCallbacks.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/WirePacket.h"
#include "server/core/DataModule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::bench;

namespace {

constexpr int kRows = 100000;

void Exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Created on first use and removed with its contents when the process exits, so the source file
// needs no cleanup of its own.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The source: People(Name, City, Code, Age, Born) with kRows rows.
QString SourceFile()
{
    // Remembers the path after the first call, so the file is written once per process and shared
    // by the benchmarks that follow.
    static QString file;
    if (!file.isEmpty())
        return file;
    file = Folder().filePath(QStringLiteral("people.sqlite"));
    {
        // A named connection leaves the default one alone. The block makes sure that db and q are
        // gone before removeDatabase below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-source"));
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error("cannot create the source file");
        QSqlQuery q(db);
        Exec(q, QStringLiteral("CREATE TABLE People (Name VARCHAR(60), City VARCHAR(40), Code VARCHAR(16), Age INTEGER, Born VARCHAR(10))"));
        // A single transaction for the 100,000 inserts, as a commit per row would take far longer.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO People VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            // Row i = 123, for example, becomes "Person number 123", "City 26", "C-00000123", age
            // 18 + 3 = 21 and born "1973-01-01". 50 + i % 50 stays between 50 and 99, so the year
            // has four digits and the text fits VARCHAR(10).
            q.addBindValue(QStringLiteral("Person number %1").arg(i));
            q.addBindValue(QStringLiteral("City %1").arg(i % 97));
            q.addBindValue(QStringLiteral("C-%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(18 + i % 60);
            q.addBindValue(QStringLiteral("19%1-01-01").arg(50 + i % 50));
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-source"));
    return file;
}

// Asks the server's database directly, past the client connection. A table name cannot be a bound
// value, so it is put into the text; the callers pass names made here from g_table.
qint64 Count(const QString& table)
{
    QSqlQuery q(DM().Conn.database());
    Exec(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    q.next();
    return q.value(0).toLongLong();
}

// Number of the last table made. It is raised before each use and not reset, and the "Migrated"
// and "Bulk" names share it, so no iteration or later benchmark meets a table that already exists.
int g_table = 0;

// withProgress: as the migration page runs it, the server reporting the
// upload and the load to a progress callback (each report is a round trip).
void BM_MigrateSqliteFile(benchmark::State& state, BenchServer& server, bool withProgress)
{
    std::unique_ptr<rpc::Connection> connection;
    try {
        connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    TMethodAdminClient admin(connection.get());
    // SourceFile() may have to write the file on its first call, so this stays before the loop,
    // outside the measured time.
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, SourceFile()});
    QString table;
    for (auto _ : state) {
        // The plan is made anew in each iteration, so reading the source's columns and adjusting
        // their names counts as part of a migration.
        MigrationPlan plan;
        // The name is also kept in table, which outlives the loop, for the row count after it.
        plan.tableName = table = QStringLiteral("Migrated%1").arg(++g_table);
        plan.sourceTable = QStringLiteral("People");
        plan.columns = source->columns(plan.sourceTable);
        ConformColumnNames(plan.columns);
        int reports = 0;
        // The callback holds a reference to reports, so it is declared after it and this pointer
        // to it goes first at the end of the iteration. Without progress the pointer is null.
        const rpc::CallbackPtr progress =
            withProgress ? std::make_shared<TMyCallBack>([&reports](int, int) { ++reports; }) : rpc::CallbackPtr();
        // An empty text means success; otherwise it is the reason, and the benchmark stops with
        // it.
        const QString error = RunMigration(admin, 1, *source, plan, progress);
        if (!error.isEmpty())
            return state.SkipWithError(qPrintable(error));
        // Overwritten in each iteration, so the figure shown is the number of reports of one
        // migration, the last, and not a sum.
        state.counters["progress_reports"] = reports;
    }
    // Looks at the table of the last iteration; the earlier ones are not counted.
    if (Count(table) != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same migration with the rows as an XML datapacket, as it travelled
// before: the client turns the rows into XML, the server parses it back.
void BM_MigrateSqliteFileAsXml(benchmark::State& state, BenchServer& server)
{
    std::unique_ptr<rpc::Connection> connection;
    try {
        connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    TMethodAdminClient admin(connection.get());
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, SourceFile()});
    QString table;
    for (auto _ : state) {
        MigrationPlan plan;
        plan.tableName = table = QStringLiteral("Migrated%1").arg(++g_table);
        plan.sourceTable = QStringLiteral("People");
        plan.columns = source->columns(plan.sourceTable);
        ConformColumnNames(plan.columns);
        dataset::ClientDataSet rows;
        // The rows are first built as the usual packet and decoded into a dataset, then saved as
        // XML. These steps are inside the loop, so the time includes the decoding as well as the
        // XML itself.
        dataset::decodeDataSet(rows, BuildRowsPacket(*source, plan).data);
        const QByteArray xml = dataset::saveDataPacketXml(rows);
        // Unlike RunMigration above, the call is put together by hand here: the field list
        // describing the new table goes as text, next to the rows as a byte stream.
        const QString design = QString::fromUtf8(FieldListPacket(BuildMigrationFieldList(plan)));
        if (!admin.MigrateTableData(plan.tableName, design, rpc::BytesStream(xml), nullptr, 1))
            return state.SkipWithError(qPrintable(admin.ErrorMessage()));
    }
    if (Count(table) != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The client's share alone: the rows read from the file into a packet.
void BM_BuildRowsPacket(benchmark::State& state)
{
    // Source and plan are prepared once, outside the time. The plan has no table name because
    // nothing is sent or created here.
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, SourceFile()});
    MigrationPlan plan;
    plan.sourceTable = QStringLiteral("People");
    plan.columns = source->columns(plan.sourceTable);
    ConformColumnNames(plan.columns);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = BuildRowsPacket(*source, plan).data.size();
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["packet_MB"] = double(bytes) / 1e6;
}

// Where the engine's bulk copy writes: a plain table of the same columns, or
// the very table a migration makes (all system columns and the unique AutoNo
// index), created through the server untimed.
enum class BulkTarget { PlainTable, CardHolderTable };

// Makes a new table in each iteration and fills it with the engine's own means: attach and INSERT
// ... SELECT on SQLite, CopySqliteRowsIntoPg otherwise. The target decides how the table is made
// and whether that is timed. Both routes number AutoNo from 1 and set user 1, today's date and
// print count 0, so the resulting rows are comparable.
void BM_EngineBulkCopy(benchmark::State& state, Engine engine, BulkTarget target, BenchServer& server)
{
    const QString file = SourceFile();
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    QString table;
    // Stay null for the plain table. They are declared at this level because the loop needs them,
    // and admin comes after connection so that it is destroyed before the connection it points to.
    std::unique_ptr<rpc::Connection> connection;
    std::unique_ptr<TMethodAdminClient> admin;
    MigrationPlan plan;
    if (target == BulkTarget::CardHolderTable) {
        try {
            connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
        } catch (const std::exception& e) {
            return state.SkipWithError(e.what());
        }
        admin = std::make_unique<TMethodAdminClient>(connection.get());
        auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, file});
        plan.sourceTable = QStringLiteral("People");
        plan.columns = source->columns(plan.sourceTable);
        ConformColumnNames(plan.columns);
        // The migration is to make the table without its rows. The bulk copy adds them, and the
        // count at the end would be 200,000 instead of 100,000 if both did.
        plan.copyData = false;
    }
    for (auto _ : state) {
        table = QStringLiteral("Bulk%1").arg(++g_table);
        if (target == BulkTarget::CardHolderTable) {
            state.PauseTiming();
            plan.tableName = table;
            auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, file});
            const QString error = RunMigration(*admin, 1, *source, plan);
            state.ResumeTiming();
            if (!error.isEmpty())
                return state.SkipWithError(qPrintable(error));
        } else {
            // Created within the measured time, unlike the card-holder table, and without any key
            // or index to maintain during the copy.
            Exec(q, QStringLiteral("CREATE TABLE %1 (AutoNo integer, User_ID integer, Card_Date date, Print_count integer, "
                                   "Name varchar(60), City varchar(40), Code varchar(16), Age integer, Born varchar(10))")
                        .arg(table));
        }
        if (engine == Engine::Sqlite) {
            // The path stands inside a quoted SQL text, so a quote in it is doubled: a folder
            // named o'b is written as o''b.
            Exec(q, QStringLiteral("ATTACH DATABASE '%1' AS src").arg(QString(file).replace(u'\'', QStringLiteral("''"))));
            // People declares no key of its own, so SQLite's rowid, which counts the inserted rows
            // from 1, serves as AutoNo. A single statement is also a single transaction.
            Exec(q, QStringLiteral("INSERT INTO %1 (AutoNo, User_ID, Card_Date, Print_count, Name, City, Code, Age, Born) "
                                   "SELECT rowid, 1, date('now'), 0, Name, City, Code, Age, Born FROM src.People")
                        .arg(table));
            // Frees the name src, which the ATTACH of the next iteration uses again.
            Exec(q, QStringLiteral("DETACH DATABASE src"));
        } else {
            try {
                CopySqliteRowsIntoPg(db, table, file);
            } catch (const std::exception& e) {
                return state.SkipWithError(e.what());
            }
        }
    }
    if (Count(table) != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Registers the set for one engine. The iteration counts are fixed because each pass of a copy or
// migration adds a further table of 100,000 rows; three passes give 300,000 items. The lambdas
// keep engine by value but server by reference, so server has to live until the benchmarks have
// run.
void AddMigrationBenchmarks(Engine engine, BenchServer& server)
{
    const std::string suffix = "/" + EngineName(engine).toStdString();
    benchmark::RegisterBenchmark(("BM_EngineBulkCopy" + suffix).c_str(),
                                 [engine, &server](benchmark::State& s) {
                                     BM_EngineBulkCopy(s, engine, BulkTarget::PlainTable, server);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_EngineBulkCopyIntoCardHolderTable" + suffix).c_str(),
                                 [engine, &server](benchmark::State& s) {
                                     BM_EngineBulkCopy(s, engine, BulkTarget::CardHolderTable, server);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    // One pass is enough to show the client's share; it reads the file and changes no table.
    benchmark::RegisterBenchmark(("BM_BuildRowsPacket" + suffix).c_str(), BM_BuildRowsPacket)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_MigrateSqliteFile" + suffix).c_str(),
                                 [&server](benchmark::State& s) { BM_MigrateSqliteFile(s, server, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_MigrateSqliteFileWithProgress" + suffix).c_str(),
                                 [&server](benchmark::State& s) { BM_MigrateSqliteFile(s, server, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_MigrateSqliteFileAsXml" + suffix).c_str(),
                                 [&server](benchmark::State& s) { BM_MigrateSqliteFileAsXml(s, server); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    return RunOnEachEngine(argc, argv, AddMigrationBenchmarks);
}
