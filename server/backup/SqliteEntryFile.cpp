/*
 * Makes SQLite treat the part of a container file from a given offset on as a complete database,
 * and works out that part's size and CRC-32. SqliteEntryVfsName registers the file layer,
 * SqliteEntryUri puts the offset into the name, and EntryOpen takes it out again; reads, writes,
 * sizes and truncations are then shifted by it and handed to the platform's default layer. Writes
 * also feed a CrcStream, which spares reading most of the image again when they arrive in order.
 * ReadSqliteEntryImage must run after the last write and before the connection is closed, because
 * closing frees that stream.
 */
#include "server/backup/SqliteEntryFile.h"
#include "server/backup/BackupError.h"

#include <QFile>
#include <QUrl>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <zlib.h>

namespace prismara {
namespace {

constexpr char kVfsName[] = "prismara-zip-entry";

// Forwarded calls must pass this layer as their first argument, not ours, because it expects its
// own structure there.
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// The running CRC of the image's bytes while pages go out in order. Bytes
// before streamStart are read back at the end (page 1 is written first and
// again at commit); any other write out of order falls back to reading all.
struct CrcStream {
    // The checksum covers the bytes from start up to end, counted from the beginning of the image.
    // A start of -1 means nothing has been streamed yet.
    qint64 start = -1;
    qint64 end = -1;
    uLong crc = 0;
    // Once set it stays set, and the whole image is read back instead.
    bool broken = false;

    // With 4096-byte pages, page 1 at 0 is skipped, page 2 sets start to 4096 and end to 8192, and
    // page 3 moves end to 12288. Page 1 written again ends at 4096, so it is skipped too. Page 2
    // written again does not begin at end and breaks the stream, as a gap would.
    void wrote(const void* data, int amount, qint64 at)
    {
        if (broken || amount <= 0)
            return;
        if (start >= 0 && at + amount <= start)
            return; // in the part read back
        if (start < 0 && at == 0)
            return; // page 1 before anything else: read back
        if (start < 0) {
            start = end = at;
            crc = crc32(0L, Z_NULL, 0);
        }
        if (at != end) {
            broken = true;
            return;
        }
        crc = crc32(crc, static_cast<const Bytef*>(data), uInt(amount));
        end += amount;
    }
};

// Our file: the plain file SQLite would have opened follows it in memory.
struct EntryFile {
    // Must stay the first member: SQLite hands us a pointer to it, and Entry casts that pointer to
    // the whole structure.
    sqlite3_file base;
    sqlite3_int64 offset;
    CrcStream* stream; // the main database only
    // Valid only in the block SQLite allocates from szOsFile, which has room for both structures.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(EntryFile) % 8 == 0, "the plain file after it must stay aligned");

EntryFile* Entry(sqlite3_file* file)
{
    return reinterpret_cast<EntryFile*>(file);
}

int EntryClose(sqlite3_file* file)
{
    EntryFile* e = Entry(file);
    const int rc = e->real()->pMethods ? e->real()->pMethods->xClose(e->real()) : SQLITE_OK;
    delete e->stream;
    e->stream = nullptr;
    return rc;
}

// With an offset of 1000, a read at 4096 goes to byte 5096 of the container. A short read at the
// end of the file comes back with the plain layer's own code.
int EntryRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 at)
{
    EntryFile* e = Entry(file);
    return e->real()->pMethods->xRead(e->real(), buffer, amount, at + e->offset);
}

int EntryWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 at)
{
    EntryFile* e = Entry(file);
    // SQLite's buffer is const, so the header is changed in a copy. It is declared out here
    // because data may point into it until the write and the checksum are done.
    QByteArray patched;
    // Bytes 18 and 19 are the header's write and read versions; the length test makes sure both
    // are in this write.
    if (e->stream && at == 0 && amount >= 20 && (static_cast<const char*>(data)[18] == 2
                                                 || static_cast<const char*>(data)[19] == 2)) {
        // The image opens alone: its header says rollback journal (1), not
        // write-ahead log (2), whatever mode the live database runs in.
        patched = QByteArray(static_cast<const char*>(data), amount);
        patched[18] = patched[19] = 1;
        data = patched.constData();
    }
    const int rc = e->real()->pMethods->xWrite(e->real(), data, amount, at + e->offset);
    // Only bytes that reached the file are counted, and at their place in the image, without the
    // offset.
    if (rc == SQLITE_OK && e->stream)
        e->stream->wrote(data, amount, at);
    return rc;
}

int EntryTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    EntryFile* e = Entry(file);
    // Bytes already in the running checksum cannot be taken out again, so cutting into them forces
    // a full read. A cut exactly at end loses none of them.
    if (e->stream && e->stream->start >= 0 && size < e->stream->end)
        e->stream->broken = true;
    return e->real()->pMethods->xTruncate(e->real(), size + e->offset);
}

int EntrySync(sqlite3_file* file, int flags)
{
    EntryFile* e = Entry(file);
    return e->real()->pMethods->xSync(e->real(), flags);
}

int EntryFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    EntryFile* e = Entry(file);
    const int rc = e->real()->pMethods->xFileSize(e->real(), size);
    // A container of 5096 bytes with an offset of 1000 reports 4096. One that ends at or before
    // the offset reports 0, which SQLite takes for an empty database.
    if (rc == SQLITE_OK)
        *size = *size > e->offset ? *size - e->offset : 0;
    return rc;
}

// Locks are passed on without a shift, so they apply to the container as one file and not to the
// entry alone.
int EntryLock(sqlite3_file* file, int level)
{
    return Entry(file)->real()->pMethods->xLock(Entry(file)->real(), level);
}

int EntryUnlock(sqlite3_file* file, int level)
{
    return Entry(file)->real()->pMethods->xUnlock(Entry(file)->real(), level);
}

int EntryCheckReservedLock(sqlite3_file* file, int* out)
{
    return Entry(file)->real()->pMethods->xCheckReservedLock(Entry(file)->real(), out);
}

int EntryFileControl(sqlite3_file* file, int op, void* arg)
{
    EntryFile* e = Entry(file);
    // The hint is a size in the image's terms, so the offset is added for the plain file: 8192
    // becomes 9192 with an offset of 1000. A local copy leaves SQLite's own value alone.
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        sqlite3_int64 size = *static_cast<sqlite3_int64*>(arg) + e->offset;
        return e->real()->pMethods->xFileControl(e->real(), op, &size);
    }
    return e->real()->pMethods->xFileControl(e->real(), op, arg);
}

int EntrySectorSize(sqlite3_file* file)
{
    return Entry(file)->real()->pMethods->xSectorSize(Entry(file)->real());
}

int EntryDeviceCharacteristics(sqlite3_file* file)
{
    return Entry(file)->real()->pMethods->xDeviceCharacteristics(Entry(file)->real());
}

// Version 1: no shared memory (no write-ahead log) and no memory mapping,
// whose views would ignore the offset.
const sqlite3_io_methods kEntryMethods = {
    1,
    EntryClose,
    EntryRead,
    EntryWrite,
    EntryTruncate,
    EntrySync,
    EntryFileSize,
    EntryLock,
    EntryUnlock,
    EntryCheckReservedLock,
    EntryFileControl,
    EntrySectorSize,
    EntryDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int EntryOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    EntryFile* e = Entry(file);
    // SQLite calls xClose only when the methods are set, so they stay null until the open has
    // succeeded.
    e->base.pMethods = nullptr;
    e->offset = 0;
    e->stream = nullptr;
    const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, e->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Only the main database lives inside the container. Journals and temporary files, whose name
    // may be null, keep offset 0 and no stream. A name without the parameter also gives offset 0.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        e->offset = sqlite3_uri_int64(name, "entry_offset", 0);
        e->stream = new CrcStream;
    }
    e->base.pMethods = &kEntryMethods;
    return SQLITE_OK;
}

// This and the functions below work on names, libraries or time and not on positions in a file, so
// they are forwarded unchanged.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name)
{
    return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}

void DlError(sqlite3_vfs* vfs, int size, char* out)
{
    RealVfs(vfs)->xDlError(RealVfs(vfs), size, out);
}

void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}

void DlClose(sqlite3_vfs* vfs, void* handle)
{
    RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}

int Randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}

int Sleep(sqlite3_vfs* vfs, int microseconds)
{
    return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds);
}

int CurrentTime(sqlite3_vfs* vfs, double* out)
{
    return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}

int GetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}

int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

sqlite3_vfs* RegisterEntryVfs()
{
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // Version 2 is the first to have xCurrentTimeInt64, which is forwarded below.
    if (!real || real->iVersion < 2)
        throw BackupError(QStringLiteral("SQLite has no usable file layer."));
    // SQLite keeps the pointer after registration, so the structure has to last as long as the
    // program.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // One allocation holds our structure and, right behind it, the plain layer's.
    vfs.szOsFile = int(sizeof(EntryFile)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = real;
    vfs.xOpen = EntryOpen;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 0 keeps this layer from becoming the default; connections that do not name it are
    // unaffected.
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        throw BackupError(QStringLiteral("SQLite refused the archive's file layer."));
    return &vfs;
}

// CRC-32 of length bytes from at, read through the plain file.
int ReadBackCrc(sqlite3_file* real, qint64 at, qint64 length, uLong& crc)
{
    // Here at counts from the start of the container, since the reads bypass our layer. The image
    // goes through in pieces of 1 MiB: 2,500,000 bytes take two full pieces and one of 402,848.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (length > 0) {
        const int chunk = int(qMin<qint64>(length, buffer.size()));
        const int rc = real->pMethods->xRead(real, buffer.data(), chunk, at);
        if (rc != SQLITE_OK)
            return rc;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(chunk));
        at += chunk;
        length -= chunk;
    }
    return SQLITE_OK;
}

} // namespace

const char* SqliteEntryVfsName()
{
    static std::once_flag once;
    // If registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] { RegisterEntryVfs(); });
    return kVfsName;
}

QByteArray SqliteEntryUri(const QString& container, qint64 offset)
{
    // Escaping keeps a "?", "#" or "%" in the path from being read as URI syntax, while slashes
    // stay. "/b/a 1.zip" with offset 512 becomes "file:/b/a%201.zip?entry_offset=512".
    return QByteArrayLiteral("file:") + QUrl::toPercentEncoding(container, "/") + "?entry_offset="
           + QByteArray::number(offset);
}

SqliteEntryImage ReadSqliteEntryImage(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    // SQLite answers this request with the file object it opened. The method table is compared
    // before the cast is relied on, since another layer's file has a different layout.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &kEntryMethods || !Entry(file)->stream)
        throw BackupError(QStringLiteral("The archive's database entry is not open."));
    EntryFile* e = Entry(file);
    sqlite3_int64 size = 0;
    int rc = EntryFileSize(file, &size);
    uLong crc = crc32(0L, Z_NULL, 0);
    const CrcStream& stream = *e->stream;
    if (rc == SQLITE_OK) {
        // The stream counts only if it runs to the very end of the image. For 12288 bytes streamed
        // from 4096, the first 4096 are read back and joined with the checksum of the other 8192;
        // the join needs that second length.
        if (!stream.broken && stream.start >= 0 && stream.end == size) {
            rc = ReadBackCrc(e->real(), e->offset, stream.start, crc);
            crc = crc32_combine(crc, stream.crc, z_off_t(stream.end - stream.start));
        } else {
            // Also taken by an image of a single page, where nothing was ever streamed.
            rc = ReadBackCrc(e->real(), e->offset, size, crc);
        }
    }
    if (rc != SQLITE_OK)
        throw BackupError(QStringLiteral("Cannot read the archive's database entry back: %1")
                              .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return {qint64(size), quint32(crc)};
}

} // namespace prismara
