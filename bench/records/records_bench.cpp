// The data-entry form opens the records of a card-holder table by setting its
// provider's SQL and reading the packet into a client dataset. Here with
// 10,000 records: all of them, and a Like search on the name, over TCP, beside
// the same query read in process. On SQLite, and on PostgreSQL when a private
// cluster can be started.
#include "bench/dataset/support/EngineRuns.h"
#include "bench/dataset/support/HolderRows.h"
#include "client/records/entry/RecordCriteria.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"
#include "server/core/DataModule.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::bench;

namespace {

// Also the row count that the two unfiltered reads must return to pass.
constexpr int kRows = 10000;
// Goes out twice per open in OverTcp, as letter pairs with the SQL and as plain text in
// Provider.Open, so both calls reach the same provider.
const QString kProvider = QStringLiteral("GenTableTable1_1");

// The name is quoted here, while FillTable creates the table unquoted, which PostgreSQL stores in
// lower case. InProcess therefore has to pass this text through adaptSql before running it.
QString SelectAll()
{
    return QStringLiteral("Select * from ") + QuotedColumn(QStringLiteral("Holders"));
}

// The records whose name holds "number 12": numbers that start with 12.
qint64 LikeMatches()
{
    qint64 n = 0;
    // Counted from the numbers and not from the database, so the expected figure does not depend
    // on the search it checks. For 10,000 rows: 12 itself, 120 to 129 and 1200 to 1299, so 1 + 10
    // + 100 = 111.
    for (int i = 1; i <= kRows; ++i)
        n += QString::number(i).startsWith(QLatin1String("12")) ? 1 : 0;
    return n;
}

QString SelectLike()
{
    const EntryField name{QStringLiteral("Name"), kTypeText};
    return SelectAll() + QStringLiteral(" where ") + CriteriaClause(name, QStringLiteral("Like"), QStringLiteral("*number 12*"));
}

// Must run before either query. A plain Create Table fails when the table is already there, and
// its ten columns are the ones InProcess copies by position.
void FillTable()
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Create Table Holders (AutoNo integer, User_ID integer, Card_Date date, "
                               "Print_Card_Before_Expire integer, Exp_date date, Print_count integer, "
                               "Name varchar(60), Age integer, Colour varchar(40), Birth date)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    InsertHolderRows(db, QStringLiteral("Holders"), kRows);
}

// The baseline for OverTcp: the same SQL on the data module's own connection, with each field
// copied into a variant but no packet sent or decoded.
void InProcess(benchmark::State& state, const QString& sql, qint64 expectedRows)
{
    QSqlDatabase db = DM().Conn.database();
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        // Qt wants this set before exec; it spares the result from caching rows for moving back.
        q.setForwardOnly(true);
        // The server adapts client SQL to the engine (quoted names folded).
        if (!q.exec(DM().Conn.dialect().adaptSql(sql)))
            return state.SkipWithError(qPrintable(q.lastError().text()));
        QVector<QVariant> values(10);
        // Reset per iteration, so the check after the loop sees the count of the last pass and not
        // a sum over all five.
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                values[c] = q.value(c);
            ++rows;
        }
        benchmark::DoNotOptimize(values);
    }
    // A wrong number of rows is reported as an error, so it cannot pass as a fast result.
    if (rows != expectedRows)
        return state.SkipWithError(qPrintable(QStringLiteral("%1 rows of %2").arg(rows).arg(expectedRows)));
    state.counters["rows"] = double(rows);
}

// What the form's open does: the provider's SQL, the open call, the load.
void OverTcp(benchmark::State& state, BenchServer& server, const QString& sql, qint64 expectedRows)
{
    auto connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
    TMethodAdminClient admin(connection.get());
    qint64 rows = 0;
    try {
        for (auto _ : state) {
            if (!admin.SetProviderSQLEncr(EncodeLetterPairs(kProvider), EncodeSqlText(sql), QString()))
                return state.SkipWithError(qPrintable(admin.ErrorMessage()));
            const rpc::Values answer =
                connection->call(QStringLiteral("Provider.Open"), {rpc::Value::text(kProvider), rpc::Value::bytes({})});
            // The packet is the first value of the answer. This pointer keeps the stream alive
            // while decodeDataSet reads it through a raw pointer.
            const rpc::StreamPtr packet = answer.value(0).toStream();
            if (!packet)
                return state.SkipWithError("no packet");
            dataset::ClientDataSet set;
            dataset::decodeDataSet(set, packet.get());
            rows = set.recordCount();
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    if (rows != expectedRows)
        return state.SkipWithError(qPrintable(QStringLiteral("%1 rows of %2").arg(rows).arg(expectedRows)));
    state.counters["rows"] = double(rows);
}

// Fills the table at once but only registers the four benchmarks. The TCP ones hold the server by
// reference, so it must outlive their run; the engine's name in the suffix keeps the entries of
// two engines apart.
void AddRecordBenchmarks(Engine engine, BenchServer& server)
{
    FillTable();
    const std::string suffix = "/" + EngineName(engine).toStdString();
    const auto configure = [](benchmark::internal::Benchmark* b) {
        // Real time, because waiting for an answer over TCP costs this thread no processor time
        // and would hardly show otherwise.
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    };
    configure(benchmark::RegisterBenchmark(("BM_OpenAllInProcess" + suffix).c_str(),
                                           [](benchmark::State& s) { InProcess(s, SelectAll(), kRows); }));
    configure(benchmark::RegisterBenchmark(("BM_OpenAllOverTcp" + suffix).c_str(),
                                           [&server](benchmark::State& s) { OverTcp(s, server, SelectAll(), kRows); }));
    configure(benchmark::RegisterBenchmark(("BM_LikeSearchInProcess" + suffix).c_str(),
                                           [](benchmark::State& s) { InProcess(s, SelectLike(), LikeMatches()); }));
    configure(benchmark::RegisterBenchmark(("BM_LikeSearchOverTcp" + suffix).c_str(),
                                           [&server](benchmark::State& s) { OverTcp(s, server, SelectLike(), LikeMatches()); }));
}

} // namespace

int main(int argc, char** argv)
{
    return RunOnEachEngine(argc, argv, AddRecordBenchmarks);
}
