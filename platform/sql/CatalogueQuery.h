#pragma once
// Runs a catalogue query with bound values; throws SqlError on failure.
#include "platform/sql/SqlError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace prismara::sql {

inline QSqlQuery RunCatalogueQuery(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlError(query.lastError().text(), sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw SqlError(query.lastError().text(), sql);
    return query;
}

// For statements that cannot be prepared (DDL, DO blocks).
inline void RunCatalogueStatement(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw SqlError(query.lastError().text(), sql);
}

} // namespace prismara::sql
