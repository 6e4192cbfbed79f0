#include "server/security/LoginThrottle.h"

#include "framework/core/IniSettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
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

struct Throttle {
    QMutex mutex;
    LoginDelayLimits limits;
    QHash<QString, Failures> byName;  // names, and addresses under kAddressKey
    QElapsedTimer clock;
    // The process-wide cap: the times of the last failuresPerSecond
    // failures and, while failures come in fast, attempts in progress;
    // another may run only a second after the earliest of them.
    std::multiset<qint64> capTokens;
    // Failures of the last second: at half the cap or more, attempts in
    // progress count towards it too (a crowd of parallel guesses cannot
    // pass it), while a rush of logins without failures passes freely.
    std::deque<qint64> recentFailures;
    Throttle() { clock.start(); }
};

// The attempt of this thread holds a token of the cap (at this time): its
// failure keeps it, its success gives it back.
thread_local bool tHoldsCapToken = false;
thread_local qint64 tCapToken = 0;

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

bool UnderAttack(Throttle& t, qint64 now)
{
    while (!t.recentFailures.empty() && now - t.recentFailures.front() >= 1000)
        t.recentFailures.pop_front();
    return qsizetype(t.recentFailures.size()) >= std::max(1, t.limits.failuresPerSecond / 2);
}

// How long an attempt that could run at `at` waits for the cap.
qint64 CapWait(const Throttle& t, qint64 at)
{
    if (!CapOn(t.limits) || qsizetype(t.capTokens.size()) < t.limits.failuresPerSecond)
        return 0;
    return std::max<qint64>(0, *t.capTokens.begin() + 1000 - at);
}

qint64 TakeCapToken(Throttle& t, qint64 at)
{
    if (!CapOn(t.limits))
        return at;
    while (!t.capTokens.empty() && qsizetype(t.capTokens.size()) >= t.limits.failuresPerSecond) {
        at = std::max(at, *t.capTokens.begin() + 1000);
        t.capTokens.erase(t.capTokens.begin());
    }
    t.capTokens.insert(at);
    return at;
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

qint64 AttemptWait(const Throttle& t, const QString& userName, const QString& address, qint64 now,
                   qint64* capPart = nullptr)
{
    qint64 wait = WaitOf(t, Key(userName), now);
    if (!address.isEmpty())
        wait = std::max(wait, WaitOf(t, AddressKey(address), now));
    const qint64 cap = CapWait(t, now + wait);
    if (capPart)
        *capPart = cap;
    return wait + cap;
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
    return int(AttemptWait(t, userName, address, t.clock.elapsed()));
}

int LoginWaitBoundMs()
{
    const LoginDelayLimits limits = CurrentLoginDelayLimits();
    return limits.firstMs > 0 ? limits.maxMs + int(CapOn(limits) ? kCapWaitMs : 0) : 0;
}

bool WaitBeforeLoginAttempt(const QString& userName, const QString& address)
{
    qint64 wait = 0;
    {
        Throttle& t = State();
        QMutexLocker lock(&t.mutex);
        tHoldsCapToken = false;
        const qint64 now = t.clock.elapsed();
        qint64 capPart = 0;
        wait = AttemptWait(t, userName, address, now, &capPart);
        // Parallel attempts queue behind each other; one that would wait
        // past the stated bound is refused at once, so that no attempt
        // waits longer and no thread sleeps for a crowd.
        if (wait - capPart > t.limits.maxMs || capPart > kCapWaitMs)
            return false;
        const qint64 at = now + wait;
        for (const QString& key : {Key(userName), address.isEmpty() ? QString() : AddressKey(address)}) {
            if (key.isEmpty())
                continue;
            const auto it = t.byName.find(key);
            if (it != t.byName.end() && it->count > 0)
                it->bookedMs = at + DelayFor(t.limits, it->count);
        }
        tHoldsCapToken = CapOn(t.limits) && UnderAttack(t, now);
        if (tHoldsCapToken)
            tCapToken = TakeCapToken(t, at);
    }
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    return true;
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
    if (!tHoldsCapToken)
        TakeCapToken(t, now);
    tHoldsCapToken = false;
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
    if (tHoldsCapToken) {
        const auto it = t.capTokens.find(tCapToken);
        if (it != t.capTokens.end())
            t.capTokens.erase(it);
    }
    tHoldsCapToken = false;
}

void ResetLoginThrottle()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.clear();
    t.capTokens.clear();
    t.recentFailures.clear();
}

} // namespace prismara
