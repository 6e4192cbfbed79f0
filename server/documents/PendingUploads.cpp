/*
 * Keeps, behind one mutex, a process-wide count of the bytes each user holds in pending uploads,
 * and beside it each object's own set of names. An upload enters both through add, and the shared
 * entry goes away through Forget, whichever session asks for it. At a session's end removeUntaken
 * deletes the files no record names; the destructor only gives the counted bytes back and leaves
 * the files on disk.
 */
#include "server/documents/PendingUploads.h"

#include "framework/core/IniSettings.h"
#include "framework/core/Log.h"
#include "server/documents/RecordFiles.h"
#include "server/documents/StoredFiles.h"

#include <QFile>
#include <QMutex>

namespace prismara {

namespace {

struct Upload {
    int userId = 0;
    qint64 bytes = 0;
};

// Every pending upload of the process, so that a user's sessions share one
// quota and any of them can see what records took.
struct Quota {
    // Guards the limit and both hashes, which have to change together: a user's entry in
    // bytesByUser is the sum of that user's entries in uploads.
    QMutex mutex;
    qint64 limit = qint64(256) * 1024 * 1024;
    QHash<int, qint64> bytesByUser;
    QHash<QString, Upload> uploads;
};

Quota& State()
{
    static Quota quota;
    return quota;
}

// Does nothing for a name that is not counted, so sessions may forget the same upload twice
// without subtracting its bytes twice.
void Forget(const QString& name)
{
    Quota& q = State();
    const QMutexLocker lock(&q.mutex);
    const auto upload = q.uploads.constFind(name);
    if (upload == q.uploads.constEnd())
        return;
    auto held = q.bytesByUser.find(upload->userId);
    if (held != q.bytesByUser.end()) {
        *held -= upload->bytes;
        if (*held <= 0)
            q.bytesByUser.erase(held);
    }
    q.uploads.erase(upload);
}

} // namespace

qint64 ReadPendingUploadQuotaBytes()
{
    const qint64 mb = ReadIniSetting(QStringLiteral("Security"), QStringLiteral("MaxPendingUploadMB"), 256).toLongLong();
    return mb > 0 ? mb * 1024 * 1024 : 0;
}

void SetPendingUploadQuotaBytes(qint64 bytes)
{
    Quota& q = State();
    const QMutexLocker lock(&q.mutex);
    q.limit = bytes;
}

qint64 PendingUploadBytes(int userId)
{
    Quota& q = State();
    const QMutexLocker lock(&q.mutex);
    return q.bytesByUser.value(userId);
}

PendingUploads::~PendingUploads()
{
    for (const QString& name : std::as_const(files_))
        Forget(name);
}

bool PendingUploads::add(int userId, const QString& name, qint64 bytes)
{
    // An earlier count under this name goes first, so adding it again replaces its bytes. This
    // stays outside the block below because Forget takes the same non-recursive mutex.
    Forget(name);
    {
        Quota& q = State();
        const QMutexLocker lock(&q.mutex);
        const qint64 held = q.bytesByUser.value(userId);
        // Reaching the limit exactly is allowed: with 256 MB, a user holding 200 MB may add 56 MB
        // but not 57.
        if (q.limit > 0 && held + bytes > q.limit)
            return false;
        q.bytesByUser[userId] = held + bytes;
        q.uploads.insert(name, {userId, bytes});
    }
    files_.insert(name);
    return true;
}

void PendingUploads::forget(const QString& name)
{
    Forget(name);
    files_.remove(name);
}

void PendingUploads::forgetTaken(Tx11AdoConnection& conn, int userId)
{
    // The names are copied under the lock and checked after it is released, so database queries do
    // not hold up other sessions and Forget can lock again.
    QStringList names;
    {
        Quota& q = State();
        const QMutexLocker lock(&q.mutex);
        for (auto it = q.uploads.cbegin(); it != q.uploads.cend(); ++it)
            if (it->userId == userId)
                names << it.key();
    }
    // The session that uploaded a taken file still checks it at its end.
    for (const QString& name : names)
        if (SomeRecordNamesFile(conn, name))
            Forget(name);
}

void PendingUploads::removeUntaken(Tx11AdoConnection& conn, const QString& folder)
{
    // A copy, because forget below removes from files_ during the loop.
    const QStringList names(files_.cbegin(), files_.cend());
    for (const QString& name : names) {
        try {
            if (!SomeRecordNamesFile(conn, name)) {
                const QString path = StoredFilePath(folder, name);
                if (!path.isEmpty())
                    QFile::remove(path);
            }
        } catch (const std::exception& e) {
            // A failure is logged and the loop goes on; that file stays on disk, since nothing
            // proved it unused.
            WriteLogLine(QStringLiteral("Pending upload ") + name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
        forget(name);
    }
}

} // namespace prismara
