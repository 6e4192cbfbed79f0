#pragma once
// One interface per database engine: how names are quoted and folded, how
// the T-SQL texts that the system builds and clients send become the
// engine's SQL, type names, and catalogue queries that answer in the
// COLUMNS-rowset terms table schemas use.
#include "platform/sql/AdoTypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace prismara::sql {

enum class Engine { Sqlite, Postgres, Generic };

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;

    // ---- Names
    // The name the engine stores for `name` (PostgreSQL: lower case; see
    // docs/platform.md for the policy). Quote and fold every name with these.
    virtual QString foldIdentifier(const QString& name) const { return name; }
    QString quoteIdentifier(const QString& name) const;
    // Names that come from outside must pass this (or be found in the
    // catalogue): letters, digits, '_' and inner blanks, not starting with a
    // digit, at most 63 UTF-8 bytes.
    static bool IsValidIdentifier(const QString& name);
    // quoteIdentifier after IsValidIdentifier; throws SqlError when invalid.
    QString checkedIdentifier(const QString& name) const;

    // ---- T-SQL texts
    // Rewrites a T-SQL text ([names], dbo., TOP n, getdate(), IsNull, Len,
    // N'..', 'a' + b, qualified SET targets, sp_RENAME, ALTER COLUMN, type
    // names in CREATE/ALTER TABLE) into this engine's SQL.
    virtual QString adaptSql(const QString& tsql) const;
    // The engine's column type for a T-SQL or type-schema type name with its
    // arguments ("varchar", {"50"}), or an empty text when the name is not one
    // this dialect maps (the text is then used as it stands).
    virtual QString mapTypeName(const QString& typeName, const QStringList& args) const = 0;
    virtual QString currentDateTimeSql() const = 0;

    // A value made ready for binding: Booleans become 0/1, the way the
    // system's Bit columns hold them on every engine.
    virtual QVariant toStorage(const QVariant& value) const;
    // The condition "column equals the bound value" for a row's original
    // value; engines that keep dates as text compare them as dates.
    virtual QString equalsParameterSql(const QString& quotedColumn, const QVariant& value) const
    {
        Q_UNUSED(value);
        return quotedColumn + QStringLiteral(" = ?");
    }

    // Objects the adapted SQL relies on (PostgreSQL: the bit, tinyint and
    // money domains). Idempotent; run once on every new connection.
    virtual void prepareDatabase(QSqlDatabase& db) const { Q_UNUSED(db); }

    // ---- Catalogue (throw SqlError when the engine refuses)
    virtual QStringList tableNames(QSqlDatabase& db, bool includeSystem = false) const;
    virtual QList<ColumnInfo> columns(QSqlDatabase& db, const QString& table) const;
    virtual QList<IndexInfo> indexes(QSqlDatabase& db, const QString& table) const;
    QStringList primaryKey(QSqlDatabase& db, const QString& table) const;
    QList<IndexInfo> uniqueIndexes(QSqlDatabase& db, const QString& table) const;
    // The catalogue's spelling of a table or column, found ignoring case.
    std::optional<QString> findTable(QSqlDatabase& db, const QString& name) const;
    std::optional<QString> findColumn(QSqlDatabase& db, const QString& table, const QString& name) const;
    // One column of a table, both names found ignoring case; nothing when
    // either is missing. Its ordinal is not its place in the table.
    std::optional<ColumnInfo> column(QSqlDatabase& db, const QString& table, const QString& name) const;

protected:
    // The columns of a table whose name equals `name` ignoring case; engines
    // with a catalogue that can filter answer without listing every column.
    virtual QList<ColumnInfo> columnsNamed(QSqlDatabase& db, const QString& table, const QString& name) const;
    virtual bool likeIgnoresCase() const { return true; }
    // The statement that changes a column's type; `type` is already mapped.
    virtual QString alterColumnTypeSql(const QString& quotedTable, const QString& quotedColumn,
                                       const QString& type) const = 0;
    QString adaptStatement(const QString& statement) const;
};

// The dialect of an engine, or of a Qt SQL driver name ("QSQLITE", "QPSQL";
// any other driver gets the generic dialect, which leaves SQL unchanged and
// reads the catalogue through Qt).
const SqlDialect& DialectFor(Engine engine);
const SqlDialect& DialectForDriver(const QString& driverName);

} // namespace prismara::sql
