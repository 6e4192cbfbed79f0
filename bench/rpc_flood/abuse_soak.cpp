// Fifty working clients beside one user's abuse, on the server program
// itself, on SQLite and then on PostgreSQL: the clients work alone, then
// beside a user without rights calling RepairDB in a loop, beside the
// administrator doing the same, beside a flood of wrong passwords from many
// client addresses, and last beside endless long statements of the user
// without rights (last, as those calls run until the server's statement
// time limit ends them). Prints per phase the working clients' p50/p99/max,
// their p99 against the phase alone (the target: within 2x), the server's
// resident memory peak and any failed call. Exits 1 when a working client's
// call failed or the server could not be set up.
//
//   bench_rpc_abuse [seconds per phase, default 20]
//     PRISMARA_BENCH_SQLITE_ONLY=1     leaves PostgreSQL out
//     PRISMARA_ABUSE_CLIENTS           working clients (50)
//     PRISMARA_ABUSE_LONG_SESSIONS     sessions sending long statements (16)
//     PRISMARA_ABUSE_FLOOD_ADDRESSES   loopback addresses of the login flood (40)
#include "bench/dataset/support/BenchEngine.h"
#include "bench/dataset/support/EngineRuns.h"
#include "bench/rpc_flood/AbuseServer.h"
#include "bench/rpc_flood/Abusers.h"
#include "bench/rpc_flood/WorkingClients.h"
#include "bench/support/ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace prismara;
using namespace prismara::bench;

namespace {

int Setting(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

struct Phase {
    const char* name;
    std::function<std::unique_ptr<Abuse>(const AbuseServer&)> abuse;  // none for the phase alone
};

// The peak of the server's resident memory while it runs.
class MemoryPeak {
public:
    explicit MemoryPeak(qint64 pid)
        : thread_([this, pid] {
              while (!stop_) {
                  peakKiB_ = std::max(peakKiB_.load(), ResidentKiB(pid));
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
          })
    {
    }
    long stop()
    {
        stop_ = true;
        thread_.join();
        return peakKiB_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peakKiB_{0};
    std::thread thread_;
};

double Ms(qint64 micros)
{
    return double(micros) / 1000.0;
}

// Throws std::runtime_error when the server cannot be set up or a working
// client's call failed.
void RunEngine(Engine engine, const PgCluster* cluster, int seconds)
{
    const int clients = Setting("PRISMARA_ABUSE_CLIENTS", 50);
    const int longSessions = Setting("PRISMARA_ABUSE_LONG_SESSIONS", 16);
    const int floodAddresses = Setting("PRISMARA_ABUSE_FLOOD_ADDRESSES", 40);
    std::printf("\n== %s: %d working clients, %d s per phase ==\n", qPrintable(EngineName(engine)), clients, seconds);
    std::fflush(stdout);
    AbuseServer server(engine, cluster);
    WorkingClients working(server, clients, 20);
    const long readyKiB = ResidentKiB(server.pid());
    const Phase phases[] = {
        {"alone", nullptr},
        {"repair loop, no rights", [](const AbuseServer& s) { return RepairLoop(s, s.idle()); }},
        {"repair loop, administrator", [](const AbuseServer& s) { return RepairLoop(s, s.admin()); }},
        {"login flood", [&](const AbuseServer& s) { return LoginFlood(s, floodAddresses); }},
        {"long queries", [&](const AbuseServer& s) { return LongQueries(s, longSessions); }},
    };
    const QString failedLogins = QStringLiteral("SELECT COUNT(*) FROM secLog WHERE OP_Remarks LIKE 'Log in Failed%'");
    std::printf("%-27s %8s %9s %9s %9s %9s %10s %7s\n", "phase", "calls", "p50 ms", "p99 ms", "max ms", "p99/alone",
                "RSS peak MB", "failed");
    qint64 aloneP99 = 0;
    long failures = 0;
    QString firstFailure;
    QStringList notes;
    for (const Phase& phase : phases) {
        const qint64 checksBefore = server.count(failedLogins);
        MemoryPeak memory(server.pid());
        std::unique_ptr<Abuse> abuse = phase.abuse ? phase.abuse(server) : nullptr;
        QElapsedTimer wall;
        wall.start();
        std::thread timer;
        if (abuse) {
            abuse->start();
            // The abuse ends with the phase; calls of it still running go on.
            timer = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                abuse->requestStop();
            });
        }
        const PhaseFigures f = working.runPhase(seconds);
        const qint64 workMs = wall.elapsed();
        if (abuse) {
            timer.join();
            abuse->stop();
        }
        const qint64 abuseMs = wall.elapsed();
        const long peakKiB = memory.stop();
        const qint64 p99 = Percentile(f.micros, 0.99);
        if (!phase.abuse)
            aloneP99 = p99;
        const double ratio = aloneP99 > 0 ? double(p99) / double(aloneP99) : 0.0;
        std::printf("%-27s %8zu %9.1f %9.1f %9.1f %8.1fx%s %10.1f %7ld\n", phase.name, f.micros.size(),
                    Ms(Percentile(f.micros, 0.5)), Ms(p99), Ms(f.micros.empty() ? 0 : f.micros.back()), ratio,
                    phase.abuse && ratio > 2.0 ? "!" : " ", double(peakKiB) / 1024.0, f.errors);
        std::fflush(stdout);
        if (abuse) {
            QString note = QStringLiteral("  %1: %2").arg(QString::fromLatin1(phase.name), abuse->summary());
            const qint64 checks = server.count(failedLogins) - checksBefore;
            if (checks > 0)
                note += QStringLiteral("; %1 wrong passwords checked (%2 a second while it ran)")
                            .arg(checks)
                            .arg(double(checks) * 1000.0 / double(std::max<qint64>(1, abuseMs)), 0, 'f', 1);
            if (workMs > qint64(seconds) * 1000 + 2000)
                note += QStringLiteral("; the clients' last calls ended %1 s late").arg(double(workMs) / 1000.0 - seconds, 0, 'f', 1);
            notes << note;
        }
        failures += f.errors;
        if (firstFailure.isEmpty() && !f.firstError.isEmpty())
            firstFailure = QStringLiteral("%1: %2").arg(QString::fromLatin1(phase.name), f.firstError);
    }
    std::printf("('!' marks a p99 more than 2x the phase alone; resident memory when the clients were in: %.1f MB)\n",
                double(readyKiB) / 1024.0);
    for (const QString& note : notes)
        std::printf("%s\n", qPrintable(note));
    std::fflush(stdout);
    if (failures > 0)
        throw std::runtime_error(std::to_string(failures) + " working calls failed, first: " + firstFailure.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    // Making the PostgreSQL database goes through the server program's
    // creation code, which may show its progress.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(3, atoi(argv[1])) : 20;
    return ForEachEngine([&](Engine engine, const PgCluster* cluster) { RunEngine(engine, cluster, seconds); });
}
