#pragma once
// Where migrated rows come from: a database the client opens itself (an
// SQLite file, PostgreSQL, an ODBC data source) or a workbook (.xls, .xlsx)
// whose sheets stand for tables with their first row as column names.
// Table and column names are only ever taken from the source's own catalogue.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace prismara {

// One source column and how it is to arrive: its design type code and size,
// and the column name in the new table (out-of-rule names already renamed).
struct SourceColumn {
    QString name;
    QString convertedName;
    int typeCode = 0;
    int size = 0;
};

class MigrationSource {
public:
    virtual ~MigrationSource() = default;
    virtual QStringList tables() = 0;
    virtual QList<SourceColumn> columns(const QString& table) = 0;
    // Calls row once per source row with the chosen columns' values, in the
    // order given; row returns false to stop. Throws std::runtime_error.
    virtual void readRows(const QString& table, const QStringList& columnNames,
                          const std::function<bool(const QVariantList&)>& row) = 0;
    // The row count when the source knows it cheaply, else -1.
    virtual qint64 rowCount(const QString& table) { Q_UNUSED(table); return -1; }
    // The file when the source is an SQLite file, else empty: its rows can
    // then be read through the engine itself.
    virtual QString sqliteFile() const { return {}; }
};

// The kinds of database sources and their connection parameters.
struct DatabaseSourceParams {
    enum Kind { SqliteFile, Postgres, Odbc } kind = SqliteFile;
    QString fileOrDatabase;   // SQLite file, PostgreSQL database, or ODBC connection string / DSN
    QString host = {};
    int port = 5432;
    QString user = {};
    QString password = {};
};

// Opens the source; throws std::runtime_error with the driver's message.
std::unique_ptr<MigrationSource> OpenDatabaseSource(const DatabaseSourceParams& params);
// Opens a workbook by its extension (.xls or .xlsx, letter case ignored);
// throws std::runtime_error for other files or unreadable ones. The whole
// workbook is read here: progress (WorkbookLimits.h) reports it and can stop it.
std::unique_ptr<MigrationSource> OpenWorkbookSource(const QString& fileName,
                                                    const std::function<bool(qint64, qint64)>& progress = {});

// The design type code and size a column of values of this kind arrives as.
int DesignTypeOfMetaType(int metaTypeId);
// A text size that no reader mistakes for a picture (254, 2048) or a value
// list (1024) column.
int SafeTextSize(int length);

} // namespace prismara
