// Soak of the attendance monitor's core: a ZK simulator on loopback gets a
// new punch every second (each with its own badge, so none is a repeat),
// the poller reads it every few seconds with log clearing on, and every
// punch must reach the monitor's list. Prints punches made and listed and
// the resident memory at the start and the end.
//
//   attendance_monitor_soak [seconds=600] [cycle-seconds=5]

#include "bench/support/ProcessMemory.h"
#include "client/attendance/ClockSettings.h"
#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "client/attendance/monitor/AttendancePoller.h"
#include "client/attendance/monitor/MonitorList.h"
#include "client/session/GeneralSettings.h"
#include "framework/core/AppPaths.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace prismara;
namespace zk = prismara::terminals::zk;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The seconds are multiplied by 1000 as an int further down, so 2147483 is the largest value
    // that fits.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int cycleSeconds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    EnsureTerminalFolders();
    GeneralSetup.ClockReset = true;
    GeneralSetup.KeepTransFile = false;

    zksim::ZkSimulator sim;
    TClockRec clock;
    clock.ReaderKind = rkZkem;
    clock.ClockId = 1;
    clock.ConnectionType = 2;
    clock.TerminalIds = QStringLiteral("1");
    clock.Settings = QStringLiteral("IP Address=127.0.0.1\r\nTCP Port=%1").arg(sim.port());

    TAttendancePoller poller;
    poller.Reader().SetWaits(0, 3000, 5000);
    TMonitorList list;
    int made = 0, cycles = 0, failures = 0;
    const long startKb = prismara::bench::ResidentKiB();
    long peakKb = startKb;
    TProcessOptions options;
    options.badgeDigits = 8;

    // With app as the context object, Qt runs this and the other handlers in the main thread, even
    // if the poller emits from another one. The list and the counters therefore need no lock, but
    // the handlers run only while the event loop does.
    QObject::connect(&poller, &TAttendancePoller::fileReady, &app,
                     [&](qint16, bool, const QString& file, const QString&) {
                         list.ProcessTransFile(file, options, {}, false);
                         QFile::remove(file);
                     });
    QObject::connect(&poller, &TAttendancePoller::terminalFailed, &app, [&](qint16, const QString&) { ++failures; });
    QObject::connect(&poller, &TAttendancePoller::cycleFinished, &app, [&] { ++cycles; });

    QTimer punch;
    // The counter doubles as the badge, so the first punch has badge 1 and a last field of 1, the
    // second has badge 2 and 0.
    QObject::connect(&punch, &QTimer::timeout, &app, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        const QTime t = now.time();
        const QDate d = now.date();
        ++made;
        sim.addPunch(zksim::Punch{QString::number(made),
                                  zk::ZkTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}, 1,
                                  quint8(made % 2)});
        // The peak is sampled once per punch, so memory used between two punches or after the last
        // one does not show in it.
        peakKb = qMax(peakKb, prismara::bench::ResidentKiB());
    });
    punch.start(1000);
    QTimer cycle;
    QObject::connect(&cycle, &QTimer::timeout, &app, [&] {
        // A tick that finds the poller busy is dropped, not queued; the punches it would have read
        // are left to a later cycle.
        if (!poller.IsBusy())
            poller.RunPollCycle({clock}, {});
    });
    cycle.start(cycleSeconds * 1000);
    QTimer::singleShot(seconds * 1000, &app, [&] {
        // Both timers stop first, so that made is final before the last cycle starts and no other
        // cycle gets in between.
        punch.stop();
        cycle.stop();
        // A last cycle collects what the final seconds made.
        poller.WaitForIdle(30000);
        poller.RunPollCycle({clock}, {});
        // Returning to the event loop here lets handlers queued during the blocking wait run
        // before the next wait.
        QTimer::singleShot(0, &app, [&] {
            poller.WaitForIdle(30000);
            // The last cycle's files may still be waiting as queued signals; the loop runs 200 ms
            // more to list them before it quits.
            QTimer::singleShot(200, &app, [&] { app.quit(); });
        });
    });
    app.exec();

    const long endKb = prismara::bench::ResidentKiB();
    std::printf("seconds %d, cycles %d, failed reads %d\n", seconds, cycles, failures);
    std::printf("punches made %d, listed %d, lost %d\n", made, list.Count(), made - list.Count());
    std::printf("resident memory: start %ld kB, peak %ld kB, end %ld kB\n", startKb, peakKb, endKb);
    SetAppFolderForTesting(QString());
    // The counts must be equal, not merely high enough: 600 made and 601 listed prints lost -1 and
    // fails too.
    if (made != list.Count() || failures > 0) {
        std::fprintf(stderr, "FAILED %d punches lost, %d reads failed\n", made - list.Count(), failures);
        return 1;
    }
    return 0;
}
