/*
 * Checks the client helpers for temp files, for date and time text, and for numbers kept as
 * setting text. The temp file tests run with the app folder pointed at a temporary directory. The
 * date tests write to GeneralSetup and FormatSettings, which outlive a test, so they copy what
 * they change first and put it back at the end. ApplyDateFormat has to follow a change of
 * GeneralSetup before the formatted text is read.
 */
#include "client/session/ClientFiles.h"
#include "client/session/GeneralSettings.h"
#include "framework/core/AppPaths.h"
#include "framework/core/LetterPairs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara {
namespace {

class ClientFilesTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolderForTesting(dir_.path()); }
    // The override would outlast the test if it were not replaced here; dir_ is deleted soon
    // after, when the fixture is destroyed.
    void TearDown() override { SetAppFolderForTesting(QString()); }
    QTemporaryDir dir_;
};

TEST_F(ClientFilesTest, TempNamesLiveInThisClientsOwnFolder)
{
    const QString name = NewTempFileName(QStringLiteral(".gif"), true);
    const QString folder = ProcessTempFolder();
    EXPECT_TRUE(folder.endsWith(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/')));
    EXPECT_TRUE(name.startsWith(folder));
    // 32 upper-case hex digits stand between the folder and the extension; with neither asked for,
    // those 32 characters are the whole name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/[0-9A-F]{32}\\.gif$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(NewTempFileName(QString(), false).size(), 32);
    EXPECT_NE(NewTempFileName(QString(), false), NewTempFileName(QString(), false));
}

TEST_F(ClientFilesTest, ClearingRemovesFilesAndLinksButNotFoldersOrLinkTargets)
{
    const QString folder = ProcessTempFolder();
    QDir().mkpath(folder + QStringLiteral("sub"));
    QFile f(folder + QStringLiteral("a.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString outside = dir_.filePath(QStringLiteral("keep.txt"));
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.close();
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("link")));
    ClearProcessTempFolder();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("a.tmp")));
    // QFile::exists() follows a link and would also say false for one whose target is gone, so the
    // link itself is asked.
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QDir(folder + QStringLiteral("sub")).exists());
}

TEST_F(ClientFilesTest, StaleFoldersOfEndedClientsGoAndOthersStay)
{
    // Linux process IDs end at 4194304, so no running client there can own this number. "keepme"
    // is not a number and must be left alone.
    const QString stale = TempFolder() + QStringLiteral("999999999/");
    const QString foreign = TempFolder() + QStringLiteral("keepme/");
    QDir().mkpath(stale);
    QDir().mkpath(foreign);
    QDir().mkpath(ProcessTempFolder());
    RemoveStaleClientTempFolders();
    EXPECT_FALSE(QDir(stale).exists());
    EXPECT_TRUE(QDir(foreign).exists());
    EXPECT_TRUE(QDir(ProcessTempFolder()).exists());
}

TEST(ClientDates, DayMonthYearTextHasLeadingZeros)
{
    // The number splits as year * 10000 + month * 100 + day: 20240305 is 2024, 3 and 5.
    EXPECT_EQ(YMDToDMYText(20240305), QStringLiteral("05/03/2024"));
    EXPECT_EQ(YMDToDMYText(14450101), QStringLiteral("01/01/1445"));
}

TEST(ClientDates, DateFormatUsesTheSeparatorAndAsciiDigitsInBothLanguages)
{
    const TSetupDataRec_ saved = GeneralSetup;
    GeneralSetup.DateFormat = QStringLiteral("dd/mm/yyyy");
    GeneralSetup.DateSeparator = QStringLiteral("/");
    ApplyDateFormat();
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        QApplication::setLayoutDirection(dir);
        EXPECT_EQ(FormatDateText(QDate(2024, 12, 25)), QStringLiteral("25/12/2024"));
    }
    // The "/" in the pattern stands for the separator, so dd/mm/yyyy with "-" gives 25-12-2024.
    GeneralSetup.DateSeparator = QStringLiteral("-");
    ApplyDateFormat();
    EXPECT_EQ(FormatDateText(QDate(2024, 12, 25)), QStringLiteral("25-12-2024"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    GeneralSetup = saved;
    ApplyDateFormat();
}

TEST(ClientDates, ApplyDateFormatSetsTheTimeAndLongDateFormats)
{
    const TSetupDataRec_ saved = GeneralSetup;
    const TFormatSettings savedFormats = FormatSettings;
    // Seeded with values other than the expected ones, so the checks below show that
    // ApplyDateFormat replaced them.
    FormatSettings.ShortTimeFormat = QStringLiteral("h:n");
    FormatSettings.LongDateFormat = QStringLiteral("dddd");
    GeneralSetup.DateFormat = QStringLiteral("yyyy/mm/dd");
    GeneralSetup.DateSeparator = QStringLiteral(".");
    ApplyDateFormat();
    EXPECT_EQ(FormatSettings.ShortDateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(FormatSettings.ShortTimeFormat, QStringLiteral("HH:mm"));
    EXPECT_EQ(FormatSettings.LongDateFormat, QStringLiteral("hh:mm tt"));
    EXPECT_EQ(FormatDateText(QDate(2024, 12, 25)), QStringLiteral("2024.12.25"));
    EXPECT_EQ(FormatTimeText(QTime(13, 5, 9)), QStringLiteral("13:05"));
    GeneralSetup = saved;
    FormatSettings = savedFormats;
}

TEST(ClientDates, TimeTextFollowsTheProgramsTimeFormats)
{
    const TFormatSettings saved = FormatSettings;
    // A single letter drops the leading zero (h:n gives 13:5), n and mm both give minutes, and tt
    // switches to the 12-hour clock.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {{"hh:nn:ss", "13:05:09"}, {"h:n", "13:5"}, {"hh:mm tt", "01:05 PM"}, {"HH:mm", "13:05"}};
    for (const auto& c : cases) {
        FormatSettings.LongTimeFormat = QString::fromLatin1(c.format);
        EXPECT_EQ(FormatTimeText(QTime(13, 5, 9), true), QString::fromLatin1(c.expected)) << c.format;
    }
    FormatSettings = saved;
}

TEST(SettingValues, NumbersAreStoredWithAPoint)
{
    EXPECT_EQ(SettingDoubleText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(SettingDoubleText(0), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("1.25"), 9), 1.25);
    // A comma is read as a decimal point too; the second argument, 9, comes back for text that is
    // not a number.
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("1,25"), 9), 1.25);
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("x"), 9), 9);
}

} // namespace
} // namespace prismara
