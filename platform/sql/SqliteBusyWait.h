#pragma once
// How a SQLite connection waits for another connection's write lock. The
// library's own busy timeout sleeps in growing steps up to 100 ms, so under
// many writers a waiter often sleeps through the moment the lock came free
// and the slowest writes wait seconds. These waits are short and even.
#include <QSqlDatabase>

namespace prismara::sql {

// Waits at most timeoutMs for the lock, then the statement fails as busy.
// Does nothing for a connection that is not SQLite.
void UseShortBusyWaits(const QSqlDatabase& db, int timeoutMs);

} // namespace prismara::sql
