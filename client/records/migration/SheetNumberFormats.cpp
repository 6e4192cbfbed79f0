/*
 * Judges whether a spreadsheet number format shows a date, a time, both or a plain number, and
 * turns a cell's serial into the matching Qt value. The kind comes either from a format id or from
 * a scan of a format code, and SerialToValue then applies it to the number. Serials that cannot be
 * shown under their kind fall back to PlainNumber. The functions keep no state between calls.
 */
#include "client/records/migration/SheetNumberFormats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace prismara {

NumberKind BuiltInFormatKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return NumberKind::Date;
    if (id == 46)
        return NumberKind::Elapsed;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47 || id == 32 || id == 33)
        return NumberKind::Time;
    if (id == 22)
        return NumberKind::DateTime;
    return NumberKind::Number;
}

// One pass collects flags and the kind is settled only at the end, since an "m" cannot be judged
// until the rest is seen. "h:mm AM/PM" gives Time, "mm/yyyy" Date, "d h:mm" DateTime and "[h]:mm"
// Elapsed.
NumberKind FormatCodeKind(const QString& code)
{
    bool date = false, time = false, month = false, elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;   // the next character is shown as it is (or is padding)
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // [h], [mm], [ss]: elapsed time; anything else is a colour or locale.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's')
                && inside.count(inside.at(0)) == inside.size())
                time = elapsed = true;
            i = end;
            continue;
        }
        const QString rest = code.mid(i, 5).toUpper();
        if (rest.startsWith(u"AM/PM") || rest.startsWith(u"A/P")) {
            time = true;
            // The loop's own ++i takes the last character, so 4 steps over the five of AM/PM and 2
            // over the three of A/P.
            i += rest.startsWith(u"AM/PM") ? 4 : 2;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y': case u'd': date = true; break;
        case u'h': case u's': time = true; break;
        case u'm': month = true; break;
        default: break;
        }
    }
    // "m" alone is a month; beside hours or seconds it is minutes.
    date = date || (month && !time);
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    if (elapsed)
        return NumberKind::Elapsed;
    return time ? NumberKind::Time : NumberKind::Number;
}

QVariant PlainNumber(double value)
{
    // Below this limit, just under 2^53, a double holds whole numbers exactly and the cast cannot
    // overflow. NaN and infinities fail the test and stay doubles.
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return qlonglong(value);
    return value;
}

QVariant SerialToValue(double serial, NumberKind kind, bool date1904)
{
    // Serials run to 9999-12-31; a negative one is no date.
    if (kind == NumberKind::Number || !std::isfinite(serial) || serial < 0 || serial >= 2958466
        || (kind == NumberKind::Elapsed && serial >= 1))
        return PlainNumber(serial);
    // 45000.5 as a DateTime splits into day 45000 and 43,200,000 ms, which gives 2023-03-15 12:00.
    double day = std::floor(serial);
    qint64 ms = std::llround((serial - day) * 86'400'000.0);
    // A fraction just under 1 can round up to a full day, which QTime cannot hold, so it is
    // carried into the day.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        day += 1;
    }
    const QTime clock = QTime::fromMSecsSinceStartOfDay(int(ms));
    // Whole days are dropped here: 1.25 under Time gives 06:00.
    if (kind == NumberKind::Time || kind == NumberKind::Elapsed)
        return clock;
    // In the 1900 system serial 59 is 28 February and 61 is 1 March; 60 also comes out as 28
    // February.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(day));
    else if (day < 60)
        date = QDate(1899, 12, 31).addDays(qint64(day));   // 60 is the 29 February 1900 that never was
    else
        date = QDate(1899, 12, 30).addDays(qint64(day));
    if (kind == NumberKind::Date)
        return date;
    return QDateTime(date, clock, Qt::UTC);
}

} // namespace prismara
