/*
 * Converts a transaction record to its comma-separated line and back without quoting or escaping;
 * Text comes last, so it is the one field that can hold commas and still be read back whole.
 */
#include "platform/terminals/TransRecord.h"

#include <QStringList>

namespace prismara::terminals {

QByteArray TransLine(const TEmp_Trans_Rec& rec)
{
    QByteArray line;
    line += QByteArray::number(rec.TransDate);
    line += ',';
    // left() counts QString characters, before UTF-8 makes some of them longer.
    line += rec.Badge.left(TEmp_Trans_Rec::MaxBadge).toUtf8();
    line += ',';
    line += QByteArray::number(rec.Minutes);
    line += ',';
    line += QByteArray::number(rec.State);
    line += ',';
    line += QByteArray::number(rec.ClockId);
    line += ',';
    line += rec.Text.toUtf8();
    line += "\r\n";
    return line;
}

bool ParseTransLine(const QString& text, TEmp_Trans_Rec& rec)
{
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() < 6)
        return false;
    bool okDate = false, okMinutes = false, okClock = false;
    // The numbers are converted into locals first, so rec is unchanged when false is returned.
    const int date = parts[0].trimmed().toInt(&okDate);
    const int minutes = parts[2].trimmed().toInt(&okMinutes);
    const int clock = parts[4].trimmed().toInt(&okClock);
    if (!okDate || !okMinutes || !okClock)
        return false;
    rec.TransDate = date;
    rec.SetBadge(parts[1]);
    rec.Minutes = minutes;
    const QString state = parts[3].trimmed();
    rec.State = state == QLatin1String("0") ? 0 : state == QLatin1String("1") ? 1 : 2;
    rec.ClockId = static_cast<qint16>(clock);
    // Puts back commas that were part of Text: parts a and b from index 5 on become "a,b".
    rec.Text = parts.mid(5).join(QLatin1Char(','));
    return true;
}

bool IsDigitsOnly(const QString& text)
{
    // Trimming serves only this blank test; " 12" still fails below because of its blank.
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace prismara::terminals
