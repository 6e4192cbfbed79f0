#pragma once
// Names that the older data components put into SQL: checked against a
// strict pattern, then quoted for the connection's driver.
#include <QSqlDatabase>
#include <QString>

namespace prismara {

// Letters, digits, '_' and inner blanks, starting with a letter or '_',
// at most 64 characters (the older set's table-name limit).
bool IsValidSqlName(const QString& name);

// The name quoted for the driver, or an empty text when it is not valid.
QString QuoteSqlName(const QSqlDatabase& db, const QString& name);

} // namespace prismara
