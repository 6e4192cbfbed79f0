// Server methods under load, on SQLite and (when a private cluster can be
// started) PostgreSQL:
//  - Get_Next_ID over TCP and over HTTP, 1 and 16 clients (each its own
//    thread, connection and session), beside Tx11AdoConnection::GetNextID in
//    process on as many threads;
//  - LoadTableData of a 10,000-row XML datapacket into a card-holder table,
//    beside plain bound INSERTs of the same rows in one transaction.
#include "bench/dataset/support/EngineRuns.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "server/core/DataModule.h"
#include "server/tableschema/LoadTableData.h"

#include <QBuffer>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::bench;

namespace {

// Nothing inserts into BenchKeys once it is filled, so each next-id request in this benchmark
// expects the same answer, kKeyRows + 1 = 1001, however many threads ask at once.
constexpr int kKeyRows = 1000;
constexpr int kLoadRows = 10000;
const QString kKeyTable = QStringLiteral("BenchKeys");
const QString kKeyField = QStringLiteral("Key_id");

// Turns a failed statement into std::runtime_error with the driver's text. After success q holds
// the new result, not yet positioned on a row, so a caller that reads values must call next()
// first.
void Exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Makes the two tables the benchmarks rely on: BenchKeys filled with keys 1 to 1000, BenchCards
// left empty. None of the benchmark functions creates a table, so this has to run before them, and
// a failure throws.
void CreateTables(Engine engine)
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    Exec(q, QStringLiteral("Create Table BenchKeys (Key_id integer primary key, Label varchar(20))"));
    // One transaction around the inserts; without it each row would be its own commit, which on
    // SQLite means a sync to disk per row.
    db.transaction();
    // Prepared once and executed 1000 times. The values are positional, and after each exec() the
    // next addBindValue() starts again at the first placeholder.
    q.prepare(QStringLiteral("Insert Into BenchKeys Values (?, ?)"));
    for (int i = 1; i <= kKeyRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Key %1").arg(i));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    db.commit();
    // PostgreSQL has no type called plain "double", so the Amount column needs the engine's own
    // spelling.
    const QString real = engine == Engine::Postgres ? QStringLiteral("double precision") : QStringLiteral("double");
    // The datapacket carries the first eight columns; User_ID, Card_Date and Print_count are not
    // in it, and BM_BoundInsertsInProcess binds them itself.
    Exec(q, QStringLiteral("Create Table BenchCards (AutoNo integer primary key, Full_name varchar(60), "
                           "City varchar(40), Code varchar(16), Born date, Qty integer, Amount %1, "
                           "Note varchar(120), User_ID integer, Card_Date date, Print_count integer)")
                .arg(real));
}

// ---- Get_Next_ID

void NextIdRemote(benchmark::State& state, BenchServer& server, rpc::ConnectionParams::Protocol protocol)
{
    // Opened before the state loop, where the timer is not yet running, so connecting is not part
    // of the measured time.
    std::unique_ptr<rpc::Connection> connection;
    try {
        connection = server.openClient(protocol);
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    TMethodAdminClient admin(connection.get());
    qint32 last = 0;
    // The try block encloses the whole loop: an exception from a call leaves the loop, and the
    // benchmark is marked as failed and returns at once instead of reporting a time.
    try {
        for (auto _ : state)
            last = admin.Get_Next_ID(kKeyTable, kKeyField, QString());
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    // Compares the last answer alone, outside the timed loop, so the check costs the measurement
    // nothing.
    if (last != kKeyRows + 1)
        return state.SkipWithError("wrong next id");
    // Counts this thread's own calls; the library adds up the threads, so the reported rate is
    // that of all clients together.
    state.SetItemsProcessed(state.iterations());
}

// The same request and the same check as NextIdRemote, but with a direct call on the data module's
// connection. The result is read as a double, which holds 1001 exactly, so comparing with != is
// sound.
void NextIdInProcess(benchmark::State& state)
{
    double last = 0;
    try {
        for (auto _ : state)
            last = DM().Conn.GetNextID(kKeyTable, kKeyField, QString()).toDouble();
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    if (last != kKeyRows + 1)
        return state.SkipWithError("wrong next id");
    state.SetItemsProcessed(state.iterations());
}

// The SELECT MAX that GetNextID runs, alone: the rest of its time is the
// catalogue lookup of the column's type.
void BM_MaxQueryInProcess(benchmark::State& state)
{
    QSqlQuery q(DM().Conn.database());
    int last = 0;
    for (auto _ : state) {
        // The SQL text is handed over again in each iteration, so its preparation is timed along
        // with its execution.
        Exec(q, QStringLiteral("Select Max(Key_id) From BenchKeys"));
        // An aggregate without GROUP BY yields exactly one row, even from an empty table; there
        // Max is null, toInt() gives 0 and the next id would be 1.
        q.next();
        last = q.value(0).toInt() + 1;
    }
    if (last != kKeyRows + 1)
        return state.SkipWithError("wrong next id");
    state.SetItemsProcessed(state.iterations());
}

// ---- Loading rows

struct CardRow {
    // Runs from 1 to kLoadRows without repeats, as the primary key of BenchCards requires.
    int autoNo;
    QString name, city, code;
    QDate born;
    int qty;
    double amount;
    QString note;
};

// Builds the same rows on each call, apart from nothing random or stored, so the benchmarks that
// use them work on equal data. Row 10,000, for example, gets code C-00010000, a birth date 10,000
// days after 1 January 1970, quantity 10000 % 97 = 9, amount 12500 and batch 100.
QVector<CardRow> MakeCardRows()
{
    QVector<CardRow> rows;
    rows.reserve(kLoadRows);
    for (int i = 1; i <= kLoadRows; ++i)
        rows.append({i, QStringLiteral("Holder number %1").arg(i), QStringLiteral("Amman"),
                     QStringLiteral("C-%1").arg(i, 8, 10, QLatin1Char('0')), QDate(1970, 1, 1).addDays(i % 15000),
                     i % 97, i * 1.25, QStringLiteral("Moved from the old card system, batch %1").arg(i / 100)});
    return rows;
}

// The upload a client sends: the rows as an XML datapacket.
QByteArray CardPacketXml(const QVector<CardRow>& rows)
{
    using dataset::FieldType;
    // The size matters for the text fields and equals the varchar length in CreateTables; the
    // other types leave it at 0.
    const auto field = [](const char* name, FieldType type, int size = 0) {
        dataset::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        return f;
    };
    dataset::ClientDataSet set;
    // The field names are those of the BenchCards columns, and their order must stay that of the
    // values given to loadRow below, which carry no names.
    set.openWithFields({field("AutoNo", FieldType::Int32), field("Full_name", FieldType::WideString, 60),
                        field("City", FieldType::WideString, 40), field("Code", FieldType::WideString, 16),
                        field("Born", FieldType::Date), field("Qty", FieldType::Int32),
                        field("Amount", FieldType::Double), field("Note", FieldType::WideString, 120)});
    set.beginLoad();
    for (const CardRow& r : rows)
        set.loadRow({r.autoNo, r.name, r.city, r.code, r.born, r.qty, r.amount, r.note});
    set.endLoad();
    return dataset::saveDataPacketXml(set);
}

// The upload read into a dataset, the first step of LoadTableData.
void BM_ReadUploadInProcess(benchmark::State& state)
{
    // The XML is prepared before the loop, so the time covers the parsing and not the making of
    // the upload.
    const QByteArray xml = CardPacketXml(MakeCardRows());
    int rows = 0;
    for (auto _ : state) {
        // A new dataset per iteration keeps the row count at that of one upload; creating and
        // destroying it falls within the measured time.
        dataset::ClientDataSet set;
        dataset::loadDataPacketXml(set, xml);
        rows = set.recordCount();
    }
    if (rows != kLoadRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}

// Each iteration loads the same AutoNo values, so rows left from the one before would collide with
// the primary key. Call it inside the state loop, where the timer is running and can be paused,
// and before opening a transaction, so that the delete stays out of the timed work.
void EmptyCards(benchmark::State& state)
{
    state.PauseTiming();
    QSqlQuery q(DM().Conn.database());
    Exec(q, QStringLiteral("Delete From BenchCards"));
    state.ResumeTiming();
}

// Used after the loops. As the table is emptied at the start of each iteration, the count is that
// of the last load and not a running total.
qint64 CardCount()
{
    QSqlQuery q(DM().Conn.database());
    Exec(q, QStringLiteral("Select Count(*) From BenchCards"));
    q.next();
    return q.value(0).toLongLong();
}

void BM_LoadTableData(benchmark::State& state)
{
    const QByteArray xml = CardPacketXml(MakeCardRows());
    for (auto _ : state) {
        EmptyCards(state);
        // A new buffer starts reading at position 0 each time. setData() must come before open(),
        // because QBuffer ignores it on an open device.
        QBuffer upload;
        upload.setData(xml);
        upload.open(QIODevice::ReadOnly);
        QString error;
        if (!LoadTableData(QStringLiteral("BenchCards"), upload, false, 1, nullptr, DM().Conn, &error))
            return state.SkipWithError(qPrintable(error));
    }
    if (CardCount() != kLoadRows)
        return state.SkipWithError("wrong row count");
    // The rate is in rows rather than loads: 5 iterations of 10,000 rows count as 50,000 items.
    state.SetItemsProcessed(state.iterations() * kLoadRows);
    state.counters["upload_MB"] = double(xml.size()) / 1e6;
}

void BM_BoundInsertsInProcess(benchmark::State& state)
{
    const QVector<CardRow> rows = MakeCardRows();
    QSqlDatabase db = DM().Conn.database();
    for (auto _ : state) {
        EmptyCards(state);
        db.transaction();
        // Created inside the loop, so preparing the statement is timed once per 10,000 rows, along
        // with the transaction's start and commit.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("Insert Into BenchCards (AutoNo, Full_name, City, Code, Born, Qty, Amount, Note, "
                                 "User_ID, Card_Date, Print_count) Values (?,?,?,?,?,?,?,?,?,?,?)"));
        const QDate today = QDate::currentDate();
        for (const CardRow& r : rows) {
            // The order here must match the column list of the INSERT. The last three values are
            // the same for all rows: user 1, today's date and a print count of 0.
            for (const QVariant& v : {QVariant(r.autoNo), QVariant(r.name), QVariant(r.city), QVariant(r.code),
                                      QVariant(r.born), QVariant(r.qty), QVariant(r.amount), QVariant(r.note),
                                      QVariant(1), QVariant(today), QVariant(0)})
                q.addBindValue(v);
            if (!q.exec())
                return state.SkipWithError(qPrintable(q.lastError().text()));
        }
        db.commit();
    }
    if (CardCount() != kLoadRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}

// Creates the tables, then registers the benchmarks under names ending in the engine's name, such
// as "BM_NextIdOverTcp/" plus that name, which keeps the results of the two engines apart.
void AddMethodBenchmarks(Engine engine, BenchServer& server)
{
    CreateTables(engine);
    const std::string suffix = "/" + EngineName(engine).toStdString();
    using P = rpc::ConnectionParams::Protocol;
    for (const auto& [name, protocol] : {std::pair<const char*, P>{"BM_NextIdOverTcp", P::Tcp},
                                         std::pair<const char*, P>{"BM_NextIdOverHttp", P::Http}}) {
        // A structured binding cannot portably be captured by a lambda, hence the plain copy. It
        // is captured by value because it is gone when the benchmark runs; server is captured by
        // reference and must outlive the run.
        const P p = protocol;
        // Real time is used because a client spends much of a call waiting for the answer, which
        // its own CPU time would not show.
        benchmark::RegisterBenchmark((name + suffix).c_str(),
                                     [&server, p](benchmark::State& s) { NextIdRemote(s, server, p); })
            ->Threads(1)
            ->Threads(16)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("BM_NextIdInProcess" + suffix).c_str(), NextIdInProcess)
        ->Threads(1)
        ->Threads(16)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_MaxQueryInProcess" + suffix).c_str(), BM_MaxQueryInProcess)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    using Function = void (*)(benchmark::State&);
    // These stay on one thread: two of them empty and refill the same BenchCards table and would
    // destroy each other's rows. The fixed 5 iterations bound the run, as the library would
    // otherwise choose the count itself.
    for (const auto& [name, fn] : {std::pair<const char*, Function>{"BM_LoadTableData", BM_LoadTableData},
                                   std::pair<const char*, Function>{"BM_ReadUploadInProcess", BM_ReadUploadInProcess},
                                   std::pair<const char*, Function>{"BM_BoundInsertsInProcess", BM_BoundInsertsInProcess}})
        benchmark::RegisterBenchmark((name + suffix).c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
}

} // namespace

int main(int argc, char** argv)
{
    return RunOnEachEngine(argc, argv, AddMethodBenchmarks);
}
