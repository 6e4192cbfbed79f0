/*
 * Builds and edits comma-separated employee text and picks finger records out of user text.
 * EmployeeFileText writes the header and one line per accepted employee, with column 3 empty and
 * column 8 all zeros; MergeUmValues and MarkFingerFlags overwrite those two columns by position,
 * so a change to the line layout must be matched in both. No state is kept between calls, and
 * either of the two may run first.
 */
#include "client/attendance/setup/AmanoFiles.h"

#include "platform/terminals/TransRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace prismara::amano {

using terminals::IsDigitsOnly;

QString DecodedName(const QString& fileName)
{
    // Only the last suffix is replaced: in/a.b.dat becomes in/a.b.Txt. A bare file name reports
    // its path as a dot, and the test below keeps it bare unless ./ was really written.
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString dir = info.path();
    return (dir == QLatin1String(".") && !fileName.startsWith(QLatin1String("./")) ? QString() : dir + QLatin1Char('/'))
        + base + QStringLiteral(".Txt");
}

// Separators become blanks so that a value cannot add a column or a line to the text it is put
// into.
QString FieldText(const QString& name)
{
    QString t = name;
    for (QChar& c : t)
        if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return t.trimmed();
}

QStringList TextLines(const QString& text)
{
    QStringList out;
    for (const QString& line : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

QString EmployeeFileText(const QList<Employee>& employees, QStringList* skipped)
{
    QStringList lines{QString::fromLatin1(kHeader)};
    for (const Employee& e : employees) {
        const QString id = e.id.trimmed();
        if (!IsDigitsOnly(id)) {
            if (skipped)
                *skipped << e.id;
            continue;
        }
        // Both values go in with one arg call, so a %1 inside a name stays as text. ID 12 named
        // Ann gives 12,12,Ann,,0,1980-10-31,0,AAA12,0000000000,0.
        lines << QStringLiteral("%1,%1,%2,,0,1980-10-31,0,AAA%1,0000000000,0").arg(id, FieldText(e.name));
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

// A line such as 12,x,af,3 gives the pair 12 and 3. Lines with another tag are passed over, and a
// repeated pair is kept once, where it was first met.
QList<QPair<QString, int>> FingerRecords(const QString& userText)
{
    QList<QPair<QString, int>> out;
    for (const QString& line : TextLines(userText)) {
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() < 4 || f[2].trimmed().compare(QLatin1String("af"), Qt::CaseInsensitive) != 0)
            continue;
        const QString id = f[0].trimmed(), finger = f[3].trimmed();
        if (!IsDigitsOnly(id) || finger.size() != 1 || !IsDigitsOnly(finger))
            continue;
        const QPair<QString, int> rec(id, finger.toInt());
        if (!out.contains(rec))
            out << rec;
    }
    return out;
}

QString FingerFileName(const QString& id, int finger)
{
    return QStringLiteral("%1_%2%3").arg(id).arg(finger).arg(QLatin1String(kFingerExt));
}

namespace {

// Rewrites one field of every employee line (the header stays).
template <class Change>
QString RewriteField(const QString& employeeText, int field, Change change)
{
    QStringList out;
    for (const QString& line : TextLines(employeeText)) {
        QStringList f = line.split(QLatin1Char(','));
        // A line too short to have the field passes through unchanged.
        if (line.startsWith(QLatin1Char('#')) || f.size() <= field) {
            out << line;
            continue;
        }
        f[field] = change(f[0].trimmed(), f[field]);
        out << f.join(QLatin1Char(','));
    }
    return out.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

} // namespace

QString MarkFingerFlags(const QString& employeeText, const QString& folder)
{
    const QDir dir(folder);
    return RewriteField(employeeText, 8, [&](const QString& id, const QString& old) {
        if (!IsDigitsOnly(id))
            return old;
        // Position n is finger n: files for fingers 0 and 3 alone give 1001000000.
        QString flags;
        for (int n = 0; n < 10; ++n)
            flags += dir.exists(FingerFileName(id, n)) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    });
}

QString MergeUmValues(const QString& employeeText, const QString& userText)
{
    QMap<QString, QString> values;
    for (const QString& line : TextLines(userText)) {
        const QStringList f = line.split(QLatin1Char(','));
        // A later um line for the same ID replaces the earlier value.
        if (f.size() >= 4 && f[2].trimmed().compare(QLatin1String("um"), Qt::CaseInsensitive) == 0)
            values.insert(f[0].trimmed(), FieldText(f[3]));
    }
    // An ID without a um line gets an empty field, whatever stood there before.
    return RewriteField(employeeText, 3, [&](const QString& id, const QString&) { return values.value(id); });
}

} // namespace prismara::amano
