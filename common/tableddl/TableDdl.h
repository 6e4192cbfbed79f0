#pragma once
// The SQL of card-holder tables, built from a table's schema rows for the
// connection's engine: creation with unique indexes, dropped and renamed
// columns, changed and added columns (SQLite, which cannot change a column's
// type, gets its table rebuilt). Every table and column name is checked and
// quoted; a name that is not a plain identifier throws sql::SqlError before
// any statement exists.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace prismara {

class TTable_Operation;
namespace dataset {
class ClientDataSet;
}
namespace sql {
class SqlDialect;
}

// One row of the schema dataset, as the builders read it.
struct SchemaColumn {
    QString name;
    QString dataType;   // ADO type number as text; empty when the design has none
    int length = 0;     // CHARACTER_MAXIMUM_LENGTH (0 when empty)
    int precision = 0;  // NUMERIC_PRECISION (0 when empty)
    bool unique = false;
};

// The schema rows from the dataset's current row to its end.
QList<SchemaColumn> ReadSchemaColumns(dataset::ClientDataSet& schemaSet);

// The column type a designed column is created with; throws sql::SqlError
// when the design gives no type this system knows.
QString CreateColumnType(const sql::SqlDialect& dialect, const SchemaColumn& column);

// CREATE TABLE and the unique indexes of the columns marked unique. No
// columns: no CREATE TABLE, only the indexes (none).
QStringList BuildCreateTableSQL(const sql::SqlDialect& dialect, const QString& table,
                                const QList<SchemaColumn>& columns);
// The loaded field list's columns in design order (the schema holds them last first).
QStringList BuildCreateTableSQL(const sql::SqlDialect& dialect, TTable_Operation& operation, const QString& table);

// Drops of the named columns that exist (names joined by "|") and renames
// ("old.new" entries joined by "|"; the old name may stand in [brackets]).
// Dropping or renaming a protected system column throws sql::SqlError.
QStringList BuildDropRenameSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, const QString& table,
                               const QString& deletedFields, const QString& fieldRenames);

// Column changes and additions from the schema rows, then the unique indexes
// that are missing. The system columns AutoNo, Print_Card_Before_Expire,
// Print_count and User_Id are left alone; Card_Date and Exp_date become dates.
QStringList BuildAlterColumnsSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, const QString& table,
                                 const QList<SchemaColumn>& columns);
QStringList BuildAlterColumnsSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, TTable_Operation& operation,
                                 const QString& table);

// Runs the statements as one transaction: all or nothing. False with the
// database's message in *error.
bool RunDdlStatements(QSqlDatabase& db, const QStringList& statements, QString* error);
// The same inside a transaction the caller holds: stops at the first failure.
bool ExecDdlStatements(QSqlDatabase& db, const QStringList& statements, QString* error);

// The eight system columns every card-holder table has, in their order.
const QStringList& CardHolderSystemColumns();
// A system column the program relies on for numbering, printing and audit
// (every one but the two picture columns, which an operator may drop).
bool IsUndroppableColumn(const QString& name);
bool IsSystemColumn(const QString& name);
// Empty when the drops and renames touch no system column the rules above
// protect; otherwise the text that refuses them.
QString SystemColumnChangeRefusal(const QString& deletedFields, const QString& fieldRenames);

// One statement that numbers the rows whose AutoNo is null base, base+1, ...
// in the order of their row identity, so identical rows get distinct numbers.
QString NumberRowsWithoutAutoNoSQL(const sql::SqlDialect& dialect, const QString& table, qint64 base);
// The engine's physical row identity column (SQLite rowid, PostgreSQL ctid).
QString RowIdentityColumn(const sql::SqlDialect& dialect);

} // namespace prismara
