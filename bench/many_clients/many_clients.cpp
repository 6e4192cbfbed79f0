// Fifty clients over TCP against the server's data module on a card-holder
// table: each one loops over a mix of opens (200 records), counts and applies
// (one new record each), for a fixed time, on SQLite and then on PostgreSQL.
// Prints throughput, p50/p99/max per call kind and over all calls, and the
// server's peak memory, then checks that every acknowledged insert is in the
// table and nothing else; exits 1 when a call failed or a row is missing or
// unexpected. The server runs in a child process (this program with --serve), with
// the same allocator limit as the server program, so its memory is its own.
//
//   many_clients            PRISMARA_LOAD_SECONDS (default 180), PRISMARA_LOAD_CLIENTS (default 50),
//                           PRISMARA_BENCH_SQLITE_ONLY=1 leaves PostgreSQL out
#include "bench/support/ProcessMemory.h"
#include "bench/dataset/support/BenchEngine.h"
#include "bench/dataset/support/BenchServer.h"
#include "bench/dataset/support/EngineRuns.h"
#include "bench/dataset/support/HolderRows.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"
#include "server/core/DataModule.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace prismara;
using namespace prismara::bench;

namespace {

constexpr int kSeedRows = 10000;
// The clients' inserts take the next record numbers after the seed rows in
// turn, as Get_Next_ID hands them out (the server refuses numbers far past
// the highest).
std::atomic<qint64> gNextKey{kSeedRows + 1};
const QString kProvider = QStringLiteral("GenTableTable1_1");

void FillTable()
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Create Table Holders (AutoNo integer primary key, User_ID integer, Card_Date date, "
                               "Print_Card_Before_Expire integer, Exp_date date, Print_count integer, "
                               "Name varchar(60), Age integer, Colour varchar(40), Birth date)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Listed as a card-holder table, so clients may add records to it.
    if (!q.exec(QStringLiteral("Insert Into Table_List (Table_id, Table_Name) Values (99, 'Holders')")))
        throw std::runtime_error(q.lastError().text().toStdString());
    InsertHolderRows(db, QStringLiteral("Holders"), kSeedRows);
}

// The child: serves until killed.
int Serve(int argc, char** argv)
{
    ::mallopt(M_ARENA_MAX, 4); // as the server program does
    QCoreApplication app(argc, argv);
    const Engine engine = QString::fromUtf8(argv[2]) == u"PostgreSQL" ? Engine::Postgres : Engine::Sqlite;
    try {
        BenchServer server(engine, ParseConnectionText(QString::fromUtf8(argv[3])));
        FillTable();
        std::printf("READY %u %s\n", unsigned(server.tcpPort()), qPrintable(server.tempFolder()));
        std::fflush(stdout);
        // The parent closes our input to stop us, so the folders are removed.
        std::thread([] {
            char c;
            while (std::fread(&c, 1, 1, stdin) == 1) {
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }).detach();
        return app.exec();
    } catch (const std::exception& e) {
        std::printf("FAILED %s\n", e.what());
        return 1;
    }
}

enum Kind { Open, Count, Apply, KindCount };
const char* const kKindNames[] = {"open", "count", "apply"};

struct ClientResult {
    std::vector<qint64> micros[KindCount];
    std::vector<qint64> acknowledged; // keys of inserts the server confirmed
    std::vector<qint64> unsure;       // keys of inserts that failed (may or may not be in)
    long errors = 0;
    QString firstError;
};

void RunClient(quint16 port, const QString& temp, int index, int seconds, std::atomic<int>& ready, std::atomic<bool>& go,
               ClientResult& out)
{
    std::unique_ptr<rpc::Connection> connection;
    try {
        // One at a time: each login rewrites the shared user's row (a delete
        // and an insert), and two of those interleaved clash on its key.
        static std::mutex loginTurn;
        const std::lock_guard<std::mutex> turn(loginTurn);
        connection = OpenBenchClient(rpc::ConnectionParams::Protocol::Tcp, port, temp);
    } catch (const std::exception& e) {
        out.errors++;
        out.firstError = QString::fromUtf8(e.what());
        ++ready;
        return;
    }
    ++ready;
    TMethodAdminClient admin(connection.get());
    std::mt19937 random(unsigned(index) * 7919u + 1u);
    while (!go.load())
        std::this_thread::yield();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const int roll = int(random() % 10);
        const Kind kind = roll < 5 ? Open : roll < 7 ? Count : Apply;
        QElapsedTimer call;
        call.start();
        qint64 key = 0;
        try {
            if (kind == Count) {
                admin.DCount(QStringLiteral("Holders"), QStringLiteral("Age > %1").arg(18 + int(random() % 60)));
            } else {
                const int from = 1 + int(random() % (kSeedRows - 200));
                const QString sql = kind == Open
                                        ? QStringLiteral("Select * from Holders where AutoNo between %1 and %2")
                                              .arg(from)
                                              .arg(from + 199)
                                        : QStringLiteral("Select * from Holders where AutoNo = -1");
                if (!admin.SetProviderSQLEncr(EncodeLetterPairs(kProvider), EncodeSqlText(sql), QString()))
                    throw std::runtime_error(admin.ErrorMessage().toStdString());
                const rpc::Values answer = connection->call(QStringLiteral("Provider.Open"),
                                                            {rpc::Value::text(kProvider), rpc::Value::bytes({})});
                const rpc::StreamPtr packet = answer.value(0).toStream();
                if (!packet)
                    throw std::runtime_error("no packet");
                dataset::ClientDataSet set;
                dataset::decodeDataSet(set, packet.get());
                if (kind == Apply) {
                    key = gNextKey++;
                    set.append();
                    set.setValue(QStringLiteral("AutoNo"), key);
                    set.setValue(QStringLiteral("User_ID"), 1);
                    set.setValue(QStringLiteral("Name"), QStringLiteral("Client %1 record %2").arg(index).arg(key));
                    set.setValue(QStringLiteral("Age"), 30);
                    set.post();
                    connection->call(QStringLiteral("Provider.Apply"),
                                     {rpc::Value::text(kProvider),
                                      rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(set.delta())))});
                    out.acknowledged.push_back(key);
                    key = 0;
                }
            }
            out.micros[kind].push_back(call.nsecsElapsed() / 1000);
        } catch (const std::exception& e) {
            if (key)
                out.unsure.push_back(key);
            if (out.errors++ == 0)
                out.firstError = QString::fromUtf8(e.what());
        }
    }
}

qint64 Percentile(std::vector<qint64>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Every acknowledged insert is in the table and no other row was added.
// Throws std::runtime_error when not.
void Verify(const ConnectionParams& params, const std::set<qint64>& acknowledged, const std::set<qint64>& unsure)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, QStringLiteral("verify"));
    db.setDatabaseName(params.database);
    if (!params.host.isEmpty())
        db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    if (!db.open())
        throw std::runtime_error("verify: cannot open the database: " + db.lastError().text().toStdString());
    std::set<qint64> found;
    long seeds = 0;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("Select AutoNo from Holders")))
            throw std::runtime_error("verify: " + q.lastError().text().toStdString());
        while (q.next()) {
            const qint64 key = q.value(0).toLongLong();
            if (key <= kSeedRows)
                ++seeds;
            else
                found.insert(key);
        }
    }
    long missing = 0, extra = 0, unsureIn = 0;
    for (qint64 key : acknowledged)
        missing += found.count(key) ? 0 : 1;
    for (qint64 key : found) {
        if (acknowledged.count(key))
            continue;
        if (unsure.count(key))
            ++unsureIn;
        else
            ++extra;
    }
    std::printf("verify: %ld seed rows of %d, %zu acknowledged inserts, %ld missing, %ld unexpected, "
                "%ld of %zu failed inserts present anyway\n",
                seeds, kSeedRows, acknowledged.size(), missing, extra, unsureIn, unsure.size());
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("verify"));
    if (seeds != kSeedRows || missing || extra)
        throw std::runtime_error("verify: the table does not hold the rows written");
}

// Throws std::runtime_error when the server does not start, a call fails or
// the table does not hold what was written.
void RunEngine(Engine engine, const PgCluster* cluster, int clients, int seconds)
{
    std::printf("\n== %s: %d clients over TCP, %d s ==\n", qPrintable(EngineName(engine)), clients, seconds);
    std::fflush(stdout);
    gNextKey = kSeedRows + 1;
    BenchDatabase database(engine, cluster);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), EngineName(engine), BuildConnectionText(database.params())});
    QByteArray line;
    while (!line.contains('\n') && server.waitForReadyRead(120000))
        line += server.readAll();
    if (!line.startsWith("READY ")) {
        server.kill();
        server.waitForFinished();
        throw std::runtime_error("the server did not start: " + line.toStdString());
    }
    const QList<QByteArray> words = line.trimmed().split(' ');
    const quint16 port = quint16(words.value(1).toUInt());
    const QString temp = QString::fromUtf8(words.value(2));
    const long startKb = PeakKiB(server.processId());

    std::vector<ClientResult> results(size_t(clients), ClientResult{});
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(RunClient, port, temp, i, seconds, std::ref(ready), std::ref(go),
                             std::ref(results[size_t(i)]));
    // Every client has its session (and has rewritten the shared user's row)
    // before any starts working: a row rewritten under working sessions
    // reads as a deleted account for a moment.
    while (ready.load() < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QElapsedTimer wall;
    wall.start();
    go = true;
    long peakKb = startKb;
    while (wall.elapsed() < qint64(seconds) * 1000 + 500) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peakKb = std::max(peakKb, PeakKiB(server.processId()));
    }
    for (auto& t : threads)
        t.join();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    peakKb = std::max(peakKb, PeakKiB(server.processId()));
    // Acknowledged writes were committed before the answer.
    server.closeWriteChannel();
    if (!server.waitForFinished(30000)) {
        server.kill();
        server.waitForFinished();
    }

    std::vector<qint64> all[KindCount];
    std::set<qint64> acknowledged, unsure;
    long errors = 0;
    QString firstError;
    for (ClientResult& r : results) {
        for (int k = 0; k < KindCount; ++k)
            all[k].insert(all[k].end(), r.micros[k].begin(), r.micros[k].end());
        acknowledged.insert(r.acknowledged.begin(), r.acknowledged.end());
        unsure.insert(r.unsure.begin(), r.unsure.end());
        if (r.errors && firstError.isEmpty())
            firstError = r.firstError;
        errors += r.errors;
    }
    long total = 0;
    std::printf("%-6s %9s %8s %10s %10s %10s\n", "call", "calls", "per s", "p50 ms", "p99 ms", "max ms");
    for (int k = 0; k < KindCount; ++k) {
        std::vector<qint64>& v = all[k];
        total += long(v.size());
        const qint64 p50 = Percentile(v, 0.50), p99 = Percentile(v, 0.99), max = v.empty() ? 0 : v.back();
        std::printf("%-6s %9zu %8.0f %10.1f %10.1f %10.1f\n", kKindNames[k], v.size(), double(v.size()) / elapsed,
                    double(p50) / 1000.0, double(p99) / 1000.0, double(max) / 1000.0);
    }
    // The calls of every kind together, as a user of the mix sees them.
    std::vector<qint64> mixed;
    for (const std::vector<qint64>& v : all)
        mixed.insert(mixed.end(), v.begin(), v.end());
    const qint64 mixedP50 = Percentile(mixed, 0.50), mixedP99 = Percentile(mixed, 0.99);
    std::printf("%-6s %9ld %8.0f %10.1f %10.1f %10.1f   p99/p50 %.1f\n", "all", total, double(total) / elapsed,
                double(mixedP50) / 1000.0, double(mixedP99) / 1000.0, mixed.empty() ? 0.0 : double(mixed.back()) / 1000.0,
                mixedP50 > 0 ? double(mixedP99) / double(mixedP50) : 0.0);
    std::printf("errors %ld%s%s\n", errors, firstError.isEmpty() ? "" : ", first: ", qPrintable(firstError));
    std::printf("server peak memory (VmHWM): %.1f MB (%.1f MB when ready)\n", double(peakKb) / 1024.0,
                double(startKb) / 1024.0);
    std::fflush(stdout);
    Verify(database.params(), acknowledged, unsure);
    if (errors)
        throw std::runtime_error(std::to_string(errors) + " calls failed, first: " + firstError.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--serve") == 0)
        return Serve(argc, argv);
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("PRISMARA_LOAD_SECONDS") ? qEnvironmentVariableIntValue("PRISMARA_LOAD_SECONDS") : 180;
    const int clients = qEnvironmentVariableIsSet("PRISMARA_LOAD_CLIENTS") ? qEnvironmentVariableIntValue("PRISMARA_LOAD_CLIENTS") : 50;
    return ForEachEngine(
        [&](Engine engine, const PgCluster* cluster) { RunEngine(engine, cluster, clients, seconds); });
}
