#pragma once
// Sessions of one process that write a SQLite file take turns in the order
// they asked. SQLite itself lets waiting writers poll with growing sleeps, so
// under many writers some wait seconds while later ones pass them; here they
// queue, and the file's own lock is then free whenever a turn begins.
#include <QSqlDatabase>

namespace prismara::sql {

class SqliteWriteTurn {
public:
    // Waits for the turn when db is SQLite; does nothing for other engines.
    explicit SqliteWriteTurn(const QSqlDatabase& db);
    ~SqliteWriteTurn();
    SqliteWriteTurn(const SqliteWriteTurn&) = delete;
    SqliteWriteTurn& operator=(const SqliteWriteTurn&) = delete;

private:
    bool held_ = false;
};

} // namespace prismara::sql
