#pragma once
// Inserts many rows of one column list into one table, as fast as the engine
// allows: multi-row INSERTs, on SQLite through the engine's own statement
// calls (a Qt query per row cost several times the engine's own work).
// Runs inside the caller's transaction; nothing is committed here.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace prismara {

namespace sql { class SqlDialect; }

// One value to bind. Text and blob bytes are not copied: they must stay
// valid until the row is written (by flush() at the latest).
struct BindValue {
    enum class Kind : quint8 { Null, Integer, Text, Blob, Variant };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    const char* data = nullptr;   // Text (UTF-8) and Blob
    qsizetype size = 0;
    QVariant variant;             // Variant: a stored form (no booleans)

    void setNull() { kind = Kind::Null; }
    void setInteger(qint64 n) { kind = Kind::Integer; integer = n; }
    void setText(const char* d, qsizetype n) { kind = Kind::Text; data = d; size = n; }
    void setBlob(const char* d, qsizetype n) { kind = Kind::Blob; data = d; size = n; }
    void setVariant(QVariant v) { kind = Kind::Variant; variant = std::move(v); }
    // As a variant (what engines other than SQLite bind).
    QVariant toVariant() const;
};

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

    // One row's values in column order. Rows may wait for a batch;
    // rowNumber names the row in an error. Throws sql::SqlError naming the
    // row (or the rows of the batch) that failed.
    void add(const BindValue* values, int count, int rowNumber);
    // True when the engine binds Text and Blob values without a copy (SQLite);
    // elsewhere they become variants anyway, so callers may as well send those.
    static bool bindsInPlace(const QSqlDatabase& db);
    // Writes the rows still waiting. Call before another inserter runs and
    // before the transaction ends.
    void flush();

    class Engine;

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace prismara
