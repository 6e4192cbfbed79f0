/*
 * Decides which characters and which whole names a new database may have, and quotes a name for
 * use as an SQL identifier.
 */
#include "server/creation/DatabaseName.h"

#include "framework/core/Language.h"

namespace prismara {

bool IsDatabaseNameChar(QChar c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    if (c == u'_' || c == u'-' || c == u'(' || c == u')')
        return true;
    // The Arabic letters (hamza to yeh, with the tatweel).
    return c.unicode() >= 0x0621 && c.unicode() <= 0x064A;
}

bool IsValidDatabaseName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: an Arabic letter takes two, so 31 of them (62
    // bytes) pass and 32 (64 bytes) do not.
    if (name.trimmed().isEmpty() || name.trimmed() != name || name.toUtf8().size() > 63)
        return false;
    for (const QChar c : name) {
        if (c != u' ' && !IsDatabaseNameChar(c))
            return false;
    }
    return true;
}

QString InvalidDatabaseNameText()
{
    return LangText(QStringLiteral("اسم قاعدة البيانات غير صالح: حروف وأرقام و _ - ( ) فقط."),
                    QStringLiteral("The database name may hold only letters, digits, blanks, _ - ( and )."));
}

QString QuotedDatabaseName(const QString& name)
{
    QString inner = name;
    // A quote inside the name is doubled so that it does not end the identifier early.
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace prismara
