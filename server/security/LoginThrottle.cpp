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
    QHash<QString, Failures> byName;
    QElapsedTimer clock;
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
    return limits;
}

LoginDelayLimits CurrentLoginDelayLimits()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    return t.limits;
}

int LoginDelayMs(const QString& userName)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    const auto it = t.byName.constFind(Key(userName));
    if (it == t.byName.constEnd() || t.clock.elapsed() - it->lastMs > kForgetAfterMs)
        return 0;
    return DelayFor(t.limits, it->count);
}

void WaitBeforeLoginAttempt(const QString& userName)
{
    const int delay = LoginDelayMs(userName);
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
}

void RecordLoginFailure(const QString& userName)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    if (t.byName.size() >= kMaxNames / 2)
        Prune(t);
    Failures& f = t.byName[Key(userName)];
    if (t.clock.elapsed() - f.lastMs > kForgetAfterMs)
        f.count = 0;
    f.count = std::min(f.count + 1, 64);
    f.lastMs = t.clock.elapsed();
}

void RecordLoginSuccess(const QString& userName)
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.remove(Key(userName));
}

void ResetLoginThrottle()
{
    Throttle& t = State();
    QMutexLocker lock(&t.mutex);
    t.byName.clear();
}

} // namespace prismara
