#include "server/backup/SqliteCopy.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace prismara {
namespace {

// One sqlite3 handle, closed on every path.
class Handle {
public:
    Handle(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db_);
            db_ = nullptr;
            throw BackupError(QStringLiteral("%1: %2").arg(file, text));
        }
        // Sessions may hold the file for a moment; wait rather than fail.
        sqlite3_busy_timeout(db_, 30000);
    }
    ~Handle() { sqlite3_close(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

private:
    sqlite3* db_ = nullptr;
};

// Copies every page of from into to; throws on failure.
void CopyPages(const Handle& from, const Handle& to, const QString& what, int pagesPerStep = 1024)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        throw BackupError(QStringLiteral("%1: %2").arg(what, to.error()));
    int rc;
    int busyRounds = 0;
    do {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // The busy timeout already waited; give up after a few rounds.
            if (++busyRounds > 5)
                break;
            sqlite3_sleep(100);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw BackupError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errstr(rc))));
}

QString SingleText(const Handle& db, const char* sql, const QString& file)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw BackupError(QStringLiteral("%1: %2").arg(file, db.error()));
    QString text;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        text = value ? QString::fromUtf8(value) : QString();
    } else if (rc != SQLITE_DONE) {
        const QString error = db.error();
        sqlite3_finalize(stmt);
        throw BackupError(QStringLiteral("%1: %2").arg(file, error));
    }
    sqlite3_finalize(stmt);
    return text;
}

// The day archive's copy is held in memory up to this size; larger databases
// go through a copy on disk rather than take that much of the server's
// memory, which must stay small with many clients working during a backup.
constexpr qint64 kMemoryCopyLimit = qint64(128) * 1024 * 1024;

} // namespace

bool SqliteCopyFitsInMemory(const QString& source)
{
    const qint64 size = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    return size <= kMemoryCopyLimit;
}

void WithSqliteMemoryCopy(const QString& source, const std::function<void(const char*, qint64)>& use)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("The database file %1 does not exist.").arg(source));
    const Handle from(source, SQLITE_OPEN_READONLY);
    // A private in-memory database whose pages lie in one block: the archive
    // reads them straight from there, so the copy is written to disk once.
    const Handle to(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The block is sized for the file and its log up front, so it is not
    // moved and copied again as the pages arrive.
    const qint64 expected = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size() + 65536;
    auto* block = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(expected)));
    if (!block)
        throw BackupError(QStringLiteral("%1: out of memory").arg(source));
    // On success the database owns the block and frees it on close.
    if (sqlite3_deserialize(to.get(), "main", block, 0, expected,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        throw BackupError(QStringLiteral("%1: %2").arg(source, to.error()));
    sqlite3_int64 limit = kMemoryCopyLimit * 2; // room for growth while the copy runs
    sqlite3_file_control(to.get(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    CopyPages(from, to, source, -1);
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(to.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    unsigned char* owned = nullptr;
    if (!image && size > 0) {
        owned = sqlite3_serialize(to.get(), "main", &size, 0);
        if (!owned)
            throw BackupError(QStringLiteral("%1: out of memory").arg(source));
        image = owned;
    }
    // The header's format bytes say rollback journal (1), not write-ahead
    // log (2): the copy opens alone, as a journal_mode=DELETE copy would.
    if (image && size >= 100)
        image[18] = image[19] = 1;
    try {
        use(reinterpret_cast<const char*>(image), qint64(size));
    } catch (...) {
        sqlite3_free(owned);
        throw;
    }
    sqlite3_free(owned);
}

void CopySqliteDatabase(const QString& source, const QString& destination)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("The database file %1 does not exist.").arg(source));
    // A stale copy from an earlier, interrupted run must not survive.
    QFile::remove(destination);
    {
        QFile create(destination);
        if (!create.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw BackupError(QStringLiteral("%1: %2").arg(destination, create.errorString()));
    }
    MakeOwnerOnly(destination);
    try {
        const Handle from(source, SQLITE_OPEN_READONLY);
        const Handle to(destination, SQLITE_OPEN_READWRITE);
        CopyPages(from, to, destination);
        // The copy stands alone: no write-ahead log beside it.
        sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    } catch (...) {
        QFile::remove(destination);
        throw;
    }
}

void CheckSqliteDatabase(const QString& file, const QString& requiredTable)
{
    const Handle db(file, SQLITE_OPEN_READONLY);
    const QString result = SingleText(db, "PRAGMA quick_check", file);
    if (result != u"ok")
        throw BackupError(QStringLiteral("%1 is damaged: %2").arg(file, result));
    if (requiredTable.isEmpty())
        return;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                       &stmt, nullptr);
    const QByteArray name = requiredTable.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (!found)
        throw BackupError(QStringLiteral("%1 is not a database of this program.").arg(file));
}

void RestoreSqliteDatabase(const QString& source, const QString& target)
{
    if (!QFileInfo(target).isFile())
        throw BackupError(QStringLiteral("The database file %1 does not exist.").arg(target));
    const Handle from(source, SQLITE_OPEN_READONLY);
    const Handle to(target, SQLITE_OPEN_READWRITE);
    // The backup writes the target in one transaction: all pages or none.
    CopyPages(from, to, target);
}

} // namespace prismara
