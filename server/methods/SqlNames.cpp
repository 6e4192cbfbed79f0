/*
 * Turns a caller's table or column name into text that can be joined into SQL; QuotedName quotes
 * only what PlainName has stripped and checked.
 */
#include "server/methods/SqlNames.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

namespace prismara {

QString PlainName(const QString& name)
{
    QString n = name.trimmed();
    if (n.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
        n = n.mid(4);
    // Brackets go after the prefix, so dbo.[Cards] becomes Cards.
    if (n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    if (!sql::SqlDialect::IsValidIdentifier(n))
        throw sql::SqlError(QStringLiteral("Invalid name: \"%1\"").arg(name));
    return n;
}

QString QuotedName(const Tx11AdoConnection& connection, const QString& name)
{
    return connection.dialect().quoteIdentifier(PlainName(name));
}

} // namespace prismara
