/*
 * Keeps one date and a flag naming its calendar, and derives from them the month grid, the caption
 * and the answers to typed text. The start call comes first, because it brings the date into the
 * calendar the flag names, and later changes keep the two in step. Typed text that is no usable
 * number leaves the stored field as it was.
 */
#include "client/session/pickers/CalendarState.h"

#include "framework/core/IntDates.h"

#include <QDate>

namespace prismara {

namespace {

// A whole number of ASCII digits, or -1.
int DigitsValue(const QString& text)
{
    // The limit of six digits keeps toInt well inside the range of int.
    if (text.isEmpty() || text.size() > 6)
        return -1;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return -1;
    return text.toInt();
}

} // namespace

int SaturdayFirstRow(int gregorianYmd)
{
    // Qt counts Monday as 1 and Sunday as 7, so Saturday gives (6 + 1) % 7 + 1 = 1 and Friday
    // gives (5 + 1) % 7 + 1 = 7.
    const QDate d = YMDToDate(gregorianYmd);
    return d.isValid() ? (d.dayOfWeek() + 1) % 7 + 1 : 1;
}

void CalendarState::start(int date, bool hijri)
{
    hijri_ = hijri;
    if (date == 0)
        date = DateToYMD(QDate::currentDate());
    // Today is taken as a Gregorian date, so start(0, true) relies on this conversion as well.
    if (IsHijriYMD(date) != hijri)
        date = SwapCalendarYMD(date);
    date_ = ClampYMDDay(date);
}

int CalendarState::year() const { return YearOfYMD(date_); }
int CalendarState::month() const { return MonthOfYMD(date_); }
int CalendarState::day() const { return DayOfYMD(date_); }

QString CalendarState::captionText() const { return YMDToText(date_); }

int CalendarState::firstCell() const
{
    // The weekday is found from a Gregorian date, so a Hijri month start is converted on a copy
    // and date_ stays untouched.
    int first = date_;
    SetYMDDay(first, 1);
    return SaturdayFirstRow(hijri_ ? SwapCalendarYMD(first) : first) - 1;
}

int CalendarState::daysInMonth() const { return DaysInYMDMonth(date_); }

int CalendarState::dayOfCell(int cell) const
{
    // With the month starting in cell 3, cell 3 gives 3 - 3 + 1 = 1, while cell 2 gives 0 and
    // counts as empty.
    const int d = cell - firstCell() + 1;
    return d >= 1 && d <= daysInMonth() ? d : 0;
}

void CalendarState::setDate(int y, int m, int d)
{
    date_ = ClampYMDDay(EncodeYMD(y, m, qMax(1, d)));
}

void CalendarState::chooseDay(int d)
{
    if (d >= 1 && d <= daysInMonth())
        setDate(year(), month(), d);
}

void CalendarState::setHijri(bool hijri)
{
    if (hijri == hijri_)
        return;
    date_ = ClampYMDDay(SwapCalendarYMD(date_));
    hijri_ = hijri;
}

bool CalendarState::stepMonths(int n)
{
    const int moved = IncYMDMonths(date_, n);
    if (moved == 0 || YearOfYMD(moved) < firstYear() || YearOfYMD(moved) > lastYear())
        return false;
    date_ = moved;
    return true;
}

bool CalendarState::stepYears(int n) { return stepMonths(12 * n); }

CalendarState::Typed CalendarState::typeDay(const QString& text) const
{
    if (text.size() < 2)
        return {text, false};
    const int v = DigitsValue(text);
    if (v >= 1 && v <= 31)
        return {text, true};
    return {QStringLiteral("1"), false};
}

CalendarState::Typed CalendarState::typeMonth(const QString& text)
{
    if (text.size() < 2)
        return {text, false};
    const int v = DigitsValue(text);
    if (v < 1 || v > 12)
        return {QString::number(month()), false};
    // The current day goes along and is cut when the new month is shorter.
    setDate(year(), v, day());
    return {text, true};
}

CalendarState::Typed CalendarState::typeYear(const QString& text)
{
    if (text.size() < 4)
        return {text, false};
    const int v = DigitsValue(text);
    if (v < firstYear() || v > lastYear())
        return {QString::number(year()), false};
    setDate(v, month(), day());
    return {text, true};
}

int CalendarState::confirm(const QString& dayText, const QString& monthText, const QString& yearText)
{
    const int d = DigitsValue(dayText);
    const int m = DigitsValue(monthText);
    const int y = DigitsValue(yearText);
    // Each field falls back on its own, so a bad month does not discard a good year.
    setDate(y >= firstYear() && y <= lastYear() ? y : year(), m >= 1 && m <= 12 ? m : month(),
            d >= 1 && d <= 31 ? d : day());
    return date_;
}

int CalendarState::inCalendar(int date, bool hijri)
{
    return date != 0 && IsHijriYMD(date) != hijri ? SwapCalendarYMD(date) : date;
}

} // namespace prismara
