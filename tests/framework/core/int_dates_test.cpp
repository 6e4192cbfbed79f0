/*
 * Exercises calendar dates and times of day that are packed into plain integers: 20240305 is 5
 * March 2024 and 1437 is 14:37. Hijri and Gregorian dates share the same packing, so the year
 * alone tells which calendar a number belongs to, and month arithmetic has to work that out before
 * it can step or clamp. The tests go from packing and text, through conversion between the
 * calendars, to month lengths, stepping and clock text. Most cases are in tables whose failure
 * output names the input.
 */
#include "framework/core/IntDates.h"
#include "framework/core/TimeFormat.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(IntDates, BuildAndSplit)
{
    EXPECT_EQ(EncodeYMD(2024, 3, 5), 20240305);
    int y, m, d;
    DecodeYMD(14450901, y, m, d);
    EXPECT_EQ(y, 1445);
    EXPECT_EQ(m, 9);
    EXPECT_EQ(d, 1);
    int ymd = 20240315;
    SetYMDDay(ymd, 1);
    EXPECT_EQ(ymd, 20240301);
    EXPECT_EQ(DateToYMD(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))), 20231231);
    EXPECT_EQ(DateToYMD(QDate(2023, 12, 31)), 20231231);
    EXPECT_EQ(DateToYMD(QDate()), 0);
    // 30 December 1899 counts as the empty date and packs to 0, just as an invalid QDate does; the
    // next day is the first that gets a real number.
    EXPECT_EQ(DateToYMD(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DateToYMD(QDate(1899, 12, 31)), 18991231);
    EXPECT_EQ(YMDToDate(20240229), QDate(2024, 2, 29));
    EXPECT_FALSE(YMDToDate(20230229).isValid());
    EXPECT_FALSE(YMDToDate(0).isValid());
}

TEST(IntDates, TextForm)
{
    EXPECT_EQ(YMDToText(20240305), "05-03-2024");
    EXPECT_EQ(YMDToText(14450901), "01-09-1445");
    // Four different separators parse alike. A part that is not a number becomes 0 without
    // spoiling the rest: "5/x/2024" gives 2024 * 10000 + 0 * 100 + 5 = 20240005, so a nonzero
    // result can still be no real date.
    const struct { const char* in; int out; } cases[] = {
        {"5/3/2024", 20240305}, {"05-03-2024", 20240305}, {"5.3.2024", 20240305}, {"5:3\\2024", 20240305},
        {"5/x/2024", 20240005}, {"", 0}, {"garbage", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToYMD(c.in), c.out) << c.in;
}

TEST(IntDates, CalendarSwaps)
{
    // The direction follows from the year of the input. The pairs 20240706 to 14451230 and
    // 20240707 to 14460101 pin the turn of a Hijri year, where an error of one day would show at
    // once.
    const struct { int in, out; } cases[] = {
        {14000101, 19791120}, {14450901, 20240310}, {20240706, 14451230}, {20240707, 14460101},
        {13000101, 18821111}, {20250626, 14470101}, {14461230, 20250626}, {14451230, 20240706},
        {19791120, 14000101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwapCalendarYMD(c.in), c.out) << c.in;
    // Years 1300 to 1499 are taken as Hijri; the cases sit just inside and just outside the upper
    // end, and just below the lower one.
    EXPECT_TRUE(IsHijriYMD(14991230));
    EXPECT_FALSE(IsHijriYMD(15000101));
    EXPECT_FALSE(IsHijriYMD(12991230));
    EXPECT_TRUE(IsHijriYMD(14000101));
}

TEST(IntDates, EveryGregorianDayRoundTripsThroughHijri)
{
    int previous = 0;
    for (QDate day(623, 1, 1); day.year() < 4000; day = day.addDays(1)) {
        const int g = EncodeYMD(day.year(), day.month(), day.day());
        int d = day.day(), m = day.month(), y = day.year();
        GregorianToHijri(d, m, y);
        // The converters rewrite d, m and y in place, so the Hijri number has to be packed before
        // the way back overwrites them.
        const int h = EncodeYMD(y, m, d);
        ASSERT_GT(h, previous) << g; // Hijri days run on without gaps or repeats
        ASSERT_TRUE(d >= 1 && d <= 30 && m >= 1 && m <= 12) << g;
        HijriToGregorian(d, m, y);
        ASSERT_EQ(EncodeYMD(y, m, d), g);
        previous = h;
    }
}

TEST(IntDates, MonthLengthsAndSteps)
{
    // The twelfth Hijri month has 30 days in 1445 but 29 in 1446, so its length depends on the
    // year. 2100 is no leap year, being divisible by 100 but not by 400.
    const struct { int in, days; } lengths[] = {
        {14450912, 30}, {14451201, 30}, {14461201, 29}, {14450101, 30}, {14450201, 29},
        {20240215, 29}, {20230215, 28}, {20241231, 31}, {21000201, 28},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(DaysInYMDMonth(c.in), c.days) << c.in;

    EXPECT_EQ(IncYMDYears(20240229, 1), 20250228);
}

TEST(IntDates, MonthStepsStayInTheirCalendarAndClampTheDay)
{
    // The day is clamped against the month arrived at, not the one left: 20240431 plus one month
    // keeps day 31 because May has it, while a step of 0 trims it to 30. Steps cross years, so 13
    // months back from January 2024 is December 2022. A result of 0 means there is no valid
    // answer.
    const struct { int in, n, out; } steps[] = {
        {20240131, 1, 20240229},  {20240331, -1, 20240229}, {20240431, 1, 20240531}, // a day past the month's end
        {20240431, 0, 20240430},  {20231231, 1, 20240131},  {20240115, -13, 20221215},
        {20241531, 1, 0},         {18991130, 1, 0},          // no month / before the first date
        {14450901, 1, 14451001},  {14450930, 1, 14451029},  {14451230, 1, 14460130}, // Hijri months
        {14460130, -1, 14451230}, {14461230, 0, 14461229},  {14450115, -12, 14440115},
        {14991201, 1, 0},         {13000101, -1, 0},        // beyond the Hijri years
    };
    for (const auto& c : steps)
        EXPECT_EQ(IncYMDMonths(c.in, c.n), c.out) << c.in << " " << c.n;
    EXPECT_EQ(IncYMDYears(14451230, 1), 14461229);

    const struct { int in, out; } clamps[] = {
        {20240231, 20240229}, {20230229, 20230228}, {20240415, 20240415}, {14461230, 14461229}, {14451230, 14451230},
    };
    for (const auto& c : clamps)
        EXPECT_EQ(ClampYMDDay(c.in), c.out) << c.in;
}

TEST(IntDates, Times)
{
    EXPECT_EQ(EncodeHHMM(10, 5), 1005);
    int h, m;
    DecodeHHMM(1437, h, m);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(m, 37);
    // Packed times are not minute counts: 605 minutes are 10 * 60 + 5, packed as 10 * 100 + 5.
    EXPECT_EQ(MinutesToHHMM(605), 1005);
    EXPECT_EQ(HHMMToMinutes(1005), 605);
    EXPECT_EQ(TimeToHHMM(QTime(14, 37, 59)), 1437);
    EXPECT_EQ(TimeToHHMM(QDateTime(QDate(2024, 1, 1), QTime(0, 7))), 7);
    // An invalid time packs to 0, the same number as midnight.
    EXPECT_EQ(TimeToHHMM(QTime()), 0);
}

TEST(TimeFormat, TwelveHourWithArabicMarkers)
{
    // Minutes carry no leading zero, and both midnight and noon show hour 12, told apart by the
    // marker alone.
    const struct { QTime t; QString out; } cases[] = {
        {QTime(14, 5), QStringLiteral("2:5 م")}, {QTime(0, 0), QStringLiteral("12:0 ص")},
        {QTime(12, 30), QStringLiteral("12:30 م")}, {QTime(9, 45), QStringLiteral("9:45 ص")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeOfDay(c.t), c.out);
    EXPECT_EQ(FormatTimeOfDay(QTime()), "");
}
