#include "server/security/LoginThrottle.h"

#include "framework/core/IniSettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <algorithm>

namespace prismara {

namespace {

struct Failures {
    int count = 0;
    qint64 lastMs = 0;  // on the throttle's clock
};

// Names not tried for this long start afresh; the table never grows past
// kMaxNames (guessing many names cannot fill the memory).
constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
constexpr int kMaxNames = 10000;

struct Throttle {
    QMutex mutex;
    LoginDelayLimits limits;
    QHash<QString, Failures> byName;  // names, and addresses under kAddressKey
    QElapsedTimer clock;
    qint64 windowStartMs = 0;  // the process-wide failures of the current second
    int windowFailures = 0;
    Throttle() { clock.start(); }
};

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

int DelayOf(const Throttle& t, const QString& key)
{
    const auto it = t.byName.constFind(key);
    if (it == t.byName.constEnd() || t.clock.elapsed() - it->lastMs > kForgetAfterMs)
        return 0;
    return DelayFor(t.limits, it->count);
}

void CountFailure(Throttle& t, const QString& key)
{
    Failures& f = t.byName[key];
    if (t.clock.elapsed() - f.lastMs > kForgetAfterMs)
        f.count = 0;
    f.count = std::min(f.count + 1, 64);
    f.lastMs = t.clock.elapsed();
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
    int delay = DelayOf(t, Key(userName));
    if (!address.isEmpty())
        delay = std::max(delay, DelayOf(t, AddressKey(address)));
    // Over the process-wide rate: wait out the rest of the second.
    const qint64 now = t.clock.elapsed();
    if (t.limits.failuresPerSecond > 0 && t.limits.firstMs > 0 && now - t.windowStartMs < 1000
        && t.windowFailures >= t.limits.failuresPerSecond)
        delay += int(1000 - (now - t.windowStartMs));
    return delay;
}

void WaitBeforeLoginAttempt(const QString& userName, const QString& address)
{
    const int delay = LoginDelayMs(userName, address);
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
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
    if (now - t.windowStartMs >= 1000) {
        t.windowStartMs = now;
        t.windowFailures = 0;
    }
    ++t.windowFailures;
}

void RecordLoginSuccess(const QString& userName, const QString& address)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.remove(Key(userName));
    if (!address.isEmpty())
        t.byName.remove(AddressKey(address));
}

void ResetLoginThrottle()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.clear();
    t.windowFailures = 0;
}

} // namespace prismara
