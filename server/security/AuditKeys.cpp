#include "server/security/AuditKeys.h"

#include "framework/core/IntDates.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/security/BoundSql.h"
#include "server/security/SecLog.h"

#include <QHash>
#include <QMutex>
#include <algorithm>

namespace prismara {

namespace {

// Hundredths since midnight, and back; hours past 23 go on counting.
qint64 HundredthsOf(int logTime)
{
    const qint64 t = logTime;
    return t / 1000000 * 360000 + t / 10000 % 100 * 6000 + t / 100 % 100 * 100 + t % 100;
}

int LogTimeOfHundredths(qint64 h)
{
    return int(h / 360000 * 1000000 + h / 6000 % 60 * 10000 + h / 100 % 60 * 100 + h % 100);
}

struct Sequences {
    QMutex mutex;
    // (user, date) -> the last hundredth handed out.
    QHash<QPair<int, int>, qint64> last;
};

Sequences& State()
{
    static Sequences s;
    return s;
}

} // namespace

int AddHundredths(int logTime, int hundredths)
{
    return LogTimeOfHundredths(HundredthsOf(logTime) + hundredths);
}

AuditKey NextAuditKeys(Tx11AdoConnection& conn, int userId, const QDateTime& when, int count)
{
    const int date = DateToYMD(when.date());
    const QPair<int, int> key{userId, date};
    Sequences& s = State();
    bool known = false;
    {
        const QMutexLocker lock(&s.mutex);
        known = s.last.contains(key);
    }
    qint64 stored = -1;
    if (!known) {
        // Read outside the lock: a slow database holds up only this writer.
        // Committed rows are what counts: read as the server, even when the
        // rows go in through a client login's transaction.
        const Tx11AdoConnection::OwnConnection own(conn);
        const QVariant max = BoundValue(conn, QStringLiteral("SELECT MAX(Log_time) FROM secLog WHERE Log_date = ? AND User_id = ?"),
                                        {date, userId});
        if (!max.isNull())
            stored = HundredthsOf(max.toInt());
    }
    const QMutexLocker lock(&s.mutex);
    // A day's sequences are of no use the day after: keep the table small.
    if (s.last.size() > 4096) {
        for (auto it = s.last.begin(); it != s.last.end();)
            it = it.key().second < date ? s.last.erase(it) : std::next(it);
    }
    auto it = s.last.find(key);
    if (it == s.last.end())
        it = s.last.insert(key, stored);
    else if (!known)
        *it = std::max(*it, stored);
    const qint64 first = std::max(HundredthsOf(LogTimeOf(when.time())), *it + 1);
    *it = first + std::max(count, 1) - 1;
    return {date, LogTimeOfHundredths(first)};
}

void ResetAuditKeys()
{
    Sequences& s = State();
    const QMutexLocker lock(&s.mutex);
    s.last.clear();
}

} // namespace prismara
