// 100,000 punches from the ZK simulator into one transaction file, through
// the whole read: connect, disable, status, the large-data path, decoding,
// writing and syncing the file, enable, exit, over TCP. The counter
// "s_per_1000" is the time per 1,000 punches. BM_ZkRead5000 reads 5,000
// punches in each record layout (8 bytes with the user table) over TCP and UDP.
#include "bench/support/CheckedRun.h"
#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "framework/core/AppPaths.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace prismara;

namespace {

constexpr int kPunches = 100000;

void BM_ZkReadTcp(benchmark::State& state)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    zksim::ZkSimulator sim;
    QVector<zksim::Punch> punches;
    punches.reserve(kPunches);
    for (int i = 0; i < kPunches; ++i)
        punches.append(zksim::Punch{QString::number(10000 + i % 5000),
                                    terminals::zk::ZkTime{2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0}, 1,
                                    static_cast<quint8>(i % 2)});
    sim.setPunches(punches);
    TClockTransReadClient reader;
    reader.SetWaits(0, 10000, 10000);
    reader.InitReader(rkZkem, {}, {}, {}, {}, {});
    reader.ParseClockSettings(QStringLiteral("IP Address=127.0.0.1\nTCP Port=%1").arg(sim.port()), QStringLiteral("1"), 1, 2);
    for (auto _ : state) {
        QString name = TransFolder() + QStringLiteral("bench.Tmp");
        if (!reader.ReadTerminal(name)) {
            state.SkipWithError(reader.LastError().toStdString().c_str());
            break;
        }
        state.PauseTiming();
        if (terminals::CountFileLines(name) != kPunches)
            state.SkipWithError("wrong line count");
        QFile::remove(name);
        state.ResumeTiming();
    }
    state.counters["punches"] = benchmark::Counter(kPunches, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_1000"] =
        benchmark::Counter(kPunches / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    SetAppFolderForTesting(QString());
}

void BM_ZkRead5000(benchmark::State& state)
{
    constexpr int kRecords = 5000;
    const int recordSize = static_cast<int>(state.range(0));
    const bool udp = state.range(1) != 0;
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    zksim::ZkSimulator sim;
    sim.setRecordSize(recordSize);
    if (udp)
        sim.closeTcp(); // the reader falls back to UDP
    QVector<zksim::Punch> punches;
    for (int i = 0; i < kRecords; ++i)
        punches.append(zksim::Punch{QString::number(10000 + i % 500), terminals::zk::ZkTime{2024, 3, 1 + i % 28, i % 24, i % 60, 0}, 1,
                                    static_cast<quint8>(i % 2)});
    sim.setPunches(punches);
    TClockTransReadClient reader;
    reader.SetWaits(0, 10000, 10000);
    reader.InitReader(rkZkem, {}, {}, {}, {}, {});
    reader.ParseClockSettings(QStringLiteral("IP Address=127.0.0.1\nTCP Port=%1").arg(sim.port()), QStringLiteral("1"), 1, 2);
    for (auto _ : state) {
        QString name = TransFolder() + QStringLiteral("bench.Tmp");
        if (!reader.ReadTerminal(name)) {
            state.SkipWithError(reader.LastError().toStdString().c_str());
            break;
        }
        state.PauseTiming();
        if (terminals::CountFileLines(name) != kRecords)
            state.SkipWithError("wrong line count");
        QFile::remove(name);
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1-byte records, %2").arg(recordSize).arg(udp ? "UDP" : "TCP").toStdString());
    SetAppFolderForTesting(QString());
}

} // namespace

BENCHMARK(BM_ZkReadTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ZkRead5000)->ArgsProduct({{8, 16, 40, 49}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int failed = prismara::bench::RunCheckedBenchmarks();
    benchmark::Shutdown();
    return failed;
}
