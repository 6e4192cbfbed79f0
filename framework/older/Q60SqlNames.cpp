/*
 * Picks the SQL dialect from the connection's driver name, so names and values take the form that
 * engine expects.
 */
#include "framework/older/Q60SqlNames.h"

#include "platform/sql/SqlDialect.h"

namespace prismara {

bool IsValidSqlName(const QString& name)
{
    return sql::SqlDialect::IsValidIdentifier(name);
}

QString QuoteSqlName(const QSqlDatabase& db, const QString& name)
{
    // Callers must test for the empty result before building SQL.
    if (!IsValidSqlName(name)) return {};
    return sql::DialectForDriver(db.driverName()).quoteIdentifier(name);
}

QVariant SqlBindValue(const QSqlDatabase& db, const QVariant& value)
{
    return sql::DialectForDriver(db.driverName()).toStorage(value);
}

} // namespace prismara
