/*
 * Checks which backup files are left after a run of days or months, and how each is named. Plain
 * tests cover the pruning and naming helpers on their own; the fixture tests move the date, run
 * DailyBackup and look at the folder. SQLite writes one archive a day, while PostgreSQL adds a set
 * a day to a month file, so each engine has its own fixture. The backup settings are shared state
 * that carries the last backup date from one run to the next.
 */
#include "tests/server/backup/BackupTestSupport.h"

#include "server/backup/BackupError.h"
#include "server/backup/DailyBackup.h"
#include "server/backup/MonthFile.h"
#include "server/backup/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

// Hidden files are listed too, so a leftover scratch file would make the exact comparisons fail.
// Sorting by name puts the dated names in date order.
QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An empty file is enough where only the name counts. A failed ASSERT leaves just this helper; the
// calling test runs on.
void Touch(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The files are created out of date order on purpose: 20240502.Zip is made first and yet is the
// one left at count 1, so the name decides and not the time of writing.
TEST(KeepNewestFiles, KeepsTheLastNamesAsTextAndNeverEmptiesOnZero)
{
    QTemporaryDir dir;
    for (const char* name : {"20240502.Zip", "20240430.Zip", "20240501.Zip", "202405.bak", "notes.txt"})
        Touch(dir.filePath(QString::fromLatin1(name)));
    const QStringList all = Names(dir.path());

    struct Case {
        int count;
        QStringList zipsLeft;
    };
    // All cases share one folder and deletions add up, so the order matters: 0, -1 and 5 must
    // leave all three archives, then 2 drops 20240430.Zip and 1 drops 20240501.Zip.
    for (const Case& c : {Case{0, {"20240430.Zip", "20240501.Zip", "20240502.Zip"}},
                          Case{-1, {"20240430.Zip", "20240501.Zip", "20240502.Zip"}},
                          Case{5, {"20240430.Zip", "20240501.Zip", "20240502.Zip"}},
                          Case{2, {"20240501.Zip", "20240502.Zip"}},
                          Case{1, {"20240502.Zip"}}}) {
        KeepNewestFiles(c.count, dir.path(), QStringLiteral("*.Zip"));
        EXPECT_EQ(SortedBackupNames(dir.path(), QStringLiteral("*.Zip")), c.zipsLeft) << "count " << c.count;
    }
    // Other kinds of file are never touched.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("202405.bak"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.txt"))));
}

TEST(BackupNames, DayArchiveAndMonthFile)
{
    // The folder is given without a closing slash here and with one below; either way the path has
    // exactly one. An empty typed year leaves only the two-digit month.
    EXPECT_EQ(DayArchiveName(QStringLiteral("/b"), QDate(2024, 5, 7)), QStringLiteral("/b/20240507.Zip"));
    EXPECT_EQ(MonthFileName(QStringLiteral("/b/"), 2024, 5), QStringLiteral("/b/202405.bak"));
    EXPECT_EQ(MonthFileNameTyped(QStringLiteral("/b/"), QString(), 5), QStringLiteral("/b/05.bak"));
}

class SqliteDailyTest : public BackupFixture {};

// Count 3 over five days: the folder ends with the three newest archives;
// a second start on a day changes nothing.
TEST_P(SqliteDailyTest, FiveDaysWithACountOfThree)
{
    const QString folder = backupFolder_;
    for (int day = 1; day <= 5; ++day) {
        setToday(QDate(2024, 5, day));
        conn().Close();
        DailyBackup(conn());
        // Checked inside the loop because the archives of days 1 and 2 are gone by the end.
        ASSERT_TRUE(QFileInfo::exists(DayArchiveName(folder, QDate(2024, 5, day)))) << errors_.join(u'\n').toStdString();
    }
    EXPECT_EQ(Names(folder), (QStringList{"20240503.Zip", "20240504.Zip", "20240505.Zip"}));

    const QString today = DayArchiveName(folder, QDate(2024, 5, 5));
    const QDateTime written = QFileInfo(today).lastModified();
    const QByteArray bytes = [&] { QFile f(today); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    DailyBackup(conn());
    EXPECT_EQ(Names(folder), (QStringList{"20240503.Zip", "20240504.Zip", "20240505.Zip"}));
    // The names alone would not show a rewrite of today's archive, so both its time and its bytes
    // are compared.
    EXPECT_EQ(QFileInfo(today).lastModified(), written);
    QFile f(today);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_P(SqliteDailyTest, CountZeroDeletesNothing)
{
    // Zero means no limit: the two older files and today's archive all stay.
    BackupSettings().BackupCount = 0;
    QDir().mkpath(backupFolder_);
    for (const char* name : {"20240501.Zip", "20240502.Zip"})
        Touch(backupFolder_ + QString::fromLatin1(name));
    setToday(QDate(2024, 5, 3));
    DailyBackup(conn());
    EXPECT_EQ(Names(backupFolder_), (QStringList{"20240501.Zip", "20240502.Zip", "20240503.Zip"}));
}

// A copy left by an interrupted run is replaced by today's database.
TEST_P(SqliteDailyTest, StaleCopyIsOverwritten)
{
    QDir().mkpath(backupFolder_);
    // The leftover bears the database's own file name, which is also the name of the entry inside
    // the archive.
    const QString name = QFileInfo(database_->databaseName()).fileName();
    {
        QFile stale(backupFolder_ + name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    setToday(QDate(2024, 5, 3));
    DailyBackup(conn());
    const ZipReader reader(DayArchiveName(backupFolder_, QDate(2024, 5, 3)));
    EXPECT_EQ(reader.entryNames(), QStringList{name});
    // Each SQLite database file begins with this text, so the entry cannot be the stale content.
    // The loose copy must be gone from the folder afterwards.
    EXPECT_TRUE(reader.readAll(name).startsWith("SQLite format 3"));
    EXPECT_FALSE(QFileInfo::exists(backupFolder_ + name));
}

INSTANTIATE_TEST_SUITE_P(Engines, SqliteDailyTest, ::testing::Values(TestEngine::Sqlite), EngineParamName);

class PostgresDailyTest : public BackupFixture {
protected:
    // Counts the sets within one month file, not the files in the folder.
    int sets(int year, int month) { return int(ReadMonthSets(MonthFileName(backupFolder_, year, month)).size()); }
    void runDay(const QDate& day)
    {
        setToday(day);
        conn().Close();
        DailyBackup(conn());
    }
};

TEST_P(PostgresDailyTest, MonthFileGrowsOneSetADay)
{
    runDay(QDate(2024, 5, 7));
    EXPECT_EQ(sets(2024, 5), 1);
    // The date is kept as a year-month-day number: 2024 * 10000 + 5 * 100 + 7 = 20240507.
    EXPECT_EQ(BackupSettings().BackupLastDate, 20240507);
    runDay(QDate(2024, 5, 8));
    EXPECT_EQ(sets(2024, 5), 2);
    EXPECT_EQ(BackupSettings().BackupLastDate, 20240508);
    // A second start on the same day does nothing.
    const QDateTime written = QFileInfo(MonthFileName(backupFolder_, 2024, 5)).lastModified();
    runDay(QDate(2024, 5, 8));
    EXPECT_EQ(sets(2024, 5), 2);
    EXPECT_EQ(QFileInfo(MonthFileName(backupFolder_, 2024, 5)).lastModified(), written);
    // A new month starts a new file.
    runDay(QDate(2024, 6, 1));
    EXPECT_EQ(sets(2024, 6), 1);
    EXPECT_EQ(sets(2024, 5), 2);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

// Headless, nobody can answer the changed-date question: the later
// backups stay and no backup is taken.
TEST_P(PostgresDailyTest, DateWentBackKeepsLaterBackups)
{
    runDay(QDate(2024, 5, 8));
    runDay(QDate(2024, 5, 7));
    // The single set is the one from the 8th; the run dated the 7th added none and left the last
    // date as it was.
    EXPECT_EQ(sets(2024, 5), 1);
    EXPECT_EQ(BackupSettings().BackupLastDate, 20240508);
}

TEST_P(PostgresDailyTest, MonthFileOfAnotherDatabaseIsNotReplaced)
{
    runDay(QDate(2024, 5, 7));
    const QString file = MonthFileName(backupFolder_, 2024, 5);
    const QString other = backupFolder_ + QStringLiteral("other.dump");
    Touch(other);
    // Removed first so that the appended set starts a new file under the other database's name.
    QFile::remove(file);
    AppendMonthSet(file, other, QDateTime::currentDateTime(), QStringLiteral("someone_else"));
    // It has to be a later day: a second run on the 7th would be skipped anyway and prove nothing.
    runDay(QDate(2024, 5, 8));
    EXPECT_EQ(ReadMonthFile(file).Database, QStringLiteral("someone_else"));
    EXPECT_EQ(sets(2024, 5), 1);
}

TEST_P(PostgresDailyTest, CountOfThreeKeepsThreeMonthFiles)
{
    // One run in each of five months gives five files; the count applies to month files here, so
    // January and February go.
    for (int month = 1; month <= 5; ++month)
        runDay(QDate(2024, month, 10));
    EXPECT_EQ(SortedBackupNames(backupFolder_, QStringLiteral("*.bak")),
              (QStringList{"202403.bak", "202404.bak", "202405.bak"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresDailyTest, ::testing::Values(TestEngine::Postgres), EngineParamName);

} // namespace
