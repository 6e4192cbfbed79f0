#pragma once
// Inserts many rows of one column list into one table, as fast as the engine
// allows: on SQLite through the engine's own statement calls (a Qt query per
// row cost several times the engine's own work), elsewhere as multi-row
// INSERTs. Runs inside the caller's transaction; nothing is committed here.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace prismara {

namespace sql { class SqlDialect; }

class BulkInsert {
public:
    // table and columns are quoted already. The last constants.size()
    // columns take the same value in every row: add() gets the others only
    // (on SQLite they are bound once).
    BulkInsert(QSqlDatabase db, const QString& quotedTable, const QStringList& quotedColumns,
               const QVector<QVariant>& constants = {});
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row's values in column order (stored forms: no booleans). Rows may
    // wait for a batch; rowNumber names the row in an error. Throws
    // sql::SqlError naming the row (or the rows of the batch) that failed.
    void add(const QVector<QVariant>& values, int rowNumber);
    // Writes the rows still waiting. Call before another inserter runs and
    // before the transaction ends.
    void flush();

    class Engine;

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace prismara
