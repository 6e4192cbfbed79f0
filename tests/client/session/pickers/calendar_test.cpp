// The calendar picker: its rules as tables of inputs and results, and the
// window driven through its controls.
#include "client/session/pickers/PickDate.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/IntDates.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// Cells are counted from 0 with Saturday first, so firstCell is 0 for a month starting on Saturday
// and 6 for one starting on Friday. Only the month of the start date matters to the layout: 10
// February 2023 gives cell 4, the Wednesday of 1 February.
TEST(CalendarState, MonthLayoutFirstCellAndLength)
{
    const struct { int date; bool hijri; int firstCell, days; } cases[] = {
        {20240601, false, 0, 30},  // 1 June 2024 is a Saturday: W11
        {20240301, false, 6, 31},  // 1 March 2024 is a Friday: W17
        {20240215, false, 5, 29},  // Thursday, leap February
        {20230210, false, 4, 28},  // Wednesday
        {14450912, true, 1, 30},   // 1 Ramadan 1445 = Sunday 10 March 2024
        {14461201, true, 4, 29},   // a 29-day Hijri month
        {14451201, true, 6, 30},   // 1445 is a leap year
    };
    for (const auto& c : cases) {
        CalendarState s;
        s.start(c.date, c.hijri);
        EXPECT_EQ(s.firstCell(), c.firstCell) << c.date;
        EXPECT_EQ(s.daysInMonth(), c.days) << c.date;
        // The four probes sit on both edges of the month. For March 2024 cell 6 is day 1, cell 36
        // is day 31, and cells 5 and 37 give 0, which means no day. June 2024 starts in cell 0, so
        // its probe before the month passes -1 and must give 0 as well.
        EXPECT_EQ(s.dayOfCell(c.firstCell), 1) << c.date;
        EXPECT_EQ(s.dayOfCell(c.firstCell - 1), 0) << c.date;
        EXPECT_EQ(s.dayOfCell(c.firstCell + c.days - 1), c.days) << c.date;
        EXPECT_EQ(s.dayOfCell(c.firstCell + c.days), 0) << c.date;
    }
}

// A date in the other calendar is converted, and one already in the asked calendar is kept. A day
// past the end of its month is cut to the last one: 20240431 becomes 20240430, and 14461230
// becomes 14461229 because that month has 29 days.
TEST(CalendarState, StartConvertsToTheAskedCalendarAndClampsTheDay)
{
    const struct { int date; bool hijri; int shown; } cases[] = {
        {20240310, true, 14450901},  {14450901, false, 20240310}, {20240431, false, 20240430},
        {14461230, true, 14461229},  {20240706, false, 20240706}, {14460101, true, 14460101},
    };
    for (const auto& c : cases) {
        CalendarState s;
        s.start(c.date, c.hijri);
        EXPECT_EQ(s.date(), c.shown) << c.date;
        EXPECT_EQ(s.hijri(), c.hijri);
    }
    // A date of 0 starts on today, shown in the asked calendar.
    CalendarState today;
    today.start(0, false);
    EXPECT_EQ(today.date(), DateToYMD(QDate::currentDate()));
    today.start(0, true);
    EXPECT_EQ(today.date(), SwapCalendarYMD(DateToYMD(QDate::currentDate())));
}

// A step keeps the day where it can and otherwise cuts it to the new month's length: 31 January
// 2024 plus one month is 29 February, and 29 February 2024 plus one year is 28 February 2025. A
// step that would leave the years 1911 to 2049, or 1334 to 1482 in Hijri, returns false and leaves
// the date alone.
TEST(CalendarState, ArrowsStepInTheShownCalendarAndStayInItsYears)
{
    const struct { int date; bool hijri; int months, years; bool moved; int out; } cases[] = {
        {20240131, false, 1, 0, true, 20240229},   {20240331, false, -1, 0, true, 20240229},
        {20241231, false, 1, 0, true, 20250131},   {20240229, false, 0, 1, true, 20250228},
        {14450901, true, 1, 0, true, 14451001},    {14450930, true, 1, 0, true, 14451029},
        {14451230, true, 0, 1, true, 14461229},    {14460115, true, -1, 0, true, 14451215},
        {20491215, false, 1, 0, false, 20491215},  {19110115, false, -1, 0, false, 19110115},
        {20490601, false, 0, 1, false, 20490601},  {14821201, true, 1, 0, false, 14821201},
        {13340101, true, 0, -1, false, 13340101},
    };
    for (const auto& c : cases) {
        CalendarState s;
        s.start(c.date, c.hijri);
        // A row with months set to 0 tests the year arrow.
        const bool moved = c.months ? s.stepMonths(c.months) : s.stepYears(c.years);
        EXPECT_EQ(moved, c.moved) << c.date;
        EXPECT_EQ(s.date(), c.out) << c.date;
    }
}

// The rows and calls share one state and depend on their order, since a month, a year or an OK
// that is taken changes the date the next one starts from.
TEST(CalendarState, TypedFieldsAndOk)
{
    CalendarState s;
    s.start(20240131, false);
    // The returned text is what the edit should show, and complete tells that the entry is
    // finished. "4" is kept but still open, "07" is finished with its zero, and the impossible
    // "45" and "00" fall back to "1".
    const struct { const char* in; const char* out; bool complete; } days[] = {
        {"4", "4", false}, {"45", "1", false}, {"00", "1", false}, {"31", "31", true}, {"07", "07", true},
    };
    for (const auto& c : days) {
        const auto t = s.typeDay(QString::fromLatin1(c.in));
        EXPECT_EQ(t.text, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(t.complete, c.complete) << c.in;
    }
    // "13" is no month: the current month comes back and the date stays.
    EXPECT_EQ(s.typeMonth(QStringLiteral("13")).text, QStringLiteral("1"));
    // Still the 31st: the days typed above, "07" among them, did not move the date either.
    EXPECT_EQ(s.date(), 20240131);
    // A month taken from the edit cuts the day to the new month's length.
    EXPECT_TRUE(s.typeMonth(QStringLiteral("02")).complete);
    EXPECT_EQ(s.date(), 20240229);
    // A year outside the shown calendar's range gives back the current year's text.
    EXPECT_EQ(s.typeYear(QStringLiteral("2050")).text, QStringLiteral("2024"));
    EXPECT_EQ(s.typeYear(QStringLiteral("1910")).text, QStringLiteral("2024"));
    EXPECT_TRUE(s.typeYear(QStringLiteral("2023")).complete);
    EXPECT_EQ(s.date(), 20230228);

    // OK takes the three edits together and keeps the current part for one that is empty or
    // unusable. After 20240430, a lone month "6" gives 20240630, and the last row changes nothing.
    // The day is cut to the month here too, so 31 April becomes 30 April.
    const struct { const char *d, *m, *y; int out; } oks[] = {
        {"31", "4", "2024", 20240430}, {"", "", "", 20240430},     {"", "6", "", 20240630},
        {"29", "2", "2023", 20230228}, {"99", "x", "1800", 20230228},
    };
    for (const auto& c : oks)
        EXPECT_EQ(s.confirm(QString::fromLatin1(c.d), QString::fromLatin1(c.m), QString::fromLatin1(c.y)), c.out)
            << c.d << "/" << c.m << "/" << c.y;

    // The range follows the calendar shown: 2024 is refused in Hijri, while 1446 is taken.
    CalendarState h;
    h.start(14450101, true);
    EXPECT_EQ(h.typeYear(QStringLiteral("2024")).text, QStringLiteral("1445"));
    EXPECT_TRUE(h.typeYear(QStringLiteral("1446")).complete);
    EXPECT_EQ(h.date(), 14460101);
}

TEST(CalendarState, ResultGoesToTheAskedCalendar)
{
    EXPECT_EQ(CalendarState::inCalendar(20240310, true), 14450901);
    EXPECT_EQ(CalendarState::inCalendar(14450901, false), 20240310);
    EXPECT_EQ(CalendarState::inCalendar(20240310, false), 20240310);
    // Here 0 stays 0 as an empty date, unlike in start, where it means today.
    EXPECT_EQ(CalendarState::inCalendar(0, true), 0);
}

TEST(CalendarWindow, CellsBoxArrowsAndKind)
{
    TTFormCalendar form(20240301, false);
    form.show();
    // Lets the pending show and layout events run before the cells' geometry is read.
    QApplication::processEvents();
    // 1 March 2024 is a Friday: W17; W11..W16 are cleared.
    for (int weekday = 1; weekday <= 6; ++weekday) {
        EXPECT_FALSE(form.Cell(1, weekday)->isEnabled());
        EXPECT_TRUE(form.Cell(1, weekday)->text().isEmpty());
    }
    EXPECT_EQ(form.Cell(1, 7)->text(), QStringLiteral("1"));
    // Week and weekday count from 1, so this is cell 5 * 7 + 0 = 35, and 35 - 6 + 1 = day 30.
    EXPECT_EQ(form.Cell(6, 1)->text(), QStringLiteral("30"));
    EXPECT_EQ(form.Cell(6, 2)->text(), QStringLiteral("31"));
    EXPECT_FALSE(form.Cell(6, 3)->isEnabled());
    EXPECT_EQ(form.BarCaption()->text(), QStringLiteral("01-03-2024"));
    // The box marks the chosen day by lying centred over its cell.
    EXPECT_EQ(form.Box()->geometry().center(), form.Cell(1, 7)->geometry().center());

    form.Cell(2, 3)->click();   // Monday of week 2: 4 March
    EXPECT_EQ(form.Date(), 20240304);
    EXPECT_EQ(form.Box()->geometry().center(), form.Cell(2, 3)->geometry().center());

    form.MonthArrow(true)->click();
    EXPECT_EQ(form.Date(), 20240404);
    EXPECT_EQ(form.EdtMonth()->text(), QStringLiteral("4"));

    form.KindButton(true)->click();
    EXPECT_TRUE(form.State().hijri());
    // Switching the calendar keeps the same day and only changes how it is written.
    EXPECT_EQ(form.Date(), SwapCalendarYMD(20240404));
    EXPECT_EQ(form.EdtYear()->text(), QStringLiteral("1445"));
    EXPECT_FALSE(form.Cell(6, 7)->isEnabled());

    // Typing the day "45" resets it to "1"; OK with an emptied year keeps the year.
    form.EdtDay()->clear();
    // The keys arrive one at a time, so "4" is accepted first and the reset comes with the "5".
    QTest::keyClicks(form.EdtDay(), QStringLiteral("45"));
    EXPECT_EQ(form.EdtDay()->text(), QStringLiteral("1"));
    form.EdtYear()->clear();
    // Day 1 comes from the edit, the month is still Ramadan, and the year falls back to 1445.
    form.BtnOk()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Date(), 14450901);
}

TEST(CalendarWindow, PickDateOkAndCancel)
{
    int date = 20240310;
    // PickDate does not return until its window closes, so the clicks are queued first and run
    // inside the window's own event loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTFormCalendar*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->State().hijri());
        form->KindButton(false)->click();   // a Gregorian pick comes back as Hijri
        // Cell 2 * 7 + 1 = 15 in March 2024, and 15 - 6 + 1 = day 10.
        form->Cell(3, 2)->click();          // Sunday 10 March 2024: week 3
        form->BtnOk()->click();
    });
    ASSERT_TRUE(PickDate(date, true));
    EXPECT_EQ(date, 14450901);

    // Cancel must drop the month step made in the window and leave the caller's date as the first
    // pick set it.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTFormCalendar*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->MonthArrow(true)->click();
        form->BtnCancel()->click();
    });
    EXPECT_FALSE(PickDate(date, true));
    EXPECT_EQ(date, 14450901);
}

} // namespace
} // namespace prismara
