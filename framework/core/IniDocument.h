#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace prismara {

// The text of one INI file held as its lines, so that comments, blank lines
// and the order of an existing file survive a rewrite. Section and key names
// match without regard to letter case; where a name occurs twice, the first
// occurrence counts, as it always did for these files.
class IniDocument {
public:
    static IniDocument parse(const QByteArray& utf8);
    QByteArray serialize() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section); // every section of that name

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        QString text; // the line as it stands in the file
        QString name; // section or key name, trimmed
        QString value; // value as read (unquoted), entries only
    };
    int findSection(const QString& section) const;       // header line, or -1
    int sectionEnd(int header) const;                    // next header or end
    int findEntry(int header, const QString& key) const; // entry line, or -1

    static Line entryLine(const QString& key, const QString& value);

    QList<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
};

} // namespace prismara
