#include "platform/sql/SqliteBusyWait.h"

#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <sqlite3.h>
#include <thread>

namespace prismara::sql {

namespace {

// SQLite calls this with count 0 at the start of each wait for a lock; arg
// carries the limit in milliseconds.
int WaitBriefly(void* arg, int count)
{
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point started;
    if (count == 0)
        started = Clock::now();
    if (Clock::now() - started >= std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(arg)))
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 200 : 1000));
    return 1;
}

} // namespace

void UseShortBusyWaits(const QSqlDatabase& db, int timeoutMs)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        return;
    sqlite3_busy_handler(handle, &WaitBriefly, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeoutMs)));
}

} // namespace prismara::sql
