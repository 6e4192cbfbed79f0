// Opening a 100,000-row, 10-column provider over TCP (the client's call and
// the load into a client dataset), beside the same query in process: read
// through QSqlQuery, and written to a packet by writeQueryPacket. On SQLite,
// and on PostgreSQL when a private cluster can be started.
#include "bench/dataset/support/EngineRuns.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/ProviderQuery.h"
#include "server/core/DataModule.h"
#include "server/methods/ProviderCalls.h"
#include "common/wire/WireText.h"

#include <QBuffer>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::bench;

namespace {

// FillTable numbers the rows from 1 to kRows, so with the select ordered by Id a row's Id is also
// its record number. The row-count checks and the expected position in BM_Locate both rest on
// this.
constexpr int kRows = 100000;
const QString kProvider = QStringLiteral("BenchRows");
// The ten columns match the ten values read per row in BM_QueryInProcess. Keep Order By Id, since
// BM_Locate compares a record number with an Id.
const QString kSelect = QStringLiteral(
    "Select Id, Full_name, City, Code, Qty, Amount, Price, Born, Active, Note From BenchRows Order By Id");

// Only the type of Amount depends on the engine, because PostgreSQL has no type named plain
// "double". The column order matters too: FillTable inserts without a column list.
QString CreateTableSql(Engine engine)
{
    const QString real = engine == Engine::Postgres ? QStringLiteral("double precision") : QStringLiteral("double");
    return QStringLiteral("Create Table BenchRows (Id integer primary key, Full_name varchar(60), City varchar(40), "
                          "Code varchar(16), Qty integer, Amount %1, Price numeric(12,2), Born date, "
                          "Active boolean, Note varchar(120))")
        .arg(real);
}

// 100,000 rows of card-holder-like values, in one transaction.
void FillTable(Engine engine)
{
    // BenchServer's constructor has to have opened this connection already.
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    if (!q.exec(CreateTableSql(engine)))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Without a transaction each insert would commit by itself, which on a SQLite file is far
    // slower for this many rows.
    db.transaction();
    // Prepared once and executed for each row. Values are bound by position, so the addBindValue
    // calls below must keep the column order of CreateTableSql.
    if (!q.prepare(QStringLiteral("Insert Into BenchRows Values (?,?,?,?,?,?,?,?,?,?)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    // One name in four is not ASCII, so the text paths also handle characters that take more than
    // one byte in UTF-8.
    const QStringList cities = {QStringLiteral("Amman"), QStringLiteral("Irbid"), QStringLiteral("\u0627\u0644\u0632\u0631\u0642\u0627\u0621"),
                                QStringLiteral("Aqaba")};
    for (int i = 1; i <= kRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Holder number %1").arg(i));
        q.addBindValue(cities.at(i % cities.size()));
        // The number is padded with zeros to eight digits: row 42 gets C-00000042.
        q.addBindValue(QStringLiteral("C-%1").arg(i, 8, 10, QLatin1Char('0')));
        // Qty cycles through 0 to 96. BM_Filter works out its expected count from this 97, so
        // change both together.
        q.addBindValue(i % 97);
        q.addBindValue(i * 1.25);
        // The price is bound as text with exactly two decimals, which fits numeric(12,2) without
        // passing through a double. Row 1234 gives 234.34.
        q.addBindValue(QStringLiteral("%1.%2").arg(i % 1000).arg(i % 100, 2, 10, QLatin1Char('0')));
        q.addBindValue(QDate(1970, 1, 1).addDays(i % 15000));
        q.addBindValue(i % 2 == 0);
        // Integer division gives a hundred neighbouring rows the same note: rows 100 to 199 all
        // say batch 1.
        q.addBindValue(QStringLiteral("Issued at the front desk, batch %1").arg(i / 100));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    db.commit();
}

void BM_QueryInProcess(benchmark::State& state)
{
    QSqlDatabase db = DM().Conn.database();
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        // This must come before exec. It lets Qt forget rows already passed rather than cache them
        // for moving backwards.
        q.setForwardOnly(true);
        if (!q.exec(kSelect))
            return state.SkipWithError(qPrintable(q.lastError().text()));
        QVector<QVariant> values(10);
        // Counted afresh in each pass, so the check after the loop sees the rows of the last pass
        // and not a running total.
        rows = 0;
        while (q.next()) {
            // Each field is fetched into a QVariant, so the time includes converting the values
            // and not just stepping through the rows.
            for (int c = 0; c < 10; ++c)
                values[c] = q.value(c);
            ++rows;
        }
        // Keeps the compiler from discarding the values, which nothing else reads.
        benchmark::DoNotOptimize(values);
    }
    if (rows != kRows)
        return state.SkipWithError("wrong row count");
    // Items are rows, so the reported rate is rows per second and can be compared between these
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WriteQueryPacketInProcess(benchmark::State& state)
{
    QSqlDatabase db = DM().Conn.database();
    qint64 rows = 0, bytes = 0;
    for (auto _ : state) {
        // Each pass starts with an empty array, so the time includes growing it to the full packet
        // size.
        QByteArray packet;
        QBuffer buffer(&packet);
        buffer.open(QIODevice::WriteOnly);
        rows = dataset::writeQueryPacket(db, kSelect, &buffer);
        bytes = packet.size();
    }
    if (rows != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["packet_MB"] = double(bytes) / 1e6;
}

// The pieces of an open, one at a time, on a packet made once.
QByteArray MakePacket()
{
    QSqlDatabase db = DM().Conn.database();
    QByteArray packet;
    QBuffer buffer(&packet);
    buffer.open(QIODevice::WriteOnly);
    dataset::writeQueryPacket(db, kSelect, &buffer);
    return packet;
}

// The server's pass that keeps the password column out of every packet.
void BM_DropPacketColumnInProcess(benchmark::State& state)
{
    // The packet is made before the loop, so the query behind it is not timed. kSelect has no
    // User_pass column, so this measures the pass over a packet that has nothing to drop.
    const QByteArray packet = MakePacket();
    for (auto _ : state)
        benchmark::DoNotOptimize(DropPacketColumn(packet, QStringLiteral("User_pass")));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The client's load of a received packet.
void BM_DecodeDataSetInProcess(benchmark::State& state)
{
    const QByteArray packet = MakePacket();
    int rows = 0;
    for (auto _ : state) {
        // A new dataset per pass keeps rows from piling up. Its destruction at the end of the body
        // is part of the measured time.
        dataset::ClientDataSet set;
        dataset::decodeDataSet(set, packet);
        rows = set.recordCount();
    }
    if (rows != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same load fed in 64 KB pieces, as a client decoding while it receives.
void BM_DecodeInPiecesInProcess(benchmark::State& state)
{
    const QByteArray packet = MakePacket();
    constexpr qsizetype kPiece = 64 * 1024;
    int rows = 0;
    for (auto _ : state) {
        dataset::ClientDataSet set;
        dataset::PacketLoader loader(set);
        // Pieces are cut by size alone, so a row may be split between two feeds. The last piece is
        // whatever remains: 150,000 bytes would go in as 65,536, 65,536 and 18,928.
        for (qsizetype at = 0; at < packet.size(); at += kPiece)
            loader.feed(packet.constData() + at, std::min(kPiece, packet.size() - at));
        // The loader is finished before the record count is read.
        loader.finish();
        rows = set.recordCount();
    }
    if (rows != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// What the opened dataset keeps in the client's heap, against the packet.
void BM_DataSetMemory(benchmark::State& state)
{
    const QByteArray packet = MakePacket();
    double held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        // The set is allocated on the heap, after the first reading, so the object itself is
        // counted along with its rows.
        auto set = std::make_unique<dataset::ClientDataSet>();
        dataset::decodeDataSet(*set, packet);
        // Read while the set is still alive. Both readings become double before the subtraction,
        // because size_t would wrap around if the second were smaller.
        held = double(mallinfo2().uordblks) - double(before);
        if (set->recordCount() != kRows)
            return state.SkipWithError("wrong row count");
    }
    state.counters["held_bytes"] = held;
    // A ratio: 25 MB held for a 10 MB packet would give 2.5.
    state.counters["held_per_packet_byte"] = held / double(packet.size());
}

// Locate from the first row to one near the end (row 99,990), over a text
// field with a case-insensitive partial key, or over an integer field.
void BM_Locate(benchmark::State& state, bool text)
{
    dataset::ClientDataSet set;
    dataset::decodeDataSet(set, MakePacket());
    const QString field = text ? QStringLiteral("Full_name") : QStringLiteral("Id");
    // The text key differs from the stored "Holder number 99990" only in case, so it is found only
    // if case is ignored. Both keys lead to the same row, kRows - 10 = 99,990.
    const QVariant key = text ? QVariant(QStringLiteral("holder NUMBER 99990")) : QVariant(kRows - 10);
    const dataset::LocateOptions options =
        text ? dataset::LocateOption::CaseInsensitive | dataset::LocateOption::PartialKey : dataset::LocateOptions();
    for (auto _ : state) {
        // Moves the cursor back so that every pass starts from the same place and not from the row
        // found before.
        set.first();
        if (!set.locate(field, {key}, options))
            return state.SkipWithError("not found");
    }
    if (set.recNo() != kRows - 10)
        return state.SkipWithError("wrong row found");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// A filter over every row (on, count, off).
void BM_Filter(benchmark::State& state)
{
    dataset::ClientDataSet set;
    dataset::decodeDataSet(set, MakePacket());
    // Looked up once here, so the filter does not search for the field by name on every row.
    const int qty = set.fieldIndex(QStringLiteral("Qty"));
    set.setFilter([qty](const dataset::RecordRef& r) { return r.value(qty).toInt() == 5; });
    int count = 0;
    for (auto _ : state) {
        // The count must be read while the filter is on. Switching it off again makes the next
        // pass start from the unfiltered set.
        set.setFiltered(true);
        count = set.recordCount();
        set.setFiltered(false);
    }
    // 100,000 rows hold 1,030 full cycles of 97, each with one Qty of 5. The 90 rows left over run
    // from 1 to 90 and add one more, so 1,031 are expected.
    if (count != kRows / 97 + (kRows % 97 >= 5 ? 1 : 0))
        return state.SkipWithError("wrong filtered count");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// load: also read the packet into a client dataset, as a client's open does.
enum class OpenMode {
    CallOnly,            // the packet received into a file, not loaded
    LoadAfterTheCall,    // then loaded from that file
    LoadWhileReceiving,  // fed to a loader as it arrives, as the client opens a provider
};

void OpenOverTcp(benchmark::State& state, BenchServer& server, OpenMode mode)
{
    auto connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
    TMethodAdminClient admin(connection.get());
    // Registers the select under the provider's name before the timed loop, so the loop measures
    // opening alone.
    if (!admin.SetProviderSQLEncr(EncodeLetterPairs(kProvider), EncodeSqlText(kSelect), QString()))
        return state.SkipWithError(qPrintable(admin.ErrorMessage()));
    rpc::Command open(*connection);
    open.prepare(QStringLiteral("Provider.Open"));
    open.setText(0, kProvider);
    open.setBytes(1, {});
    // The sink is installed once but each pass has its own loader, so the sink reaches it through
    // this pointer. In LoadWhileReceiving mode the pointer must be set before every execute, as
    // the previous loader is gone by then.
    dataset::PacketLoader* loader = nullptr;
    qint64 rows = 0, bytes = 0;
    rpc::StreamPtr lastPacket;
    if (mode == OpenMode::LoadWhileReceiving)
        open.setStreamSink(0, [&](const char* data, qsizetype size) {
            bytes += size;
            loader->feed(data, size);
        });
    try {
        for (auto _ : state) {
            dataset::ClientDataSet rowsRead;
            if (mode == OpenMode::LoadWhileReceiving) {
                dataset::PacketLoader load(rowsRead);
                loader = &load;
                bytes = 0;
                open.execute();
                load.finish();
                rows = rowsRead.recordCount();
                // The sink has already taken the bytes and counted them, so the result stream is
                // not looked at in this mode.
                continue;
            }
            open.execute();
            const rpc::StreamPtr packet = open.results().value(0).toStream();
            bytes = packet ? packet->size() : 0;
            if (mode == OpenMode::LoadAfterTheCall && packet) {
                dataset::decodeDataSet(rowsRead, packet.get());
                rows = rowsRead.recordCount();
            } else {
                // Only the newest packet is kept; each pass lets go of the one before.
                lastPacket = packet;
            }
        }
        // The call alone is timed; its last answer is still read, untimed.
        if (mode == OpenMode::CallOnly && lastPacket) {
            dataset::ClientDataSet rowsRead;
            // Rewinds the stream so that decoding starts at the first byte.
            lastPacket->seek(0);
            dataset::decodeDataSet(rowsRead, lastPacket.get());
            rows = rowsRead.recordCount();
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    if (rows != kRows)
        return state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["packet_MB"] = double(bytes) / 1e6;
}

void AddDataSetBenchmarks(Engine engine, BenchServer& server)
{
    // The table has to be filled before the benchmarks run. The calls below only register them;
    // RunOne runs them after this function returns.
    FillTable(engine);
    // The engine's name keeps the two runs apart in the report, as in BM_Filter/SQLite.
    const std::string suffix = "/" + EngineName(engine).toStdString();
    const auto configure = [](benchmark::internal::Benchmark* b) {
        // Wall-clock time is used because the server works on other threads, which the CPU time of
        // the benchmark's thread would not show. The count is fixed at five passes, whatever each
        // one takes.
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    };
    configure(benchmark::RegisterBenchmark(("BM_QueryInProcess" + suffix).c_str(), BM_QueryInProcess));
    configure(benchmark::RegisterBenchmark(("BM_WriteQueryPacketInProcess" + suffix).c_str(),
                                           BM_WriteQueryPacketInProcess));
    configure(benchmark::RegisterBenchmark(("BM_DropPacketColumnInProcess" + suffix).c_str(),
                                           BM_DropPacketColumnInProcess));
    configure(benchmark::RegisterBenchmark(("BM_DecodeDataSetInProcess" + suffix).c_str(), BM_DecodeDataSetInProcess));
    configure(benchmark::RegisterBenchmark(("BM_DecodeInPiecesInProcess" + suffix).c_str(), BM_DecodeInPiecesInProcess));
    configure(benchmark::RegisterBenchmark(("BM_DataSetMemory" + suffix).c_str(), BM_DataSetMemory));
    configure(benchmark::RegisterBenchmark(("BM_LocateTextPartialCaseInsensitive" + suffix).c_str(),
                                           [](benchmark::State& s) { BM_Locate(s, true); }));
    configure(benchmark::RegisterBenchmark(("BM_LocateInteger" + suffix).c_str(),
                                           [](benchmark::State& s) { BM_Locate(s, false); }));
    configure(benchmark::RegisterBenchmark(("BM_Filter" + suffix).c_str(), BM_Filter));
    // The lambda holds only a reference to the server. RunOne keeps the server alive until the
    // benchmarks have run and then clears the registrations.
    configure(benchmark::RegisterBenchmark(("BM_ProviderOpenCallOverTcp" + suffix).c_str(),
                                           [&server](benchmark::State& s) { OpenOverTcp(s, server, OpenMode::CallOnly); }));
    configure(benchmark::RegisterBenchmark(("BM_OpenDataSetOverTcp" + suffix).c_str(),
                                           [&server](benchmark::State& s) { OpenOverTcp(s, server, OpenMode::LoadAfterTheCall); }));
    configure(benchmark::RegisterBenchmark(("BM_OpenDataSetOverTcpWhileReceiving" + suffix).c_str(),
                                           [&server](benchmark::State& s) { OpenOverTcp(s, server, OpenMode::LoadWhileReceiving); }));
}

} // namespace

int main(int argc, char** argv)
{
    // AddDataSetBenchmarks is called once per engine, each time on a new database, so its Create
    // Table meets no table from the other run.
    return RunOnEachEngine(argc, argv, AddDataSetBenchmarks);
}
