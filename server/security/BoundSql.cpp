/*
 * Runs a statement with its values bound by position and turns a failure to prepare or execute it
 * into a logged sql::SqlError. BoundValue builds on this to fetch a single value.
 */
#include "server/security/BoundSql.h"

#include "framework/data/SqlErrorLog.h"
#include "framework/data/Tx11AdoConnection.h"

#include <QSqlError>

namespace prismara {

namespace {

bool IsUniqueClash(const QSqlError& error)
{
    // PostgreSQL's SQLSTATE for a duplicate key; SQLite's constraint codes
    // (plain and extended) and its message.
    const QString code = error.nativeErrorCode();
    return code == u"23505" || code == u"2067" || code == u"1555"
        || error.databaseText().contains(u"UNIQUE constraint failed", Qt::CaseInsensitive);
}

} // namespace

QSqlQuery RunBound(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values, bool* uniqueClash)
{
    // Cleared first, so the flag never keeps a value from an earlier call.
    if (uniqueClash)
        *uniqueClash = false;
    QSqlDatabase db = conn.database();
    QSqlQuery query(db);
    // Rows can only be read forwards, which spares the driver from caching them for going back.
    query.setForwardOnly(true);
    const auto failWith = [&](const QSqlError& error) {
        if (uniqueClash)
            *uniqueClash = IsUniqueClash(error);
        const QString message = error.text();
        WriteErrorLog(message + u':' + sql);
        throw sql::SqlError(message, sql);
    };
    if (!query.prepare(sql))
        failWith(query.lastError());
    // Values must follow the order of the placeholders, and each passes through the dialect's
    // storage form first.
    for (const QVariant& value : values)
        query.addBindValue(conn.dialect().toStorage(value));
    if (!query.exec())
        failWith(query.lastError());
    return query;
}

QVariant BoundValue(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = RunBound(conn, sql, values);
    // A NULL in the first row also gives a null variant, so isNull() covers both cases.
    return query.next() ? query.value(0) : QVariant();
}

} // namespace prismara
