#pragma once
// The rows of an SQLite file read through the engine's own statement calls
// and written as packet rows straight from its typed column values: no Qt
// query and no variant per value, which cost more than the engine's reading.
// The packet is byte for byte what the general path writes for the same rows.
#include "client/records/migration/MigrationSource.h"
#include "platform/dataset/FieldDef.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace prismara {

class SqliteRowsReader {
public:
    // Opens the file read-only and prepares the query of the columns, named
    // by their source names. Throws std::runtime_error with the engine's text.
    SqliteRowsReader(const QString& file, const QString& table, const QList<SourceColumn>& columns,
                     const QList<dataset::FieldDef>& fields);
    ~SqliteRowsReader();
    SqliteRowsReader(const SqliteRowsReader&) = delete;
    SqliteRowsReader& operator=(const SqliteRowsReader&) = delete;

    // The packet's beginning: its fields and the opening of the rows.
    QByteArray head() const;
    // The packet's end, after the last row.
    static QByteArray tail();
    // Appends up to maxRows source rows to out (blank rows are read but not
    // written); false once the source has no more. Throws std::runtime_error
    // or dataset::DataSetError (a value that does not fit its field).
    bool read(QByteArray& out, int maxRows);

    qint64 rowsRead() const { return read_; }
    int rowsWritten() const { return written_; }
    int blankRowsSkipped() const { return blank_; }

private:
    bool appendRow(QByteArray& out);
    bool appendValue(QByteArray& out, int column);
    void appendByQt(QByteArray& out, int column, QVariant value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QList<dataset::FieldDef> fields_;
    qint64 read_ = 0;
    int written_ = 0;
    int blank_ = 0;
};

} // namespace prismara
