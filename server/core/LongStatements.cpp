/*
 * Rations each user's long-running client statements through one process-wide list of running
 * turns, guarded by a mutex. The outermost LongStatementTurn on a thread waits for room and adds
 * an entry, and Armed hands that entry a callback that can end the statement. CheckLongStatements
 * marks old entries long, or stops them when their user has no room left. When a long turn ends,
 * its destructor wakes the waiters.
 */
#include "server/core/LongStatements.h"

#include "framework/core/IniSettings.h"
#include "platform/sql/SqlError.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace prismara {

struct LongStatementTurn::Entry {
    int userId = 0;
    std::function<void()> stop;
    QElapsedTimer running;
    bool isLong = false;
    bool stopped = false;
};

namespace {

// The turn of the outermost scope on this thread; a scope within it shares it.
thread_local LongStatementTurn::Entry* tOuter = nullptr;

struct Turns {
    std::mutex mutex;
    std::condition_variable freed;
    LongStatementLimits limits;
    // A std::list, because m_entry and tOuter point into it and must stay valid while other turns
    // come and go.
    std::list<LongStatementTurn::Entry> running;
};

Turns& State()
{
    static Turns turns;
    return turns;
}

// The caller holds the mutex. With perUser 0, 16 cores give 4 turns, and 2 cores give 2 / 4 = 0,
// raised to 1.
int Bound(const LongStatementLimits& limits)
{
    return limits.perUser > 0 ? limits.perUser : std::max(1, QThread::idealThreadCount() / 4);
}

int LongOf(const Turns& t, int userId)
{
    return int(std::count_if(t.running.cbegin(), t.running.cend(),
                             [userId](const auto& e) { return e.userId == userId && e.isLong && !e.stopped; }));
}

} // namespace

LongStatementLimits ReadLongStatementLimits()
{
    const LongStatementLimits def;
    LongStatementLimits limits;
    limits.perUser =
        std::max(0, ReadIniSetting(QStringLiteral("Limits"), QStringLiteral("LongStatementsPerUser"), def.perUser).toInt());
    return limits;
}

void SetLongStatementLimits(const LongStatementLimits& limits)
{
    Turns& t = State();
    {
        const std::lock_guard<std::mutex> lock(t.mutex);
        t.limits = limits;
    }
    t.freed.notify_all();
}

int LongStatementsPerUser()
{
    Turns& t = State();
    const std::lock_guard<std::mutex> lock(t.mutex);
    return Bound(t.limits);
}

QString LongStatementStoppedText()
{
    return QStringLiteral("This user's long queries already take all the turns the server gives one user; this "
                          "one was stopped. Try again when one of them has ended.");
}

void CheckLongStatements()
{
    Turns& t = State();
    const std::lock_guard<std::mutex> lock(t.mutex);
    const int bound = Bound(t.limits);
    for (auto& e : t.running) {
        if (e.isLong || e.stopped || e.running.elapsed() < t.limits.longAfterMs)
            continue;
        // With a bound of 2 and none long yet, three statements of one user that pass the limit
        // together are taken in list order: two become long, the third is stopped.
        if (LongOf(t, e.userId) < bound) {
            e.isLong = true;
            continue;
        }
        // Under the lock: the turn cannot end (and its statement go) meanwhile.
        e.stopped = true;
        // The callback runs with the mutex held, so it must not call anything here that locks it
        // again.
        if (e.stop)
            e.stop();
    }
}

LongStatementTurn::LongStatementTurn(int userId, int waitMs)
{
    // An inner scope must not wait for a turn that its own thread may be holding; it would block
    // itself until the timeout.
    if (tOuter) {
        m_entry = nullptr;
        return;
    }
    Turns& t = State();
    std::unique_lock<std::mutex> lock(t.mutex);
    const bool turned = t.freed.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)),
                                         [&] { return LongOf(t, userId) < Bound(t.limits); });
    if (!turned)
        throw sql::SqlError(LongStatementStoppedText());
    Entry& e = t.running.emplace_back();
    e.userId = userId;
    e.running.start();
    m_entry = &e;
    tOuter = m_entry;
}

LongStatementTurn::Armed::Armed(LongStatementTurn& turn, std::function<void()> stop) : m_turn(turn)
{
    if (!m_turn.m_entry)
        return;
    Turns& t = State();
    const std::lock_guard<std::mutex> lock(t.mutex);
    m_turn.m_entry->stop = std::move(stop);
}

LongStatementTurn::Armed::~Armed()
{
    if (!m_turn.m_entry)
        return;
    Turns& t = State();
    const std::lock_guard<std::mutex> lock(t.mutex);
    m_turn.m_entry->stop = nullptr;
}

LongStatementTurn::~LongStatementTurn()
{
    if (!m_entry)
        return;
    // tOuter is thread-local, so a turn must end on the thread that made it.
    tOuter = nullptr;
    Turns& t = State();
    bool wasLong = false;
    {
        const std::lock_guard<std::mutex> lock(t.mutex);
        wasLong = m_entry->isLong;
        t.running.remove_if([this](const Entry& e) { return &e == m_entry; });
    }
    // Only long entries count against the bound, so the end of a short one frees nothing.
    if (wasLong)
        t.freed.notify_all();
}

bool LongStatementTurn::stopped() const
{
    const Entry* entry = m_entry ? m_entry : tOuter;
    if (!entry)
        return false;
    Turns& t = State();
    const std::lock_guard<std::mutex> lock(t.mutex);
    return entry->stopped;
}

} // namespace prismara
