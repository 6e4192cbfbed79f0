/*
 * Decides from the text alone whether a SELECT reads one plain table, and gives that table's name.
 * The SQL is first cut into top-level tokens, then checked from left to right: the leading SELECT,
 * words that rule out writing back, the name after FROM, an optional alias and the clause that
 * follows. Whatever does not fit this pattern gives nullopt, so an unfamiliar form is treated as
 * read-only.
 */
#include "platform/dataset/provider/SelectAnalysis.h"

#include <QStringList>

namespace prismara::dataset {

namespace {

// Splits SQL into words, quoted names and punctuation, dropping comments and
// string literals (kept as a placeholder). Parenthesised parts are kept as one
// "(...)" token so that sub-queries do not count at the top level.
QStringList topLevelTokens(const QString& sql, bool* ok)
{
    QStringList out;
    int i = 0;
    const int n = int(sql.size());
    // Tokens are kept only at depth 0; inside parentheses the text is still scanned, so that
    // quotes and comments there cannot upset the count.
    int depth = 0;
    *ok = true;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0) { *ok = false; return out; }
            i = end + 2;
            continue;
        }
        // A bracket closes with "]", the other quotes with the same character that opened them.
        // Text that ends before the closing mark clears *ok.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n) { *ok = false; return out; }
                if (sql[j] == close) {
                    // A doubled quote stands for one quote character inside the text: "a""b" gives
                    // a"b.
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) { text += close; j += 2; continue; }
                    break;
                }
                text += sql[j++];
            }
            i = j + 1;
            // A quoted name keeps a leading quote mark as a tag, so a column written [group]
            // becomes "group with that mark and does not match the keyword group. A string literal
            // leaves just its quote mark.
            if (depth == 0)
                out << (c == QLatin1Char('\'') ? QStringLiteral("'") : QStringLiteral("\"") + text);
            continue;
        }
        if (c == QLatin1Char('(')) { if (depth++ == 0) out << QStringLiteral("(...)"); ++i; continue; }
        if (c == QLatin1Char(')')) { if (--depth < 0) { *ok = false; return out; } ++i; continue; }
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')) {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$') || sql[j] == QLatin1Char('#')))
                ++j;
            if (depth == 0)
                out << sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (depth == 0)
            out << QString(c);
        ++i;
    }
    if (depth != 0)
        *ok = false;
    return out;
}

bool isWord(const QString& token, const char* word)
{
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isNameToken(const QString& t)
{
    // A bare name must start with a letter or underscore, so numbers, punctuation and "(...)" are
    // refused. A quoted one needs at least one character after its tag.
    return t.startsWith(QLatin1Char('"')) ? t.size() > 1 : (!t.isEmpty() && (t[0].isLetter() || t[0] == QLatin1Char('_')));
}

QString nameOf(const QString& t)
{
    return t.startsWith(QLatin1Char('"')) ? t.mid(1) : t;
}

} // namespace

std::optional<QString> updatableBaseTable(const QString& select)
{
    bool ok = false;
    QStringList t = topLevelTokens(select, &ok);
    if (!ok || t.isEmpty() || !isWord(t[0], "select"))
        return std::nullopt;
    // Without this, "select * from orders;" would fail below, since ";" is neither an alias nor a
    // known clause.
    while (!t.isEmpty() && t.last() == QLatin1String(";"))
        t.removeLast();
    for (const QString& tok : t)
        for (const char* w : {"join", "union", "intersect", "except", "group", "distinct", "having", "into"})
            if (isWord(tok, w))
                return std::nullopt;
    // The FROM of a sub-query is hidden in its "(...)" token: "select (select max(x) from b) m
    // from a" finds the FROM before a.
    int from = -1;
    for (int i = 1; i < t.size(); ++i)
        if (isWord(t[i], "from")) { from = i; break; }
    if (from < 0 || from + 1 >= t.size())
        return std::nullopt;
    int i = from + 1;
    if (!isNameToken(t[i]))
        return std::nullopt;
    QStringList parts{nameOf(t[i++])};
    while (i + 1 < t.size() && t[i] == QLatin1String(".") && isNameToken(t[i + 1])) {
        parts << nameOf(t[i + 1]);
        i += 2;
    }
    // [dbo].[Orders] gives Orders, sales.orders stays whole, and a name still longer than two
    // parts is refused.
    if (parts.size() > 1 && parts.first().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.size() > 2)
        return std::nullopt;
    // Optional alias, then the end or a clause that keeps one table.
    if (i < t.size() && isWord(t[i], "as"))
        ++i;
    // The clause words must be excluded here: in "from orders where id = 1", where would pass as
    // the alias and id would then be refused as an unknown clause.
    if (i < t.size() && isNameToken(t[i]) && !isWord(t[i], "where") && !isWord(t[i], "order") && !isWord(t[i], "limit") &&
        !isWord(t[i], "offset") && !isWord(t[i], "for"))
        ++i;
    // A comma lands here, so "from a, b" and "from a x, b" are both read-only.
    if (i < t.size() && !isWord(t[i], "where") && !isWord(t[i], "order") && !isWord(t[i], "limit") &&
        !isWord(t[i], "offset") && !isWord(t[i], "for"))
        return std::nullopt;
    return parts.join(QLatin1Char('.'));
}

} // namespace prismara::dataset
