#include "framework/older/Q60SqlNames.h"

#include <QRegularExpression>
#include <QSqlDriver>

namespace prismara {

bool IsValidSqlName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_](?:[A-Za-z0-9_ ]{0,62}[A-Za-z0-9_])?$"));
    return pattern.match(name).hasMatch();
}

QString QuoteSqlName(const QSqlDatabase& db, const QString& name)
{
    if (!IsValidSqlName(name)) return {};
    if (db.isValid() && db.driver())
        return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
    return '"' + name + '"'; // the standard SQL form until a driver is known
}

} // namespace prismara
