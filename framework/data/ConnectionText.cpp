/*
 * Converts connection parameters to and from their "Key=Value;" text. Reading goes through the
 * text once, accepts several spellings of some keys in any letter case and skips unknown keys;
 * writing uses one spelling and leaves out empty values. The quoting done when writing must stay
 * the mirror image of the unquoting done when reading.
 */
#include "framework/data/ConnectionText.h"

#include <QStringList>

namespace prismara {
namespace {

QString QuoteValue(const QString& value)
{
    const bool needs = value.contains(u';') || value.contains(u'{') || value.contains(u'}')
        || value.contains(u'=') || value != value.trimmed();
    if (!needs)
        return value;
    QString v = value;
    // For example a}b;c becomes {a}}b;c}, which ParseConnectionText reads back as a}b;c.
    return u'{' + v.replace(u'}', QStringLiteral("}}")) + u'}';
}

void Append(QString& out, const char* key, const QString& value)
{
    if (!value.isEmpty())
        out += QString::fromLatin1(key) + u'=' + QuoteValue(value) + u';';
}

QString Build(const ConnectionParams& p, bool withPassword)
{
    QString out;
    Append(out, "Driver", p.driver);
    Append(out, "Host", p.host);
    // Both -1 and the 0 that toInt() gives for unreadable text mean that no port is set.
    if (p.port > 0)
        Append(out, "Port", QString::number(p.port));
    Append(out, "Database", p.database);
    Append(out, "User ID", p.user);
    if (withPassword)
        Append(out, "Password", p.password);
    Append(out, "Options", p.options);
    return out;
}

} // namespace

ConnectionParams ParseConnectionText(const QString& text)
{
    ConnectionParams p;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        QString value;
        qsizetype j = eq + 1;
        while (j < n && text[j] == u' ')
            ++j;
        if (j < n && text[j] == u'{') {
            ++j;
            // Inside braces ';' and '=' are plain characters. Without a closing brace the value
            // runs to the end of the text.
            while (j < n) {
                if (text[j] == u'}') {
                    if (j + 1 < n && text[j + 1] == u'}') {
                        value += u'}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Whatever stands between the closing brace and the next ';' is ignored.
            const qsizetype semi = text.indexOf(u';', j);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', j);
            value = text.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        // When a key or its synonym occurs twice, the later value wins.
        if (key == u"driver")
            p.driver = value;
        else if (key == u"database" || key == u"data source" || key == u"initial catalog")
            p.database = value;
        else if (key == u"host" || key == u"server")
            p.host = value;
        else if (key == u"port")
            p.port = value.toInt();
        else if (key == u"user id" || key == u"user" || key == u"uid")
            p.user = value;
        else if (key == u"password" || key == u"pwd")
            p.password = value;
        else if (key == u"options")
            p.options = value;
    }
    return p;
}

QString BuildConnectionText(const ConnectionParams& params)
{
    return Build(params, true);
}

QString RedactedConnectionText(const ConnectionParams& params)
{
    return Build(params, false);
}

} // namespace prismara
