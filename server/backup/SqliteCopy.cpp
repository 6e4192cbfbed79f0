#include "server/backup/SqliteCopy.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"
#include "server/backup/SqliteEntryFile.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace prismara {
namespace {

// One sqlite3 handle, closed on every path.
class Handle {
public:
    Handle(const QString& file, int flags) : Handle(file, QFile::encodeName(file), flags, nullptr) {}
    // openName is what SQLite opens (a URI with SQLITE_OPEN_URI); file names it in errors.
    Handle(const QString& file, const QByteArray& openName, int flags, const char* vfs)
    {
        const int rc = sqlite3_open_v2(openName.constData(), &db_, flags, vfs);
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

// A stored zip entry without zip64 fields holds under 4 GB; the copy may
// grow while it runs, so larger databases keep well clear of that.
constexpr qint64 kStoredEntryLimit = qint64(3) * 1024 * 1024 * 1024;

} // namespace

bool SqliteCopyFitsStoredEntry(const QString& source)
{
    const qint64 size = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    return size <= kStoredEntryLimit;
}

SqliteEntryImage CopySqliteIntoEntry(const QString& source, const QString& container, qint64 offset)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("The database file %1 does not exist.").arg(source));
    {
        QFile file(container);
        if (!file.resize(offset))
            throw BackupError(QStringLiteral("%1: %2").arg(container, file.errorString()));
    }
    const Handle from(source, SQLITE_OPEN_READONLY);
    const Handle to(container, SqliteEntryUri(container, offset), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                    SqliteEntryVfsName());
    // No journal: a copy that fails part way is thrown away whole. The
    // archive is synced once, when it is complete; a small page cache keeps
    // the server's memory small however large the database is.
    char* error = nullptr;
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-2048", nullptr,
                     nullptr, &error)
        != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw BackupError(QStringLiteral("%1: %2").arg(container, text));
    }
    // All pages in one step: one consistent read of the live database, which
    // sessions keep writing meanwhile (write-ahead log).
    CopyPages(from, to, container, -1);
    return ReadSqliteEntryImage(to.get());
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
