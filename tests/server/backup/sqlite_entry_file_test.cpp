// The file layer that keeps a database inside another file at an offset:
// the bytes before the offset stay as they were, the image after it is a
// database file of its own, and the size and CRC-32 it reports are those of
// the image whatever order the pages were written in.
#include "server/backup/SqliteEntryFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

using namespace prismara;

namespace {

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SqliteEntryFile, ImageAfterThePrefixWithItsCrcWhateverTheWriteOrder)
{
    // In order (one transaction of new pages written at its commit), then
    // pages rewritten in a later transaction, the file shrunk by a vacuum,
    // and a cache so small that pages go out and come back while they fill.
    const struct {
        const char* name;
        const char* cache;
        const char* work;
    } cases[] = {
        {"pages in order", "PRAGMA cache_size=2000;", ""},
        {"pages rewritten", "PRAGMA cache_size=2000;", "UPDATE Cards SET Photo = zeroblob(100) WHERE ID % 3 = 0;"},
        {"file shrunk", "PRAGMA cache_size=2000;", "DELETE FROM Cards WHERE ID > 50; VACUUM;"},
        {"small cache", "PRAGMA cache_size=20;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString container = dir.filePath(QStringLiteral("holder.bin"));
        const QByteArray prefix("PK header bytes that must survive", 33);
        {
            QFile file(container);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(prefix);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(SqliteEntryUri(container, prefix.size()).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, SqliteEntryVfsName()),
                  SQLITE_OK);
        Exec(db, c.cache);
        Exec(db, "PRAGMA journal_mode=OFF; BEGIN;"
                 "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, Photo BLOB);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                 "INSERT INTO Cards SELECT i, randomblob(2000) FROM n; COMMIT;");
        Exec(db, c.work);
        const SqliteEntryImage image = ReadSqliteEntryImage(db);
        sqlite3_close(db);

        const QByteArray all = ReadFile(container);
        ASSERT_TRUE(all.startsWith(prefix));
        const QByteArray body = all.mid(prefix.size());
        EXPECT_EQ(image.size, body.size());
        EXPECT_EQ(image.crc, quint32(crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));

        // The image opens as a database of its own.
        const QString alone = dir.filePath(QStringLiteral("alone.db"));
        QFile out(alone);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(body);
        out.close();
        sqlite3* check = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(alone).constData(), &check), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(check, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(check);
    }
}

} // namespace
