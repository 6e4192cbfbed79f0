// The day archive of the embedded engine taken from a live database whose
// latest changes sit in the write-ahead log: the copy taken in memory and
// the copy taken on disk hold the same data and both open alone.
#include "server/backup/BackupError.h"
#include "server/backup/FormBackup.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace prismara;

namespace {

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

QString Single(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else
        text = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

class DayCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        live_ = dir_.filePath(QStringLiteral("Cards.db"));
        ASSERT_EQ(sqlite3_open(QFile::encodeName(live_).constData(), &writer_), SQLITE_OK);
        // Changes stay in the log: nothing is checkpointed into the file.
        Exec(writer_, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                      "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, Name TEXT, Photo BLOB);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                      "INSERT INTO Cards SELECT i, 'حامل ' || i, CASE WHEN i % 10 = 0 THEN randomblob(6000) END FROM n;"
                      "DELETE FROM Cards WHERE ID % 7 = 0; UPDATE Cards SET Name = 'Card holder' WHERE ID = 5;");
        ASSERT_GT(QFile(live_ + QStringLiteral("-wal")).size(), QFile(live_).size());
    }
    void TearDown() override { sqlite3_close(writer_); }

    // Everything the copy holds, as one line a query can compare.
    static QString Contents(const QString& file)
    {
        return Single(file, "SELECT count(*) || '/' || total(length(Photo)) || '/' || group_concat(Name, ',') || '/' || "
                            "sum(unicode(hex(Photo))) FROM (SELECT * FROM Cards ORDER BY ID)");
    }

    QTemporaryDir dir_;
    QString live_;
    sqlite3* writer_ = nullptr;
};

TEST_F(DayCopyTest, MemoryCopyAndDiskCopyHoldTheLiveDataAndOpenAlone)
{
    const QString memoryZip = dir_.filePath(QStringLiteral("memory.Zip"));
    const QString diskZip = dir_.filePath(QStringLiteral("disk.Zip"));
    const QString diskCopy = dir_.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(SqliteCopyFitsInMemory(live_));
    ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), memoryZip);
    CopySqliteDatabase(live_, diskCopy);
    ZipDayCopy(diskCopy, QStringLiteral("Cards.db"), diskZip);
    EXPECT_EQ(QFile::permissions(memoryZip) & 0x0077, 0);
    EXPECT_FALSE(QFile::exists(memoryZip + QStringLiteral(".part")));
    // Another reader than ours accepts the archive and its checksum.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), memoryZip});
        ASSERT_TRUE(unzip.waitForFinished(60000));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    }

    const QString live = Contents(live_);
    ASSERT_TRUE(live.startsWith(QStringLiteral("2572/"))) << live.toStdString();
    for (const QString& zip : {memoryZip, diskZip}) {
        SCOPED_TRACE(zip.toStdString());
        const ZipReader reader(zip);
        ASSERT_EQ(reader.entryNames(), QStringList{QStringLiteral("Cards.db")});
        const QString extracted = dir_.filePath(QStringLiteral("extracted.db"));
        QFile::remove(extracted);
        reader.extractTo(QStringLiteral("Cards.db"), extracted);
        EXPECT_NO_THROW(CheckSqliteDatabase(extracted, QStringLiteral("Cards")));
        EXPECT_EQ(Single(extracted, "PRAGMA journal_mode"), QStringLiteral("delete"));
        EXPECT_EQ(Contents(extracted), live);
        EXPECT_FALSE(QFile::exists(extracted + QStringLiteral("-wal")));
    }
}

TEST_F(DayCopyTest, MissingDatabaseWritesNoArchive)
{
    const QString zip = dir_.filePath(QStringLiteral("none.Zip"));
    EXPECT_THROW(ZipLiveSqliteDatabase(dir_.filePath(QStringLiteral("absent.db")), QStringLiteral("absent.db"), zip),
                 BackupError);
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(zip + QStringLiteral(".part")));
}

} // namespace
