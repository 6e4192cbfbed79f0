#include "server/app/SessionLimits.h"

#include "framework/core/IniSettings.h"

#include <QThread>
#include <algorithm>
#include <sys/resource.h>

namespace prismara {

namespace {

// Handles the process keeps for itself: the listeners, the log files, the
// backup and temporary files.
constexpr int kOwnHandles = 64;
// A worker thread's database connection: a socket (PostgreSQL), or the
// database file with its journal files (SQLite), and a stream file.
constexpr int kHandlesPerWorker = 4;

int RaiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(65536) : limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? 65536 : int(std::min<rlim_t>(limit.rlim_cur, 1 << 24));
}

} // namespace

SessionLimits BoundByFileHandles(SessionLimits wanted, int fileHandles, int maxWorkerThreads)
{
    const int spare = std::max(16, fileHandles - kOwnHandles - kHandlesPerWorker * maxWorkerThreads);
    wanted.fileHandles = fileHandles;
    wanted.maxAnonymous = std::clamp(wanted.maxAnonymous, 1, std::max(1, spare / 2));
    wanted.maxAnonymousPerAddress = std::clamp(wanted.maxAnonymousPerAddress, 1, wanted.maxAnonymous);
    if (wanted.maxPerUser <= 0 || wanted.maxPerUser > spare / 4)
        wanted.maxPerUser = std::max(1, spare / 4);
    return wanted;
}

SessionLimits ReadSessionLimits()
{
    const SessionLimits def;
    const QString section = QStringLiteral("Limits");
    SessionLimits wanted;
    wanted.workerThreads =
        std::clamp(ReadIniSetting(section, QStringLiteral("WorkerThreads"), def.workerThreads).toInt(), 1, 1024);
    const int perUser = ReadIniSetting(section, QStringLiteral("WorkerThreadsPerUser"), 0).toInt();
    wanted.workerThreadsPerUser =
        perUser > 0 ? std::min(perUser, wanted.workerThreads) : std::max(1, wanted.workerThreads / 2);
    const int gate = ReadIniSetting(section, QStringLiteral("LoginWorkerThreads"), 0).toInt();
    // Gate threads mostly wait (a login in its throttle), so they are not
    // bound to the cores; password checks have a bound of their own.
    wanted.loginWorkerThreads = gate > 0 ? std::min(gate, 1024) : std::max(16, 2 * QThread::idealThreadCount());
    wanted.maxAnonymous = ReadIniSetting(section, QStringLiteral("MaxAnonymousSessions"), def.maxAnonymous).toInt();
    wanted.maxAnonymousPerAddress =
        ReadIniSetting(section, QStringLiteral("MaxAnonymousSessionsPerAddress"), def.maxAnonymousPerAddress).toInt();
    wanted.maxPerUser = ReadIniSetting(section, QStringLiteral("MaxSessionsPerUser"), def.maxPerUser).toInt();
    return BoundByFileHandles(wanted, RaiseFileLimit(), wanted.workerThreads + wanted.loginWorkerThreads);
}

} // namespace prismara
