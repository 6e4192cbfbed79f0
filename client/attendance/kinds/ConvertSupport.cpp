/*
 * Supplies the line loop and the parsing helpers that the converters build on. ConvertLines hands
 * each line to a converter's handler, which cuts it up with LineFields or Chars and checks values
 * with ToInt and RealDate. Those two throw ConvertError, which ConvertLines catches and turns into
 * a message with the file and line number.
 */
#include "client/attendance/kinds/ConvertSupport.h"

#include "platform/terminals/TransFiles.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

namespace prismara {

QString LineFields::Next()
{
    // The separator that ended the last field is still at the front. "a,,b" gives "a", leaving
    // ",,b", then an empty field, then "b".
    if (m_rest.startsWith(m_sep))
        m_rest.remove(0, 1);
    const qsizetype at = m_rest.indexOf(m_sep);
    QString field;
    if (at < 0) {
        field = m_rest;
        m_rest.clear();
    } else {
        field = m_rest.left(at);
        m_rest.remove(0, at);
    }
    return field;
}

int ToInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError{QStringLiteral("'%1' is not a valid integer value").arg(text)};
    return v;
}

int RealDate(int year, int month, int day)
{
    if (!QDate(year, month, day).isValid())
        throw ConvertError{QStringLiteral("%1/%2/%3 is not a valid date").arg(year).arg(month).arg(day)};
    return year * 10000 + month * 100 + day;
}

QString Chars(const QString& line, int from, int count)
{
    // Past the end of the line this gives a short or empty text, and ToInt rejects an empty one.
    return line.mid(from - 1, count);
}

bool ConvertLines(ReadContext& ctx, const QString& dest, const QString& source, const LineHandler& handle)
{
    if (source.isEmpty() || !QFile::exists(source))
        return ctx.Fail(QStringLiteral("The file \"%1\" does not exist").arg(source));
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ctx.Fail(QStringLiteral("Cannot open \"%1\": %2").arg(source, file.errorString()));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // Declared outside the loop so that a date or state set by one line still holds for the next.
    terminals::TEmp_Trans_Rec rec;
    rec.ClockId = ctx.settings.ClockId;
    QVector<terminals::TEmp_Trans_Rec> out;
    int lineNo = 0;
    QString failure;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        try {
            handle(line, rec, out);
        } catch (const ConvertError& e) {
            failure = QStringLiteral("%1, line %2: %3").arg(source).arg(lineNo).arg(e.text);
            break;
        }
    }
    QString writeError;
    // Written before the failure is reported, so the lines ahead of the bad one are kept.
    if (!terminals::AppendTransLines(dest, out, &writeError))
        return ctx.Fail(writeError);
    if (!failure.isEmpty())
        return ctx.Fail(failure);
    return true;
}

} // namespace prismara
