/*
 * Takes a day's backup on SQLite and on PostgreSQL, then proves that a restore either brings back
 * the whole database or leaves it alone. The tests set the date first, since file names and
 * positions follow from it, then run the backup, alter the data and restore. Text snapshots of the
 * database taken before and after decide the outcome. Damaged, cut and missing backups have to end
 * in a BackupError with the altered data still in place.
 */
#include "tests/server/backup/BackupTestSupport.h"

#include "server/backup/BackupError.h"
#include "server/backup/DailyBackup.h"
#include "server/backup/MonthFile.h"
#include "server/backup/RestoreBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace prismara;
using namespace prismara::testing;

namespace {

const QDate kMay7(2024, 5, 7);

class BackupRestoreTest : public BackupFixture {
protected:
    // Takes the day's backup as the start-up would, with the connection closed.
    void dailyBackup()
    {
        conn().Close();
        DailyBackup(conn());
        // Opened again so that the later check that a restore closes the shared connection has
        // something to prove.
        conn().Open();
    }
    QString backupFile() const
    {
        // For 7 May 2024 this is 202405.bak on PostgreSQL, which gathers a month's sets in one
        // file, and 20240507.Zip on SQLite.
        return isPostgres() ? MonthFileName(backupFolder_, 2024, 5) : DayArchiveName(backupFolder_, kMay7);
    }
    // PostgreSQL counts sets inside the month file, so the first backup is 1; SQLite uses the day
    // of the month, so 7 May is 7. Tests that call restore() therefore have to back up on kMay7.
    int restorePosition() const { return isPostgres() ? 1 : 7; }
    void restore()
    {
        RestoreBackupSet(conn(), backupFolder_, QStringLiteral("2024"), 5, restorePosition());
    }
};

TEST_P(BackupRestoreTest, RestoreBringsBackEveryTable)
{
    setToday(kMay7);
    const QStringList before = snapshot();
    dailyBackup();
    ASSERT_TRUE(QFileInfo::exists(backupFile())) << errors_.join(u'\n').toStdString();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
    // Backups are for the server's user alone.
    EXPECT_EQ(QFile::permissions(backupFile()) & 0x0077, 0);
    EXPECT_EQ(QFileInfo(backupFolder_).permissions() & 0x0077, 0);
    EXPECT_EQ(QDir(backupFolder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(backupFile()).fileName()}); // no copies or scratch left behind

    changeEverything();
    // Without a real difference here, a restore that did nothing would pass the final comparison.
    ASSERT_NE(snapshot(), before);
    restore();
    EXPECT_FALSE(conn().Connected()); // the restore closed the shared connection
    EXPECT_EQ(snapshot(), before);
}

TEST_P(BackupRestoreTest, ListsTheMonthsSets)
{
    setToday(kMay7);
    dailyBackup();
    const QList<TBackupSetInfo> sets =
        ListBackupSets(conn().connectionParams(), backupFolder_, QStringLiteral("2024"), 5);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].Position, restorePosition());
    EXPECT_EQ(sets[0].BackupType, BackupSetFull);
    EXPECT_TRUE(RestoreFileExists(conn().connectionParams(), backupFolder_, QStringLiteral("2024"), 5));
    EXPECT_FALSE(RestoreFileExists(conn().connectionParams(), backupFolder_, QStringLiteral("2024"), 6));
}

// A missing or damaged backup is refused with a clear message and the
// database stays as it is.
TEST_P(BackupRestoreTest, BadBackupLeavesTheDatabaseUntouched)
{
    setToday(kMay7);
    dailyBackup();
    changeEverything();
    const QStringList changed = snapshot();

    // Renamed, not deleted: the intact archive is the source for both damaged copies below.
    QFile::rename(backupFile(), backupFile() + QStringLiteral(".away"));
    try {
        restore();
        FAIL() << "a missing backup restored";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist"))) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), changed);

    // The same archive with bytes in the middle overwritten.
    QFile::copy(backupFile() + QStringLiteral(".away"), backupFile());
    QFile::setPermissions(backupFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QFile f(backupFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // ReadWrite keeps the existing bytes, so the overwrite starts a third of the way in and
        // the start of the file stays intact.
        f.seek(f.size() / 3);
        f.write(QByteArray(4096, '\x5a'));
    }
    EXPECT_THROW(restore(), BackupError);
    EXPECT_EQ(snapshot(), changed);

    // Cut short.
    QFile::remove(backupFile());
    // QFile::copy refuses to overwrite, so the damaged file had to be removed first.
    QFile::copy(backupFile() + QStringLiteral(".away"), backupFile());
    QFile::setPermissions(backupFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::resize(backupFile(), QFileInfo(backupFile()).size() / 2);
    EXPECT_THROW(restore(), BackupError);
    EXPECT_EQ(snapshot(), changed);
}

TEST_P(BackupRestoreTest, RestoreNeedsAConfiguredDatabase)
{
    Tx11AdoConnection unset;
    EXPECT_THROW(RestoreBackupSet(unset, backupFolder_, QStringLiteral("2024"), 5, 1), BackupError);
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupRestoreTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
