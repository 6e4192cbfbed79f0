/*
 * Finds the first index made up of exactly one given column and reports its name with whether it
 * is unique.
 */
#include "common/tableop/TableOperation.h"
#include "platform/dataset/DataSetError.h"
#include "platform/sql/SqlDialect.h"

namespace prismara {

TTable_Operation::IndexOnField TTable_Operation::FindIndexOnField(const QSqlDatabase& db, const QString& table,
                                                                  const QString& column)
{
    // A QSqlDatabase copy is another handle on the same connection, not a new one.
    QSqlDatabase conn = db;
    const sql::SqlDialect& dialect = sql::DialectForDriver(conn.driverName());
    const auto real = dialect.findTable(conn, table);
    if (!real)
        throw dataset::DataSetError(QStringLiteral("Table '%1' does not exist").arg(table));
    // The whole column list is compared, so an index on (A, B) does not match A. A primary key
    // counts as unique.
    for (const sql::IndexInfo& ix : dialect.indexes(conn, *real))
        if (ix.columns == QStringList{column})
            return {ix.name, ix.unique || ix.primary};
    return {};
}

} // namespace prismara
