/*
 * Lets holders of a turn on SQLite connections go one at a time across the process, in the order
 * they came: the constructor takes a ticket and blocks until it is served, the destructor serves
 * the next.
 */
#include "platform/sql/SqliteWriteTurn.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace prismara::sql {

namespace {

// A ticket queue: first come, first served.
struct Queue {
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

} // namespace

SqliteWriteTurn::SqliteWriteTurn(const QSqlDatabase& db)
{
    if (db.driverName() != u"QSQLITE")
        return;
    Queue& q = TheQueue();
    std::unique_lock lock(q.mutex);
    const std::uint64_t ticket = q.nextTicket++;
    // A thread that asks again while holding a turn would block here on itself.
    q.turnChanged.wait(lock, [&] { return q.serving == ticket; });
    held_ = true;
}

SqliteWriteTurn::~SqliteWriteTurn()
{
    if (!held_)
        return;
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        ++q.serving;
    }
    // Waking just one could pick a thread whose ticket is not next.
    q.turnChanged.notify_all();
}

} // namespace prismara::sql
