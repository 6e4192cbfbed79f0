// 100,000 punches from the ZK simulator into one transaction file, through
// the whole read: connect, disable, status, the large-data path, decoding,
// writing and syncing the file, enable, exit, over TCP, the simulator in a
// process of its own (this program with --serve-terminal). The counter
// "s_per_1000" is the time per 1,000 punches. BM_ZkFloorTcp is the floor for
// the same read: the same bytes in the same request and answer chunks
// (recorded once from a real read) between plain C sockets, the recorded
// terminal in a process of its own (--serve-recorded), and the same lines
// written and synced; the read's time over the floor's is printed at the
// end. BM_ZkRead5000 reads 5,000 punches in each record layout (8 bytes with
// the user table) over TCP and UDP from a simulator in this process.
#include "bench/support/CheckedRun.h"
#include "bench/terminals/TerminalFloor.h"
#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "framework/core/AppPaths.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace prismara;

namespace {

constexpr int kPunches = 100000;

QVector<zksim::Punch> HundredThousandPunches()
{
    QVector<zksim::Punch> punches;
    punches.reserve(kPunches);
    for (int i = 0; i < kPunches; ++i)
        punches.append(zksim::Punch{QString::number(10000 + i % 5000),
                                    terminals::zk::ZkTime{2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0}, 1,
                                    static_cast<quint8>(i % 2)});
    return punches;
}

// --serve-terminal: the simulator with the 100,000 punches, until stdin closes.
int ServeTerminal()
{
    zksim::ZkSimulator sim;
    sim.setPunches(HundredThousandPunches());
    std::printf("%u\n", unsigned(sim.port()));
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

// This program in another mode, answering on the port it prints; ended by
// closing its stdin.
class Child {
public:
    explicit Child(const QStringList& args)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), args);
        if (!process_.waitForReadyRead(60000))
            throw std::runtime_error("the child process did not start");
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        port_ = quint16(process_.readLine().trimmed().toUInt());
        if (port_ == 0)
            throw std::runtime_error("the child process gave no port");
    }
    ~Child()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

TClockTransReadClient& ReaderFor(TClockTransReadClient& reader, quint16 port)
{
    reader.SetWaits(0, 10000, 10000);
    reader.InitReader(rkZkem, {}, {}, {}, {}, {});
    reader.ParseClockSettings(QStringLiteral("IP Address=127.0.0.1\nTCP Port=%1").arg(port), QStringLiteral("1"), 1, 2);
    return reader;
}

// Reads the terminal once per iteration into a transaction file, checks its
// line count untimed, and stops the bench at the first failed read.
void TimeReads(benchmark::State& state, TClockTransReadClient& reader, int expectedLines)
{
    for (auto _ : state) {
        QString name = TransFolder() + QStringLiteral("bench.Tmp");
        if (!reader.ReadTerminal(name)) {
            state.SkipWithError(reader.LastError().toStdString().c_str());
            break;
        }
        state.PauseTiming();
        if (terminals::CountFileLines(name) != expectedLines)
            state.SkipWithError("wrong line count");
        QFile::remove(name);
        state.ResumeTiming();
    }
}

void BM_ZkReadTcp(benchmark::State& state)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    try {
        Child terminal({QStringLiteral("--serve-terminal")});
        TClockTransReadClient reader;
        ReaderFor(reader, terminal.port());
        TimeReads(state, reader, kPunches);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["punches"] = benchmark::Counter(kPunches, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_1000"] =
        benchmark::Counter(kPunches / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    SetAppFolderForTesting(QString());
}

void BM_ZkFloorTcp(benchmark::State& state)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    try {
        // One real read through the relay gives the chunks and the lines.
        std::vector<bench::Exchange> exchanges;
        QByteArray lines;
        QString name = TransFolder() + QStringLiteral("recorded.Tmp");
        {
            Child terminal({QStringLiteral("--serve-terminal")});
            exchanges = bench::RecordExchanges(terminal.port(), [&](std::uint16_t relayPort) {
                TClockTransReadClient reader;
                if (!ReaderFor(reader, relayPort).ReadTerminal(name))
                    throw std::runtime_error(reader.LastError().toStdString());
            });
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("the recorded read wrote no file");
            lines = file.readAll();
        }
        if (terminals::CountFileLines(name) != kPunches)
            return state.SkipWithError("the recorded read has the wrong line count");
        const QString recording = dir.filePath(QStringLiteral("exchanges.bin"));
        if (!bench::SaveExchanges(exchanges, recording))
            return state.SkipWithError("cannot save the recording");
        Child recorded({QStringLiteral("--serve-recorded"), recording});
        const QString out = dir.filePath(QStringLiteral("floor.Tmp"));
        for (auto _ : state) {
            bench::ReadLikeTheFloor(recorded.port(), exchanges, lines, out);
            state.PauseTiming();
            if (terminals::CountFileLines(out) != kPunches)
                state.SkipWithError("wrong line count");
            QFile::remove(out);
            state.ResumeTiming();
        }
        qint64 bytes = 0;
        for (const bench::Exchange& e : exchanges)
            bytes += e.request.size() + e.answer.size();
        state.counters["exchanges"] = double(exchanges.size());
        state.counters["MB_moved"] = double(bytes) / 1e6;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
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
    TimeReads(state, reader, kRecords);
    state.SetLabel(QStringLiteral("%1-byte records, %2").arg(recordSize).arg(udp ? "UDP" : "TCP").toStdString());
    SetAppFolderForTesting(QString());
}

} // namespace

BENCHMARK(BM_ZkReadTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ZkFloorTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ZkRead5000)->ArgsProduct({{8, 16, 40, 49}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--serve-terminal") == 0)
        return ServeTerminal();
    if (argc >= 3 && qstrcmp(argv[1], "--serve-recorded") == 0)
        return bench::ServeRecordedTerminal(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    bench::FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string read = "BM_ZkReadTcp/iterations:5/real_time", floor = "BM_ZkFloorTcp/iterations:5/real_time";
    if (const double ratio = reporter.ratio(read, floor); ratio > 0)
        std::printf("100,000 punches: the read %.0f ms = %.2f x the floor (%.0f ms); goal <= 1.5\n",
                    reporter.seconds().at(read) * 1e3, ratio, reporter.seconds().at(floor) * 1e3);
    return ran == 0 ? 1 : bench::ReportFailures(reporter.failures());
}
