/*
 * Picks the SQL dialect for an engine or a Qt driver name. The dialects are function-local statics
 * built on the first call, so the returned references stay valid until the program exits.
 */
#include "platform/sql/PostgresDialect.h"
#include "platform/sql/SqliteDialect.h"

namespace prismara::sql {

const SqlDialect& DialectFor(Engine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const GenericDialect generic;
    switch (engine) {
    case Engine::Sqlite: return sqlite;
    case Engine::Postgres: return postgres;
    default: return generic;
    }
}

const SqlDialect& DialectForDriver(const QString& driverName)
{
    if (driverName == u"QSQLITE")
        return DialectFor(Engine::Sqlite);
    // A prefix match, so "QPSQL_EXTENDED" also gets the PostgreSQL dialect.
    if (driverName.startsWith(QLatin1String("QPSQL")))
        return DialectFor(Engine::Postgres);
    return DialectFor(Engine::Generic);
}

} // namespace prismara::sql
