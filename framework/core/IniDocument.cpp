/*
 * Keeps an INI text as a list of lines, each with its original text and, for headings and keys,
 * the parsed name and value. Lookups scan that list, and edits replace, insert or remove single
 * lines, so comments, blank lines and order survive a round trip. Names match without regard to
 * case, and the first match wins. A section has no object of its own: it runs from its heading to
 * the next one.
 */
#include "framework/core/IniDocument.h"

namespace prismara {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value with blanks at either end, or one that is already wrapped in
// quotes, is written in double quotes so that it reads back unchanged.
bool isQuoted(const QString& v)
{
    // A lone quote character would otherwise count as both its own opening and closing quote.
    if (v.size() < 2)
        return false;
    const QChar first = v.front();
    return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first;
}

QString unquote(const QString& raw)
{
    const QString v = raw.trimmed();
    // Removes one pair of quotes at most, and blanks inside them survive.
    return isQuoted(v) ? v.mid(1, v.size() - 2) : v;
}

QString quoteForWriting(const QString& v)
{
    // A value that is itself "x" in quotes is written as ""x"", and unquote() takes off just the
    // outer pair again.
    if (v != v.trimmed() || isQuoted(v))
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

// A line break inside a name or value would start a new line of the file
// (and could plant keys there); it is stored as a blank.
QString oneLine(QString s)
{
    // Pairs go first, so that a Windows line break becomes one blank instead of two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& utf8)
{
    IniDocument doc;
    QByteArray data = utf8;
    // The mark is removed so it does not become part of the first line, and remembered so
    // serialize() can put it back.
    if (data.startsWith("\xEF\xBB\xBF")) {
        doc.m_bom = true;
        data.remove(0, 3);
    }
    // A single CRLF anywhere makes serialize() end every line that way.
    doc.m_crlf = data.contains("\r\n");
    const QString text = QString::fromUtf8(data);
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast(); // the final line break ends the last line
    bool inSection = false;
    for (QString row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line;
        line.text = row;
        const QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            // A heading without a closing bracket is kept as plain text and starts no section.
            // Text after the bracket stays in the line but not in the name.
            if (close > 0) {
                line.kind = Kind::Section;
                line.name = t.mid(1, close - 1).trimmed();
                inSection = true;
            }
        } else if (inSection && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            // The first equals sign divides the line, so "path=a=b" gives the key path with the
            // value a=b. Lines before the first heading, and lines with a blank name, are kept as
            // text only.
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            if (eq > 0 && !row.left(eq).trimmed().isEmpty()) {
                line.kind = Kind::Entry;
                line.name = row.left(eq).trimmed();
                line.value = unquote(row.mid(eq + 1));
            }
        }
        doc.m_lines.append(line);
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    // The last line gets a line break too, even if the parsed text had none.
    for (const Line& line : m_lines)
        text += line.text + eol;
    QByteArray out = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return out + text.toUtf8();
}

int IniDocument::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    return -1;
}

int IniDocument::sectionEnd(int header) const
{
    // Gives the index one past the section, which is the next heading or the end of the list.
    int i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

int IniDocument::findEntry(int header, const QString& key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, key))
            return i;
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const int header = findSection(section.trimmed());
    if (header < 0)
        return std::nullopt;
    const int entry = findEntry(header, key.trimmed());
    if (entry < 0)
        return std::nullopt;
    // A key with nothing after the equals sign gives an empty string, which callers can tell apart
    // from nullopt for a missing key.
    return m_lines[entry].value;
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section.trimmed()) >= 0;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Line& line : m_lines)
        if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    return names;
}

QStringList IniDocument::keyNames(const QString& section) const
{
    QStringList names;
    for (const auto& pair : sectionValues(section))
        names.append(pair.first);
    return names;
}

QList<QPair<QString, QString>> IniDocument::sectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> result;
    const int header = findSection(section.trimmed());
    if (header < 0)
        return result;
    QStringList seen;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        // Skips repeats of a key, so the list shows the same value that value() returns.
        if (line.kind != Kind::Entry || seen.contains(line.name, Qt::CaseInsensitive))
            continue;
        seen.append(line.name);
        result.append({line.name, line.value});
    }
    return result;
}

IniDocument::Line IniDocument::entryLine(const QString& key, const QString& value)
{
    Line line;
    line.kind = Kind::Entry;
    line.name = key;
    line.value = value;
    // The value is kept as callers read it, while the text carries any quotes needed in the file;
    // both must be set together.
    line.text = key + QLatin1Char('=') + quoteForWriting(value);
    return line;
}

void IniDocument::setValue(const QString& sectionIn, const QString& keyIn, const QString& valueIn)
{
    // Names are cleaned before the search, since parsed names are trimmed and single-line;
    // otherwise an existing entry could be missed and added again.
    const QString section = oneLine(sectionIn).trimmed();
    const QString key = oneLine(keyIn).trimmed();
    const QString value = oneLine(valueIn);
    int header = findSection(section);
    if (header < 0) {
        Line line;
        line.kind = Kind::Section;
        line.name = section;
        line.text = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.append(line);
        m_lines.append(entryLine(key, value));
        return;
    }
    const int entry = findEntry(header, key);
    if (entry >= 0) {
        // Keeps the spelling of the key already present: setting "width" to 7 turns "Width = 5"
        // into "Width=7".
        m_lines[entry] = entryLine(m_lines[entry].name, value);
        return;
    }
    // New keys go after the section's last key, so that trailing comments and
    // blank lines stay in front of the next section.
    int insertAt = header + 1;
    // With the heading at 3, keys at 4 and 5 and a blank line at 6, the new key goes in at 6. A
    // section without keys takes it directly below the heading.
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry)
            insertAt = i + 1;
    m_lines.insert(insertAt, entryLine(key, value));
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    const int header = findSection(section.trimmed());
    if (header < 0)
        return false;
    const int entry = findEntry(header, key.trimmed());
    if (entry < 0)
        return false;
    m_lines.removeAt(entry);
    return true;
}

bool IniDocument::removeSection(const QString& sectionIn)
{
    const QString section = sectionIn.trimmed();
    bool removed = false;
    // Searches afresh after each removal, because the indexes have shifted and the heading may
    // occur again. Comments and blank lines up to the next heading go as well.
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
        m_lines.remove(header, sectionEnd(header) - header);
        removed = true;
    }
    return removed;
}

} // namespace prismara
