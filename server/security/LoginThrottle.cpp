#include "server/security/LoginThrottle.h"

#include "framework/core/IniSettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <deque>
#include <set>

namespace prismara {

namespace {

struct Failures {
    int count = 0;
    qint64 lastMs = 0;    // on the throttle's clock
    qint64 bookedMs = 0;  // the next attempt runs no earlier than this
};

// Names not tried for this long start afresh; the table never grows past
// kMaxNames (guessing many names cannot fill the memory).
constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
constexpr int kMaxNames = 10000;
// The process-wide cap can add at most this much to an attempt's wait.
constexpr qint64 kCapWaitMs = 1000;
// An attempt that ended without an outcome (its check failed to run) stops
// holding its place in the cap after this long at the latest.
constexpr qint64 kAttemptForgetMs = 5000;

struct Throttle {
    QMutex mutex;
    LoginDelayLimits limits;
    QHash<QString, Failures> byName;  // names, and addresses under kAddressKey
    QElapsedTimer clock;
    // The process-wide cap: failures of the last second and attempts in
    // progress (their start times) together stay below failuresPerSecond.
    // A success gives its place back at once, so a rush of right passwords
    // passes about at once, while a crowd of parallel guesses, even the
    // first one, gets no more checks a second than the cap.
    std::deque<qint64> recentFailures;
    std::multiset<qint64> inProgress;
    QWaitCondition capFreed;
    Throttle() { clock.start(); }
};

// The attempt of this thread holds a place in the cap (since this time):
// its failure turns it into a failure of the last second, its success gives
// it back.
thread_local bool tHoldsCapPlace = false;
thread_local qint64 tCapPlace = 0;

Throttle& State()
{
    static Throttle throttle;
    return throttle;
}

QString Key(const QString& userName)
{
    // A name of any length costs the table at most this much.
    return userName.left(256).toLower();
}

int DelayFor(const LoginDelayLimits& limits, int failures)
{
    if (failures <= 0 || limits.firstMs <= 0)
        return 0;
    qint64 delay = limits.firstMs;
    for (int i = 1; i < failures && delay < limits.maxMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, limits.maxMs));
}

// Addresses share the table, apart from names by a prefix no name can have
// (names are looked up lower-cased, the prefix holds a capital).
QString AddressKey(const QString& address)
{
    return QStringLiteral("\x01Address:") + address.left(64);
}

const Failures* Live(const Throttle& t, const QString& key)
{
    const auto it = t.byName.constFind(key);
    if (it == t.byName.constEnd() || t.clock.elapsed() - it->lastMs > kForgetAfterMs)
        return nullptr;
    return &*it;
}

// The wait of an attempt for this key now: its doubled delay, or longer
// when attempts running in parallel booked the time before it.
qint64 WaitOf(const Throttle& t, const QString& key, qint64 now)
{
    const Failures* f = Live(t, key);
    if (!f)
        return 0;
    return std::max<qint64>(DelayFor(t.limits, f->count), f->bookedMs - now);
}

bool CapOn(const LoginDelayLimits& limits)
{
    return limits.failuresPerSecond > 0 && limits.firstMs > 0;
}

void PruneCap(Throttle& t, qint64 now)
{
    while (!t.recentFailures.empty() && now - t.recentFailures.front() >= 1000)
        t.recentFailures.pop_front();
    while (!t.inProgress.empty() && now - *t.inProgress.begin() >= kAttemptForgetMs)
        t.inProgress.erase(t.inProgress.begin());
}

bool CapFull(const Throttle& t)
{
    return CapOn(t.limits)
           && qsizetype(t.recentFailures.size() + t.inProgress.size()) >= t.limits.failuresPerSecond;
}

// How long the cap makes an attempt wait now, at most: until the earliest
// failure of the last second ages out (an attempt in progress may end
// sooner).
qint64 CapWait(Throttle& t, qint64 now)
{
    PruneCap(t, now);
    if (!CapFull(t))
        return 0;
    return t.recentFailures.empty() ? kCapWaitMs : std::min(kCapWaitMs, t.recentFailures.front() + 1000 - now);
}

void ReleaseCapPlace(Throttle& t)
{
    if (tHoldsCapPlace) {
        const auto it = t.inProgress.find(tCapPlace);
        if (it != t.inProgress.end())
            t.inProgress.erase(it);
        t.capFreed.wakeAll();
    }
    tHoldsCapPlace = false;
}

// Waits (the mutex held) for a place in the cap for up to kCapWaitMs;
// false when none came.
bool TakeCapPlace(Throttle& t, QMutex& mutex)
{
    if (!CapOn(t.limits))
        return true;
    const qint64 deadline = t.clock.elapsed() + kCapWaitMs;
    for (;;) {
        const qint64 now = t.clock.elapsed();
        PruneCap(t, now);
        if (!CapFull(t)) {
            t.inProgress.insert(now);
            tHoldsCapPlace = true;
            tCapPlace = now;
            return true;
        }
        if (now >= deadline)
            return false;
        qint64 next = deadline;
        if (!t.recentFailures.empty())
            next = std::min(next, t.recentFailures.front() + 1000);
        if (!t.inProgress.empty())
            next = std::min(next, *t.inProgress.begin() + kAttemptForgetMs);
        t.capFreed.wait(&mutex, static_cast<unsigned long>(std::max<qint64>(1, next - now)));
    }
}

void CountFailure(Throttle& t, const QString& key)
{
    Failures& f = t.byName[key];
    const qint64 now = t.clock.elapsed();
    if (now - f.lastMs > kForgetAfterMs)
        f = Failures{};
    f.count = std::min(f.count + 1, 64);
    f.lastMs = now;
}

void Prune(Throttle& t)
{
    const qint64 now = t.clock.elapsed();
    for (auto it = t.byName.begin(); it != t.byName.end();) {
        if (now - it->lastMs > kForgetAfterMs)
            it = t.byName.erase(it);
        else
            ++it;
    }
    if (t.byName.size() >= kMaxNames)
        t.byName.clear();
}

// The wait of the name and the address (the cap's comes after it).
qint64 AttemptWait(const Throttle& t, const QString& userName, const QString& address, qint64 now)
{
    qint64 wait = WaitOf(t, Key(userName), now);
    if (!address.isEmpty())
        wait = std::max(wait, WaitOf(t, AddressKey(address), now));
    return wait;
}

} // namespace

void SetLoginDelayLimits(const LoginDelayLimits& limits)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.limits = limits;
}

LoginDelayLimits ReadLoginDelayLimits()
{
    const LoginDelayLimits def;
    const QString section = QStringLiteral("Security");
    LoginDelayLimits limits;
    limits.firstMs = std::max(0, ReadIniSetting(section, QStringLiteral("LoginDelayFirstMs"), def.firstMs).toInt());
    limits.maxMs = std::max(limits.firstMs, ReadIniSetting(section, QStringLiteral("LoginDelayMaxMs"), def.maxMs).toInt());
    limits.failuresPerSecond =
        std::max(0, ReadIniSetting(section, QStringLiteral("LoginFailuresPerSecond"), def.failuresPerSecond).toInt());
    return limits;
}

LoginDelayLimits CurrentLoginDelayLimits()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    return t.limits;
}

int LoginDelayMs(const QString& userName, const QString& address)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    const qint64 now = t.clock.elapsed();
    const qint64 wait = AttemptWait(t, userName, address, now);
    return int(std::max(wait, CapWait(t, now)));
}

int LoginWaitBoundMs()
{
    const LoginDelayLimits limits = CurrentLoginDelayLimits();
    return limits.firstMs > 0 ? limits.maxMs + int(CapOn(limits) ? kCapWaitMs : 0) : 0;
}

bool WaitBeforeLoginAttempt(const QString& userName, const QString& address)
{
    Throttle& t = State();
    qint64 wait = 0;
    {
        QMutexLocker lock(&t.mutex);
        // A place this thread's last attempt left without an outcome.
        ReleaseCapPlace(t);
        const qint64 now = t.clock.elapsed();
        wait = AttemptWait(t, userName, address, now);
        // Parallel attempts queue behind each other; one that would wait
        // past the stated bound is refused at once, so that no attempt
        // waits longer and no thread sleeps for a crowd.
        if (wait > t.limits.maxMs)
            return false;
        const qint64 at = now + wait;
        for (const QString& key : {Key(userName), address.isEmpty() ? QString() : AddressKey(address)}) {
            if (key.isEmpty())
                continue;
            const auto it = t.byName.find(key);
            if (it != t.byName.end() && it->count > 0)
                it->bookedMs = at + DelayFor(t.limits, it->count);
        }
    }
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    QMutexLocker lock(&t.mutex);
    return TakeCapPlace(t, t.mutex);
}

void RecordLoginFailure(const QString& userName, const QString& address)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    if (t.byName.size() >= kMaxNames / 2)
        Prune(t);
    CountFailure(t, Key(userName));
    if (!address.isEmpty())
        CountFailure(t, AddressKey(address));
    const qint64 now = t.clock.elapsed();
    if (tHoldsCapPlace) {
        const auto it = t.inProgress.find(tCapPlace);
        if (it != t.inProgress.end())
            t.inProgress.erase(it);
    }
    tHoldsCapPlace = false;
    if (t.recentFailures.size() < 100000)
        t.recentFailures.push_back(now);
}

void RecordLoginSuccess(const QString& userName, const QString& address)
{
    Q_UNUSED(address);
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    // Only the name starts afresh: the address keeps what others tried from it.
    t.byName.remove(Key(userName));
    ReleaseCapPlace(t);
}

void ResetLoginThrottle()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.clear();
    t.inProgress.clear();
    t.recentFailures.clear();
    t.capFreed.wakeAll();
}

} // namespace prismara
