/*
 * Runs the backup code end to end on real files and databases, from the archive of a storage
 * folder to a restore started in the window. The backup day is fixed in each test, because it
 * decides the archive and month file names and whether a day's work is already done. Message boxes
 * and the end of the program are replaced by functions of the test, which lets the restore run to
 * its finish and be checked afterwards. Snapshots taken before the changes and after the restore
 * decide whether the data came back.
 */
#include "tests/server/backup/BackupTestSupport.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "server/backup/DailyBackup.h"
#include "server/backup/MonthFile.h"
#include "server/backup/RestoreDataBase.h"
#include "server/backup/ZipArchive.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

// Makes the missing folders on the way, so a test can name a file several levels down. A failed
// open is recorded as a test failure but ends only this helper, not the test that called it.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The storage folder goes into the day archive with every sub-folder level.
TEST(ArchiveFolder, ZipsAllLevelsOnceADay)
{
    QTemporaryDir storage;
    QTemporaryDir backups;
    // A fixed day keeps both runs below on the same date, even when the test passes midnight.
    SetBackupTodayForTesting([] { return QDate(2024, 5, 7); });
    WriteFile(storage.filePath(QStringLiteral("A1B2.jpg")), "top");
    WriteFile(storage.filePath(QStringLiteral("2024/05/deep/C3D4.pdf")), "deep");
    // A link leading out of the storage folder. The expected entries hold neither the link nor
    // anything behind it, so the walk must not follow it.
    QFile::link(QStringLiteral("/etc"), storage.filePath(QStringLiteral("outside")));

    ASSERT_TRUE(ArchiveFolder(storage.path(), backups.path()));
    const QString zip = DayArchiveName(backups.path(), QDate(2024, 5, 7));
    const ZipReader reader(zip);
    QStringList names = reader.entryNames();
    names.sort();
    // Folders have entries of their own, ending in a slash. Sorting makes the order independent of
    // the walk and puts the digits before the letter A.
    EXPECT_EQ(names, (QStringList{"2024/", "2024/05/", "2024/05/deep/", "2024/05/deep/C3D4.pdf", "A1B2.jpg"}));
    EXPECT_EQ(reader.readAll(QStringLiteral("2024/05/deep/C3D4.pdf")), QByteArray("deep"));
    // In Qt's permission flags these bits are the rights of the group and of others; none may be
    // set, so the archive is for its owner alone.
    EXPECT_EQ(QFile::permissions(zip) & 0x0077, 0);

    // Once a day: a later run leaves the archive alone.
    WriteFile(storage.filePath(QStringLiteral("later.jpg")), "x");
    // Skipping the day's work counts as success, so the result is true although later.jpg isn't
    // taken in.
    ASSERT_TRUE(ArchiveFolder(storage.path(), backups.path()));
    EXPECT_FALSE(ZipReader(zip).contains(QStringLiteral("later.jpg")));
    SetBackupTodayForTesting({});
}

class OlderSettingTest : public BackupFixture {};

// The older single-server setting: month file, storage archive, row 6.
TEST_P(OlderSettingTest, StartupBackupTakesMonthFileAndStorageArchive)
{
    const QString storage = appDir_.filePath(QStringLiteral("Storage/"));
    WriteFile(storage + QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), "picture");
    conn().WriteSetting(RowStoragePath, QStringLiteral("Storage_path"), storage);
    conn().WriteSetting(RowDoBackup, QStringLiteral("DoBackup"), true);
    conn().WriteSetting(RowBackupPath, QStringLiteral("BackupPath"), backupFolder_);
    // The connection's host and database are named in the ini file, while the backup switch and
    // folders are rows of the Settings table; the test fills both places before the start.
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Host"), database_->host());
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Data source"), database_->databaseName());
    setToday(QDate(2024, 5, 7));

    StartupBackup(conn());
    // Checked before the files, since the reporter's texts explain a missing month file better
    // than the counts below.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
    EXPECT_EQ(ReadMonthSets(MonthFileName(backupFolder_, 2024, 5)).size(), 1);
    EXPECT_TRUE(ZipReader(DayArchiveName(backupFolder_, QDate(2024, 5, 7)))
                    .contains(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    // The last day is kept as one number: 2024 * 10000 + 5 * 100 + 7 = 20240507. The fallback 0
    // would show a row that was never written.
    EXPECT_EQ(conn().ReadSetting(RowBackupLastDate, 0).toInt(), 20240507);

    // The same day again: nothing new.
    StartupBackup(conn());
    // Still one set: the second start on that day must not add another to the month file.
    EXPECT_EQ(ReadMonthSets(MonthFileName(backupFolder_, 2024, 5)).size(), 1);
}

// A fixture class of its own lets this test run on PostgreSQL only, while the restore test below
// runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, OlderSettingTest, ::testing::Values(TestEngine::Postgres), EngineParamName);

class RestoreWindowTest : public BackupFixture {
protected:
    void TearDown() override
    {
        // The presenter refers to local variables of the test, so it must be gone once the test
        // body ends. Doing it here covers a test that stops early at a failed ASSERT too.
        SetMessageBoxPresenterForTesting({});
        BackupFixture::TearDown();
    }
};

// The window's checks, then a restore answered Yes ends the program.
TEST_P(RestoreWindowTest, ChecksInputListsSetsAndRestores)
{
    QStringList boxes;
    int answer = TQ11FormMsg::kResultOk;
    // The answer is taken by reference, so changing the variable later changes what the next box
    // returns without setting a new presenter.
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
        boxes.append(box.text());
        return answer;
    });
    conn().WriteSetting(RowBackupPath, QStringLiteral("BackupPath"), backupFolder_);
    setToday(QDate(2024, 5, 7));
    conn().Close();
    DailyBackup(conn());
    conn().Open();
    // Taken after the backup and before the changes, so this is exactly the state a restore has to
    // bring back.
    const QStringList before = snapshot();
    changeEverything();

    TRestoreDataBase window(nullptr, &conn());
    bool ended = false;
    // Takes the place of the real ending, which would stop the test program; the flag records that
    // the window asked for it.
    window.EndProgram = [&] { ended = true; };
    struct Case {
        QString year;
        int month;
        QString message;
    };
    // The years 1419 and 2100 fall outside the accepted range. April 2024 is a proper date with no
    // month file, and a blank year gets the same answer as April, not the one for a wrong year.
    for (const Case& c : {Case{QStringLiteral("1419"), 5, QStringLiteral("Invalide Year Number.")},
                          Case{QStringLiteral("2100"), 5, QStringLiteral("Invalide Year Number.")},
                          Case{QStringLiteral("2024"), 4, QStringLiteral("No backup files at this date.")},
                          Case{QString(), 5, QStringLiteral("No backup files at this date.")}}) {
        boxes.clear();
        window.TextYear()->setText(c.year);
        // The list counts from 0, so month 5 is index 4.
        window.cbMonth()->setCurrentIndex(c.month - 1);
        window.GetBackup();
        ASSERT_EQ(boxes.size(), 1) << c.year.toStdString();
        EXPECT_EQ(boxes[0], c.message);
        // A refused search must leave the list empty, so there is no set that could be restored by
        // mistake.
        EXPECT_EQ(window.dsBackupContent()->recordCount(), 0);
    }

    window.TextYear()->setText(QStringLiteral("2024"));
    window.cbMonth()->setCurrentIndex(4);
    boxes.clear();
    window.GetBackup();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(window.dsBackupContent()->recordCount(), 1);
    // Records count from 1. This makes the only set the current one, which both the value read
    // below and RestoreCurrent depend on.
    window.dsBackupContent()->setRecNo(1);
    // The finish time in the programs' date form, day first.
    const QString finished = window.dsBackupContent()->value(QStringLiteral("BackupFinishDate")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}$")).match(finished).hasMatch())
        << finished.toStdString();

    // With PRISMARA_SHOT_DIR set: the listed month in both languages.
    if (const QString shots = qEnvironmentVariable("PRISMARA_SHOT_DIR"); !shots.isEmpty()) {
        for (const bool arabic : {false, true}) {
            // The direction is set before the window is built, and each language gets a window of
            // its own.
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            TRestoreDataBase shown(nullptr, &conn());
            shown.TextYear()->setText(QStringLiteral("2024"));
            shown.cbMonth()->setCurrentIndex(4);
            shown.GetBackup();
            shown.show();
            QApplication::processEvents();
            QDir().mkpath(shots);
            const QString engine = QString::fromStdString(EngineParamName({GetParam(), 0}));
            shown.grab().save(shots + QStringLiteral("/restore-%1-%2.png").arg(engine, arabic ? u"ar" : u"en"));
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    answer = TQ11FormMsg::kResultCancel; // No: nothing happens
    window.RestoreCurrent();
    EXPECT_FALSE(ended);
    // The changed data is still in place, which shows that the refusal stopped the restore before
    // it touched the database.
    EXPECT_NE(snapshot(), before);

    answer = TQ11FormMsg::kResultOk;
    boxes.clear();
    window.RestoreCurrent();
    EXPECT_TRUE(ended);
    // Equal to the picture before the changes: row 3 and the deleted rows are back, while row 99
    // and the Later table are gone.
    EXPECT_EQ(snapshot(), before);
    // The shared connection is left closed after the restore; the snapshot above could still read
    // because it opens its own.
    EXPECT_FALSE(conn().Connected());
    // The program ends so that the next start opens the restored database;
    // the message and the log say the server comes back.
    EXPECT_TRUE(boxes.contains(QStringLiteral("Current connection will be closed to restore database\n"
                                              "The server restarts now with the restored database.")))
        << boxes.join(u'\n').toStdString();
    // The log lies in the application folder under the program's own name, so the test asks for
    // both instead of fixing a path.
    QFile log(AppFolder() + ExeBaseName() + QStringLiteral(".LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Restore completed: the server restarts to open the restored database"));
}

// Both engines go through the same steps and the same comparison, so a difference between their
// restores shows up here.
INSTANTIATE_TEST_SUITE_P(Engines, RestoreWindowTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
