/*
 * Keeps count of the open sessions per user and refuses one that would pass the bound. The tally
 * per user and the record of whom each session was counted for change together under one mutex, so
 * a session that logs in again moves its count instead of adding one. A cleanup hung on the
 * session gives the count back when it ends.
 */
#include "server/core/UserSessions.h"

#include "platform/rpc/Session.h"

#include <QHash>
#include <QMutex>

namespace prismara {

namespace {

struct Counts {
    QMutex mutex;
    int max = 0;
    QHash<int, int> byUser;
    QHash<const rpc::Session*, int> userOf;  // sessions counted, until they end
};

Counts& State()
{
    static Counts counts;
    return counts;
}

// The caller must hold the mutex. A tally that reaches zero is erased, so the hash holds only
// users with open sessions.
void Release(Counts& c, int userId)
{
    auto it = c.byUser.find(userId);
    if (it != c.byUser.end() && --*it <= 0)
        c.byUser.erase(it);
}

} // namespace

void SetMaxSessionsPerUser(int max)
{
    Counts& c = State();
    const QMutexLocker lock(&c.mutex);
    c.max = max;
}

int MaxSessionsPerUser()
{
    Counts& c = State();
    const QMutexLocker lock(&c.mutex);
    return c.max;
}

bool CountUserSession(rpc::Session& session, int userId)
{
    Counts& c = State();
    bool first = false;
    {
        const QMutexLocker lock(&c.mutex);
        const auto counted = c.userOf.constFind(&session);
        if (counted != c.userOf.constEnd() && *counted == userId)
            return true;
        // Checked before the old count is released, so a refused change of user leaves the session
        // counted as before. With max 2, a user already holding 2 is refused a third.
        if (c.max > 0 && c.byUser.value(userId) >= c.max)
            return false;
        // The iterator is read here and in Release, before the insert below overwrites the entry
        // and may rehash the table.
        first = counted == c.userOf.constEnd();
        if (!first)
            Release(c, *counted);
        c.userOf.insert(&session, userId);
        ++c.byUser[userId];
    }
    // One cleanup per session is enough: it looks up the user when it runs, so it releases whoever
    // the session was counted for last.
    if (first) {
        const rpc::Session* key = &session;
        session.addCleanup([key] {
            Counts& c = State();
            const QMutexLocker lock(&c.mutex);
            const auto it = c.userOf.find(key);
            if (it == c.userOf.end())
                return;
            Release(c, *it);
            c.userOf.erase(it);
        });
    }
    return true;
}

int UserSessionCount(int userId)
{
    Counts& c = State();
    const QMutexLocker lock(&c.mutex);
    return c.byUser.value(userId);
}

} // namespace prismara
