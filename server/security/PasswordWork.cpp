#include "server/security/PasswordWork.h"

#include "framework/core/IniSettings.h"
#include "server/security/PasswordHash.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <malloc.h>
#include <mutex>

namespace prismara {

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable freed;
    PasswordWorkLimits limits;
    int running = 0;
    // Tickets of the callers waiting, in the order they came: turns go to
    // the front, so in a crowd nobody is passed over until his wait ends.
    std::list<quint64> queue;
    quint64 nextTicket = 0;
};

Gate& State()
{
    static Gate gate;
    return gate;
}

int Bound(const PasswordWorkLimits& limits)
{
    // Half the cores: a crowd of wrong passwords leaves the others to the
    // users already at work.
    return limits.atOnce > 0 ? limits.atOnce : std::max(1, QThread::idealThreadCount() / 2);
}

} // namespace

PasswordWorkLimits ReadPasswordWorkLimits()
{
    const PasswordWorkLimits def;
    const QString section = QStringLiteral("Security");
    PasswordWorkLimits limits;
    limits.atOnce = std::max(0, ReadIniSetting(section, QStringLiteral("PasswordChecksAtOnce"), def.atOnce).toInt());
    limits.waitMs = std::max(0, ReadIniSetting(section, QStringLiteral("PasswordCheckWaitMs"), def.waitMs).toInt());
    return limits;
}

void SetPasswordWorkLimits(const PasswordWorkLimits& limits)
{
    Gate& g = State();
    {
        const std::lock_guard<std::mutex> lock(g.mutex);
        g.limits = limits;
    }
    g.freed.notify_all();
}

int PasswordChecksAtOnce()
{
    Gate& g = State();
    const std::lock_guard<std::mutex> lock(g.mutex);
    return Bound(g.limits);
}

PasswordWorkBusy::PasswordWorkBusy()
    : std::runtime_error("The server is busy checking passwords; please try again in a moment.")
{
}

PasswordWorkSlot::PasswordWorkSlot()
{
    Gate& g = State();
    std::unique_lock<std::mutex> lock(g.mutex);
    const quint64 ticket = g.nextTicket++;
    const auto mine = g.queue.insert(g.queue.end(), ticket);
    const bool turn = g.freed.wait_for(lock, std::chrono::milliseconds(g.limits.waitMs), [&] {
        return g.running < Bound(g.limits) && g.queue.front() == ticket;
    });
    g.queue.erase(mine);
    if (turn)
        ++g.running;
    lock.unlock();
    // The next in line may have a turn too, or be first now.
    g.freed.notify_all();
    if (!turn)
        throw PasswordWorkBusy();
}

PasswordWorkSlot::~PasswordWorkSlot()
{
    Gate& g = State();
    {
        const std::lock_guard<std::mutex> lock(g.mutex);
        --g.running;
    }
    g.freed.notify_all();
}

void ReturnLargeBlocksToTheSystem()
{
    // A fixed threshold keeps the allocator from raising it after the first
    // freed hash: blocks this large are then always mapped and unmapped.
    mallopt(M_MMAP_THRESHOLD, int(PasswordHashLimits::memLimit / 8));
}

} // namespace prismara
