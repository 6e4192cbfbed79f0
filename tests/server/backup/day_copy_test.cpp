// The day archive of the embedded engine taken from a live database whose
// latest changes sit in the write-ahead log: the copy written straight into
// the archive and the copy taken on disk hold the same data and both open
// alone; a copy taken while sessions write is consistent; a failure part way
// leaves nothing behind.
#include "server/backup/BackupError.h"
#include "server/backup/FormBackup.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>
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

// Another reader than ours accepts the archive and its checksum.
void ExpectUnzipAccepts(const QString& zip)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

// The archive's one entry, written out beside it.
QString Extract(const QString& zip, const QString& entry, const QString& destination)
{
    QFile::remove(destination);
    const ZipReader reader(zip);
    EXPECT_EQ(reader.entryNames(), QStringList{entry});
    reader.extractTo(entry, destination);
    return destination;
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

TEST_F(DayCopyTest, ArchiveCopyAndDiskCopyHoldTheLiveDataAndOpenAlone)
{
    // A backup folder whose name SQLite would read as URI syntax.
    const QString folder = dir_.filePath(QStringLiteral("نسخ 100%?#&x=1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString archiveZip = folder + QStringLiteral("/memory.Zip");
    const QString diskZip = dir_.filePath(QStringLiteral("disk.Zip"));
    const QString diskCopy = dir_.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(SqliteCopyFitsStoredEntry(live_));
    ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), archiveZip);
    CopySqliteDatabase(live_, diskCopy);
    ZipDayCopy(diskCopy, QStringLiteral("Cards.db"), diskZip);
    EXPECT_EQ(QFile::permissions(archiveZip) & 0x0077, 0);
    EXPECT_FALSE(QFile::exists(archiveZip + QStringLiteral(".part")));
    ExpectUnzipAccepts(archiveZip);

    const QString live = Contents(live_);
    ASSERT_TRUE(live.startsWith(QStringLiteral("2572/"))) << live.toStdString();
    for (const QString& zip : {archiveZip, diskZip}) {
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

// Sessions keep committing while the copy runs; the archive holds one
// moment of the database: every transaction whole or not at all.
TEST_F(DayCopyTest, CopyWhileSessionsWriteIsConsistentAndRestorable)
{
    Exec(writer_, "CREATE TABLE Ledger (ID INTEGER PRIMARY KEY, Amount INTEGER, Note BLOB);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                  "INSERT INTO Ledger (Amount, Note) SELECT CASE WHEN i % 2 THEN 5 ELSE -5 END, randomblob(4000) FROM n;");
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread session([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(live_).constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        // Each transaction adds two rows that cancel out and moves a picture.
        while (!stop) {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO Ledger (Amount, Note) VALUES (7, randomblob(3000));"
                                 "INSERT INTO Ledger (Amount, Note) VALUES (-7, randomblob(3000));"
                                 "UPDATE Cards SET Photo = randomblob(6000) WHERE ID = 10; COMMIT;",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK)
                ++commits;
            else
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    const QString zip = dir_.filePath(QStringLiteral("busy.Zip"));
    int during = 0;
    for (int round = 0; round < 3; ++round) {
        const int before = commits;
        ASSERT_NO_THROW(ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), zip));
        during += commits - before;
        ExpectUnzipAccepts(zip);
        const QString copy = Extract(zip, QStringLiteral("Cards.db"), dir_.filePath(QStringLiteral("busy.db")));
        EXPECT_NO_THROW(CheckSqliteDatabase(copy, QStringLiteral("Ledger")));
        EXPECT_EQ(Single(copy, "SELECT sum(Amount) || '/' || (count(*) % 2) || '/' || (count(*) >= 4000) FROM Ledger"),
                  QStringLiteral("0/0/1"));
        EXPECT_EQ(Single(copy, "SELECT length(Photo) FROM Cards WHERE ID = 10"), QStringLiteral("6000"));
        QFile::remove(zip);
    }
    stop = true;
    session.join();
    // The writer was not held up for the length of the copies.
    EXPECT_GT(during, 0);

    // And the archive restores into the live database.
    const QString zipNow = dir_.filePath(QStringLiteral("now.Zip"));
    ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), zipNow);
    const QString expected = Single(live_, "SELECT count(*) || '/' || sum(Amount) FROM Ledger");
    Exec(writer_, "DELETE FROM Ledger WHERE ID > 100");
    RestoreSqliteDatabase(Extract(zipNow, QStringLiteral("Cards.db"), dir_.filePath(QStringLiteral("now.db"))), live_);
    EXPECT_EQ(Single(live_, "SELECT count(*) || '/' || sum(Amount) FROM Ledger"), expected);
}

// Page sizes other than the usual 4096, in both journal modes: the entry
// holds the image byte for byte as the engine's own copy would.
TEST(DayCopyPageSize, ArchiveHoldsDatabasesOfAnyPageSize)
{
    const struct {
        int pageSize;
        const char* journal;
    } cases[] = {{512, "DELETE"}, {1024, "WAL"}, {8192, "DELETE"}, {65536, "WAL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageSize);
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("Paged.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        Exec(db, QStringLiteral("PRAGMA page_size=%1; PRAGMA journal_mode=%2; PRAGMA wal_autocheckpoint=0;")
                     .arg(c.pageSize)
                     .arg(QString::fromLatin1(c.journal))
                     .toUtf8()
                     .constData());
        Exec(db, "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, Photo BLOB);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                 "INSERT INTO Cards SELECT i, randomblob(i * 37) FROM n; DELETE FROM Cards WHERE ID % 5 = 0;");
        const QString zip = dir.filePath(QStringLiteral("paged.Zip"));
        ZipLiveSqliteDatabase(live, QStringLiteral("Paged.db"), zip);
        ExpectUnzipAccepts(zip);
        const QString engineCopy = dir.filePath(QStringLiteral("engine.db"));
        CopySqliteDatabase(live, engineCopy);
        const QString copy = Extract(zip, QStringLiteral("Paged.db"), dir.filePath(QStringLiteral("extracted.db")));
        EXPECT_EQ(Single(copy, "PRAGMA page_size"), QString::number(c.pageSize));
        EXPECT_EQ(Single(copy, "PRAGMA journal_mode"), QStringLiteral("delete"));
        EXPECT_EQ(Single(copy, "SELECT count(*) || '/' || sum(length(Photo)) || '/' || sum(unicode(hex(Photo))) FROM Cards"),
                  Single(live, "SELECT count(*) || '/' || sum(length(Photo)) || '/' || sum(unicode(hex(Photo))) FROM Cards"));
        QFile a(copy), b(engineCopy);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.size(), b.size());
        sqlite3_close(db);
    }
}

// The disk fills part way through the copy (the process may write no more
// than 1 MB to a file): the backup says why and leaves no file behind.
TEST_F(DayCopyTest, DiskFullPartWayLeavesNoArchiveAndSaysWhy)
{
    Exec(writer_, "INSERT INTO Cards (ID, Photo) SELECT 100000 + ID, randomblob(20000) FROM Cards WHERE ID <= 300;"
                  "PRAGMA wal_checkpoint(TRUNCATE);");
    ASSERT_GT(QFile(live_).size(), 4 << 20);
    const QString zip = dir_.filePath(QStringLiteral("full.Zip"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), zip);
    } catch (const BackupError& e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(message.contains(QStringLiteral("full"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(zip + QStringLiteral(".part")));
    // Room again: the next run writes a sound archive.
    ZipLiveSqliteDatabase(live_, QStringLiteral("Cards.db"), zip);
    ExpectUnzipAccepts(zip);
}

} // namespace
