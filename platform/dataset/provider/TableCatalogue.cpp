/*
 * Gathers a table's real name, columns and key through the SQL dialect of the connection's driver,
 * and matches column names to the catalogue's spelling.
 */
#include "platform/dataset/provider/TableCatalogue.h"
#include "platform/sql/SqlDialect.h"

namespace prismara::dataset {

std::optional<TableInfo> catalogueTableInfo(const QSqlDatabase& db, const QString& table)
{
    // Copies of a QSqlDatabase share one connection, so this opens nothing new.
    QSqlDatabase conn = db;
    const sql::SqlDialect& dialect = sql::DialectForDriver(conn.driverName());
    const auto real = dialect.findTable(conn, table);
    if (!real)
        return std::nullopt;
    TableInfo info;
    info.name = *real;
    // Both lists grow together, so one index serves a column's name and its type.
    for (const sql::ColumnInfo& c : dialect.columns(conn, *real)) {
        info.columns << c.name;
        info.adoTypes << c.adoType;
    }
    info.keyColumns = dialect.primaryKey(conn, *real);
    if (info.keyColumns.isEmpty()) {
        const QList<sql::IndexInfo> unique = dialect.uniqueIndexes(conn, *real);
        if (!unique.isEmpty())
            info.keyColumns = unique.first().columns;
    }
    return info;
}

QString realColumnName(const TableInfo& info, const QString& name)
{
    // No match gives an empty string, which callers test for.
    for (const QString& c : info.columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

} // namespace prismara::dataset
