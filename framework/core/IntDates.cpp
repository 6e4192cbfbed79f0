/*
 * Packs dates and times into decimal integers and converts dates between the Gregorian and the
 * tabular Hijri calendar. The integer has no calendar mark; IsHijriYMD judges by the year alone,
 * and swapping, month lengths and month steps branch on it. Both conversions pass through a
 * running day number, with 227015 as the offset between the two scales. Month steps take the day
 * limit from the target month, and for Hijri dates that limit is itself found through the
 * conversion.
 */
#include "framework/core/IntDates.h"

#include "framework/core/TextHelpers.h"

namespace prismara {
namespace {

// The zero of the original date values; a date not after it is "no date".
const QDate kDateZero(1899, 12, 30);

// Day number of a Gregorian date on a scale where the year begins in March.
long long gregorianYearBase(long long y)
{
    return (1461 * y) / 4 - 365 + 2 - y / 100 + y / 400 - y / 4000;
}

} // namespace

int EncodeYMD(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

void DecodeYMD(int ymd, int& year, int& month, int& day)
{
    // 20240315 splits into 2024, 3 and 15.
    year = ymd / 10000;
    month = (ymd % 10000) / 100;
    day = ymd % 100;
}

int YearOfYMD(int ymd) { return ymd / 10000; }
int MonthOfYMD(int ymd) { return (ymd % 10000) / 100; }
int DayOfYMD(int ymd) { return ymd % 100; }

void SetYMDDay(int& ymd, int day)
{
    ymd = EncodeYMD(YearOfYMD(ymd), MonthOfYMD(ymd), day);
}

int DateToYMD(const QDate& date)
{
    if (!date.isValid() || date <= kDateZero)
        return 0;
    return EncodeYMD(date.year(), date.month(), date.day());
}

int DateToYMD(const QDateTime& dateTime)
{
    return dateTime.isValid() ? DateToYMD(dateTime.date()) : 0;
}

QDate YMDToDate(int ymd)
{
    int y, m, d;
    DecodeYMD(ymd, y, m, d);
    return QDate(y, m, d);
}

QString YMDToText(int ymd)
{
    int y, m, d;
    DecodeYMD(ymd, y, m, d);
    return IntToStrZeroPad(2, d) + QLatin1Char('-') + IntToStrZeroPad(2, m) + QLatin1Char('-') + IntToStrZeroPad(4, y);
}

int TextToYMD(const QString& text)
{
    const SeparatorSet separators{'-', '.', '/', ':', '\\'};
    QString rest = text;
    // The three calls share rest and must run in this order; as arguments of one call their order
    // would not be fixed.
    const int day = ExtractIntToken(rest, separators);
    const int month = ExtractIntToken(rest, separators);
    const int year = ExtractIntToken(rest, separators);
    return EncodeYMD(year, month, day);
}

bool IsHijriYMD(int ymd)
{
    const int year = YearOfYMD(ymd);
    return year >= 1300 && year <= 1499;
}

void GregorianToHijri(int& day, int& month, int& year)
{
    long long y = year, m = month, d = day;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const long long b = 2 - y / 100 + y / 400 - y / 4000;
    const long long n = (1461 * y) / 4 - 365 + d + (306 * m - 324) / 10 + b - 227015;
    // Starts from a high estimate and steps down to the year whose preceding days t are fewer than
    // n. For 1-1-2000, n is 503107 and year 1420 has t = 502846, leaving day 261 of that year.
    y = (100 * n) / 35436 + 3;
    long long t;
    do {
        --y;
        t = (10631 * (y - 1) + 14) / 30;
    } while (!(n > t));
    d = n - t;
    // The month is found the same way: day 261 lies beyond the 236 days before month 9, so the
    // result is 25-9-1420.
    m = d / 29 + 3;
    long long s;
    do {
        --m;
        s = (59 * (m - 1) + 1) / 2;
    } while (!(d > s));
    d -= s;
    // Day 355 comes out as day 1 of month 13 and becomes day 30 of month 12.
    if (m > 12) { // the 355th day of a leap year
        m -= 1;
        d += 29;
    }
    day = int(d);
    month = int(m);
    year = int(y);
}

void HijriToGregorian(int& day, int& month, int& year)
{
    long long y = year - 1, m = month - 1;
    const long long n = (10631 * y + 14) / 30 + day + (59 * m + 1) / 2 + 227015;
    y = (4 * n) / 1461 + 3;
    long long r;
    do {
        --y;
        // In a year counted from March, 1 March gives r = 60, so a smaller r belongs to the year
        // before. For 25-9-1420, n is 730122; year 2000 gives r = 0, and 1999 gives 366, which is
        // day 1 of month 13, or 1-1-2000.
        r = n - gregorianYearBase(y);
    } while (!(r >= 60));
    m = (10 * r) / 306 + 3;
    long long g;
    do {
        --m;
        g = (306 * m - 324) / 10;
    } while (!(g < r));
    long long d = r - g;
    if (m > 12) {
        m -= 12;
        y += 1;
    }
    day = int(d);
    month = int(m);
    year = int(y);
}

int SwapCalendarYMD(int ymd)
{
    int y, m, d;
    DecodeYMD(ymd, y, m, d);
    if (IsHijriYMD(ymd))
        HijriToGregorian(d, m, y);
    else
        GregorianToHijri(d, m, y);
    return EncodeYMD(y, m, d);
}

// A Hijri month is measured by walking Gregorian days from its first day until the converted month
// number changes, stopping at 30. An impossible Gregorian month gives 0, which ClampYMDDay takes
// as a sign to leave the day alone.
int DaysInYMDMonth(int ymd)
{
    if (!IsHijriYMD(ymd)) {
        const QDate first(YearOfYMD(ymd), MonthOfYMD(ymd), 1);
        return first.isValid() ? first.daysInMonth() : 0;
    }
    int firstDay = ymd;
    SetYMDDay(firstDay, 1);
    QDate day = YMDToDate(SwapCalendarYMD(firstDay));
    int count = 1;
    while (count < 30) {
        day = day.addDays(1);
        if (MonthOfYMD(SwapCalendarYMD(DateToYMD(day))) != MonthOfYMD(ymd))
            break;
        ++count;
    }
    return count;
}

int ClampYMDDay(int ymd)
{
    const int days = DaysInYMDMonth(ymd);
    if (days > 0 && DayOfYMD(ymd) > days)
        SetYMDDay(ymd, days);
    return ymd;
}

int IncYMDMonths(int ymd, int n)
{
    int y, m, d;
    DecodeYMD(ymd, y, m, d);
    // Also keeps 0, "no date", at 0.
    if (m < 1 || m > 12)
        return 0;
    if (!IsHijriYMD(ymd)) {
        const QDate first(y, m, 1);
        if (!first.isValid())
            return 0;
        const QDate moved = first.addMonths(n);
        // Moving from the first of the month leaves the cut to qBound: 20240131 plus one month
        // gives 20240229.
        return DateToYMD(QDate(moved.year(), moved.month(), qBound(1, d, moved.daysInMonth())));
    }
    // Hijri months are counted in the Hijri calendar: a step through
    // Gregorian months can land in the same Hijri month.
    const long long months = 12LL * y + (m - 1) + n;
    // Months are counted from zero here: 14201205 plus 2 makes 17053, which is year 1421,
    // remainder 1, so month 2.
    const int year = int(months / 12);
    const int month = int(months % 12) + 1;
    const int first = EncodeYMD(year, month, 1);
    // A year outside the Hijri range would make the integer read as a Gregorian date.
    if (!IsHijriYMD(first))
        return 0;
    return EncodeYMD(year, month, qBound(1, d, DaysInYMDMonth(first)));
}

int IncYMDYears(int ymd, int n)
{
    return IncYMDMonths(ymd, 12 * n);
}

int EncodeHHMM(int hours, int minutes) { return hours * 100 + minutes; }

void DecodeHHMM(int hhmm, int& hours, int& minutes)
{
    hours = hhmm / 100;
    minutes = hhmm % 100;
}

int HHMMToMinutes(int hhmm)
{
    int h, m;
    DecodeHHMM(hhmm, h, m);
    return h * 60 + m;
}

// Whole days are not wrapped: 90 gives 130, and 1500 gives 2500.
int MinutesToHHMM(int minutes) { return (minutes / 60) * 100 + minutes % 60; }

int TimeToHHMM(const QTime& time)
{
    // Midnight is 0 as well, so the result alone cannot tell it from an invalid time.
    return time.isValid() ? EncodeHHMM(time.hour(), time.minute()) : 0;
}

int TimeToHHMM(const QDateTime& dateTime)
{
    return dateTime.isValid() ? TimeToHHMM(dateTime.time()) : 0;
}

} // namespace prismara
