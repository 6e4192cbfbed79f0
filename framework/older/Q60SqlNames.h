#pragma once
// Names and values that the older data components put into SQL, through the
// engine dialects: names are checked, then quoted; values made bindable.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace prismara {

bool IsValidSqlName(const QString& name);
// The name quoted for the connection's engine, or an empty text when it is not valid.
QString QuoteSqlName(const QSqlDatabase& db, const QString& name);
// A value as the connection's engine stores it (Booleans as 0/1).
QVariant SqlBindValue(const QSqlDatabase& db, const QVariant& value);

} // namespace prismara
