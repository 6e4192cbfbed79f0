// The monitor's list without a window or server: badge keys, the ignore
// time, bad lines, repeated punches, unknown badges, and the names and
// values that go into statements and paths.
#include "client/attendance/monitor/EmployeeLookup.h"
#include "client/attendance/monitor/MonitorList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;

// Zeros are added in front up to the width, but a longer number is never cut: 4294967296 stays
// whole at width 5. That number is also one more than 32 bits can hold. An empty result means the
// badge was refused, as for signs, letters, quotes, empty text and a number of 19 digits.
TEST(MonitorBadge, PaddedToTheBadgeWidthAndDigitsOnly)
{
    const struct {
        const char* in;
        int digits;
        const char* out;
    } cases[] = {
        {"417", 5, "00417"},       {"0417", 5, "00417"},     {"00417", 5, "00417"},
        {"4294967296", 5, "4294967296"}, {"9999999999", 10, "9999999999"}, {"0", 3, "000"},
        {"1' OR '1'='1", 5, ""},   {"12a", 5, ""},           {"", 5, ""},
        {"-5", 5, ""},             {"1234567890123456789", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadBadge(QString::fromUtf8(c.in), c.digits), QString::fromLatin1(c.out)) << c.in;
}

// Punch times are minutes of the day: 07:00 is 420, so 419 lies before it and 420 itself is kept.
TEST(MonitorIgnoreTime, BeforeTheTimeIsIgnoredOnlyWhenSwitchedOn)
{
    EXPECT_TRUE(IsBeforeIgnoreTime(true, QStringLiteral("07:00"), 6 * 60 + 59));
    EXPECT_FALSE(IsBeforeIgnoreTime(true, QStringLiteral("07:00"), 7 * 60));
    EXPECT_FALSE(IsBeforeIgnoreTime(false, QStringLiteral("07:00"), 0));
    // A time that cannot be read ignores nothing, so a bad setting loses no punches.
    EXPECT_FALSE(IsBeforeIgnoreTime(true, QStringLiteral("not a time"), 0));
    // One hour digit and added seconds are accepted as well.
    EXPECT_TRUE(IsBeforeIgnoreTime(true, QStringLiteral("7:00:00"), 419));
}

class MonitorFile : public ::testing::Test {
protected:
    // Each call writes a new file, t1, t2 and so on. The file is closed when f goes out of scope,
    // so its bytes are on disk before the caller reads it.
    QString write(const QByteArray& bytes)
    {
        const QString name = dir.path() + QStringLiteral("/t%1.Tmp").arg(++count);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return name;
    }
    // Stands in for the employee table: it knows only 00417 and notes each badge it is asked for.
    // The returned function points back to the fixture and must not outlive it.
    EmployeeFinder finder()
    {
        return [this](const QString& badge) {
            asked << badge;
            TEmployeeMatch m;
            if (badge == QLatin1String("00417")) {
                m.found = true;
                m.empId = 17;
                m.name = QStringLiteral("Salma");
            }
            return m;
        };
    }
    QTemporaryDir dir;
    int count = 0;
    // Lets a test check which badges were looked up, and that a refused one never was.
    QStringList asked;
};

// Seven lines go in. Two are bad and one is a repeat, which leaves four processed; one of these is
// before the ignore time, so three rows are listed.
TEST_F(MonitorFile, BadLinesAreCountedAndTheRestIsRead)
{
    TMonitorList list;
    TProcessOptions o;
    o.ignoreOn = true;
    o.ignoreTime = QStringLiteral("07:00");
    const QString file = write("20240305,417,478,0,3,\r\n"       // 07:58 in, Salma
                               "20240305,00417,478,0,3,\r\n"     // the same punch again
                               "garbage\r\n"                     // bad
                               "20240305,1' OR '1'='1,480,0,3,\r\n" // bad badge
                               "20240305,123,419,0,3,\r\n"       // 06:59, ignored
                               "20240306,123,420,1,3,cam01\r\n"  // 07:00 out, unknown
                               "20240306,9999999999,600,2,3,\r\n");
    const TMonitorCounters c = list.ProcessTransFile(file, o, finder(), false);
    EXPECT_EQ(c.errors, 2);
    EXPECT_EQ(c.processed, 4);  // the repeated punch counts once
    // 5 and 6 March.
    EXPECT_EQ(c.days, 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Rows()[0].EmpName, QStringLiteral("Salma"));
    EXPECT_EQ(list.Rows()[0].Emp_id, 17);
    // Minute 478 is 7 times 60 plus 58.
    EXPECT_EQ(list.Rows()[0].TrTime, QStringLiteral("07:58"));
    EXPECT_EQ(list.Rows()[0].Trans_Date, QStringLiteral("05-03-2024"));
    EXPECT_TRUE(list.Rows()[0].Check_in);
    EXPECT_EQ(list.Rows()[1].EmpName, QStringLiteral("New Employee"));
    // Without an employee the badge's number serves as the id, 123, while BadgeNo keeps the padded
    // form.
    EXPECT_EQ(list.Rows()[1].Emp_id, 123);
    EXPECT_EQ(list.Rows()[1].BadgeNo, QStringLiteral("00123"));
    EXPECT_TRUE(list.Rows()[1].Check_out);
    EXPECT_EQ(list.Rows()[1].Photo_out, QStringLiteral("cam01"));
    EXPECT_EQ(list.Rows()[2].BadgeNo, QStringLiteral("9999999999"));
    // A refused badge turns into empty text, which must never be looked up.
    EXPECT_FALSE(asked.contains(QString()));

    // The same file again (terminals give their whole log each time) adds
    // and counts nothing; a missing file does nothing.
    const TMonitorCounters again = list.ProcessTransFile(file, o, finder(), false);
    EXPECT_EQ(again.added, 0);
    // The ignored punch is not counted again either, though it never got a row.
    EXPECT_EQ(again.processed, 0);
    EXPECT_EQ(again.days, 0);
    // Bad lines are not remembered, so they count as errors on every reading.
    EXPECT_EQ(again.errors, 2);
    EXPECT_EQ(list.ProcessTransFile(dir.path() + QStringLiteral("/none"), o, finder(), false).processed, 0);
    EXPECT_EQ(list.Count(), 3);
}

// These lines are split by spaces and give the time as hours and minutes. Badge 0 is passed over
// without an error, while 2575 is no time of day and counts as one, leaving only 417.
TEST_F(MonitorFile, BioStarLinesSkipBadgeZeroAndCarryTheTerminal)
{
    TMonitorList list;
    TProcessOptions o;
    o.suprema = true;
    // The terminal's number comes from the options and ends up in the row's ClockType.
    o.clockId = 9;
    const QString file = write("417 x 20240305 0758\n0 x 20240305 0800\n12 x 20240305 2575\n");
    const TMonitorCounters c = list.ProcessTransFile(file, o, finder(), true);
    EXPECT_EQ(c.errors, 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Rows()[0].ClockType, 9);
    // The line does not say whether it was an entry or an exit, so neither is set.
    EXPECT_FALSE(list.Rows()[0].Check_in);
    EXPECT_FALSE(list.Rows()[0].Check_out);
}

// Names cannot be passed as quoted values, so they are checked before a statement is built; values
// are checked or quoted according to their kind.
TEST(MonitorStatements, NamesAreCheckedAndValuesQuoted)
{
    const TTablePick pick{QStringLiteral("Employees"), QStringLiteral("Emp_id"), QStringLiteral("Name_e"),
                          QStringLiteral("EMp_Image1"), QStringLiteral("Badge")};
    const QStringList columns{QStringLiteral("Emp_id"), QStringLiteral("Name_e"), QStringLiteral("EMp_Image1"),
                              QStringLiteral("Badge")};
    EXPECT_TRUE(CheckPick(pick, columns).isEmpty());
    TTablePick bad = pick;
    // The closing bracket would end the quoted name early. The name is also added to the known
    // columns, so it must be refused for its form and not merely for being unknown.
    bad.badgeField = QStringLiteral("Badge] = 1 or [x");
    EXPECT_FALSE(CheckPick(bad, columns + QStringList{bad.badgeField}).isEmpty());
    bad = pick;
    // Well formed, but not a column of the table.
    bad.nameField = QStringLiteral("Salary");
    EXPECT_FALSE(CheckPick(bad, columns).isEmpty());
    bad = pick;
    bad.table = QStringLiteral("Employees;drop table Clocks");
    EXPECT_FALSE(CheckPick(bad, columns).isEmpty());

    // AutoNo is selected although it is not part of the pick; stored photos are fetched by it.
    EXPECT_EQ(BadgeLookupSql(pick, QStringLiteral("00417")),
              QStringLiteral("Select [AutoNo],[Emp_id],[Name_e],[EMp_Image1] From [Employees] Where [Badge] = '00417'"));
    // A badge that is not all digits gives no statement at all, and so is not quoted and searched
    // for.
    EXPECT_TRUE(BadgeLookupSql(pick, QStringLiteral("1' OR '1'='1")).isEmpty());

    QString error;
    // The id stands as a bare number and the name as quoted text with its quote doubled, so O'Hara
    // becomes 'O''Hara'.
    EXPECT_EQ(SearchSql(pick, QStringLiteral("17"), QStringLiteral("O'Hara"), &error),
              QStringLiteral("Select [AutoNo],[Emp_id],[Badge],[Name_e],[EMp_Image1] From [Employees] "
                             "Where [Emp_id] = 17 and [Name_e] = 'O''Hara'"));
    // An unquoted id has to be a number; anything else gives an empty statement and an error text.
    EXPECT_TRUE(SearchSql(pick, QStringLiteral("1 or 1=1"), QString(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// The name comes from a terminal's file and is used to find a photo, so it must not lead out of
// the folder.
TEST(MonitorPhotoNames, OnlyPlainFileNames)
{
    // Spaces and a dot inside the name are allowed.
    for (const char* ok : {"cam01", "photo_2.jpg", "A b"})
        EXPECT_TRUE(IsPlainFileName(QString::fromLatin1(ok))) << ok;
    // Both kinds of slash are refused, as are an empty name and one that begins with a dot.
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "", "/etc/passwd", ".hidden"})
        EXPECT_FALSE(IsPlainFileName(QString::fromLatin1(bad))) << bad;
}
