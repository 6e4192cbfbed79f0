#pragma once
// What the calendar picker shows and does, without a window: the current
// date in one calendar, the month laid out on 42 cells (six weeks of seven
// days, Saturday first), the arrows, the typed fields and OK.
#include <QString>

namespace prismara {

// The years the picker offers in each calendar.
inline constexpr int kFirstGregorianYear = 1911;
inline constexpr int kLastGregorianYear = 2049;
inline constexpr int kFirstHijriYear = 1334;
inline constexpr int kLastHijriYear = 1482;

// The weekday row of a Gregorian date: Saturday 1, Sunday 2, ... Friday 7.
int SaturdayFirstRow(int gregorianYmd);

class CalendarState {
public:
    static constexpr int kCells = 42;

    // The starting date of the picker: date in the asked calendar (0 for
    // today), the day cut to its month's length.
    void start(int date, bool hijri);

    int date() const { return date_; }
    bool hijri() const { return hijri_; }
    int year() const;
    int month() const;
    int day() const;
    // "DD-MM-YYYY".
    QString captionText() const;

    // Cell index (0..41, week by week, Saturday first within a week) of the
    // month's first day, and the number of days of the month.
    int firstCell() const;
    int daysInMonth() const;
    // The day shown in a cell (0 for an empty cell).
    int dayOfCell(int cell) const;
    int cellOfCurrentDay() const { return firstCell() + day() - 1; }

    void chooseDay(int day);
    // Converts the current date to the other calendar when the choice differs.
    void setHijri(bool hijri);
    // Months or years on or back in the current calendar; a step that would
    // leave the calendar's years is not taken (false).
    bool stepMonths(int n);
    bool stepYears(int n);

    int firstYear() const { return hijri_ ? kFirstHijriYear : kFirstGregorianYear; }
    int lastYear() const { return hijri_ ? kLastHijriYear : kLastGregorianYear; }

    // Typing. Each answers what the edit should hold and whether the focus
    // moves on; a complete month or year is taken into the date.
    struct Typed {
        QString text;
        bool complete = false;
    };
    Typed typeDay(const QString& text) const;
    Typed typeMonth(const QString& text);
    Typed typeYear(const QString& text);

    // OK: the date of the three edits. An edit that is empty or out of range
    // keeps the current field; the day is cut to the month's length.
    int confirm(const QString& dayText, const QString& monthText, const QString& yearText);

    // The picked date in the calendar the caller asked for.
    static int inCalendar(int date, bool hijri);

private:
    void setDate(int year, int month, int day);
    int date_ = 0;
    bool hijri_ = false;
};

} // namespace prismara
