/*
 * Writes, extends and reads zip archives through libzip, and lays out one-entry stored archives
 * byte by byte without it. In the libzip classes an add call registers a source, and the data is
 * read and compressed when commit() closes the archive, so source files must stay in place until
 * then. A null handle after the close and an empty part name after the rename tell the destructors
 * that nothing is left to discard or remove. StoredZipPart writes a placeholder header, lets the
 * caller put the entry's bytes behind it, and then commit() rewrites the header and appends the
 * directory.
 */
#include "server/backup/ZipArchive.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QtEndian>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace prismara {
namespace {

QString ZipErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// When zip_open fails there is no archive to ask, only a code, so the text comes from a temporary
// error object. It is copied into the QString before zip_error_fini frees it.
QString OpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

zip_t* OpenArchive(const QString& fileName, int flags)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), flags, &code);
    if (!archive)
        throw BackupError(QStringLiteral("%1: %2").arg(fileName, OpenErrorText(code)));
    return archive;
}

// Without replace, a name already in the archive makes zip_file_add fail, and this throws.
void AddSourceFile(zip_t* archive, const QString& sourceFile, const QString& entryName, bool store, bool replace)
{
    // Start 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(sourceFile).constData(), 0, -1);
    if (!source)
        throw BackupError(QStringLiteral("%1: %2").arg(sourceFile, ZipErrorText(archive)));
    const zip_int64_t index = zip_file_add(archive, entryName.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | (replace ? ZIP_FL_OVERWRITE : 0));
    // zip_file_add takes over the source only on success; after a failure it is still ours to
    // free.
    if (index < 0) {
        zip_source_free(source);
        throw BackupError(QStringLiteral("%1: %2").arg(entryName, ZipErrorText(archive)));
    }
    // Backups are written every day and read almost never: the fastest
    // deflate level keeps the daily copy close to the engine's own speed.
    if (store)
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // The entry carries the file's own modification time, in whole seconds.
    const QDateTime modified = QFileInfo(sourceFile).lastModified();
    zip_file_set_mtime(archive, zip_uint64_t(index), time_t(modified.toSecsSinceEpoch()), 0);
}

void AddBuffer(zip_t* archive, const QByteArray& bytes, const QString& entryName)
{
    // libzip keeps the pointer until the archive is written: give it a copy it frees.
    void* copy = malloc(size_t(bytes.size()) + 1);
    // The extra byte in the request keeps an empty array from asking for 0 bytes, where malloc may
    // return null and look like a lack of memory.
    if (!copy)
        throw BackupError(QStringLiteral("Out of memory"));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument hands the copy to the source. From here on, freeing the source frees the
    // bytes too; only when no source was made must the copy be freed by hand.
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
        free(copy);
        throw BackupError(ZipErrorText(archive));
    }
    // Overwriting is on here, unlike for files from disk: an entry of the same name is replaced,
    // and a new name is appended.
    if (zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        throw BackupError(QStringLiteral("%1: %2").arg(entryName, ZipErrorText(archive)));
    }
}

// The handle is passed by reference so that it becomes null on success and on failure alike, and
// the owner's destructor cannot discard it a second time.
void CloseArchive(zip_t*& archive, const QString& fileName)
{
    // A failed zip_close leaves the archive open. Its error text has to be read before zip_discard
    // frees the handle.
    if (zip_close(archive) != 0) {
        const QString text = ZipErrorText(archive);
        zip_discard(archive);
        archive = nullptr;
        throw BackupError(QStringLiteral("%1: %2").arg(fileName, text));
    }
    archive = nullptr;
}

} // namespace

ZipWriter::ZipWriter(const QString& fileName)
    : fileName_(fileName), partName_(fileName + QStringLiteral(".part"))
{
    // The file exists before libzip writes it, so libzip keeps its mode.
    QFile part(partName_);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupError(QStringLiteral("%1: %2").arg(partName_, part.errorString()));
    part.close();
    MakeOwnerOnly(partName_);
    // ZIP_TRUNCATE makes libzip start afresh instead of parsing the zero-byte file just made as an
    // archive.
    archive_ = OpenArchive(partName_, ZIP_CREATE | ZIP_TRUNCATE);
}

// If commit() threw, or was never called, the part file goes; an archive already under the real
// name is not touched here.
ZipWriter::~ZipWriter()
{
    if (archive_)
        zip_discard(archive_);
    if (!partName_.isEmpty())
        QFile::remove(partName_);
}

void ZipWriter::addFile(const QString& sourceFile, const QString& entryName, bool store)
{
    AddSourceFile(archive_, sourceFile, entryName, store, false);
}

void ZipWriter::addBytes(const QByteArray& bytes, const QString& entryName)
{
    AddBuffer(archive_, bytes, entryName);
}

void ZipWriter::addFolderEntry(const QString& entryName)
{
    QString name = entryName;
    // zip_dir_add supplies the closing slash, so "photos" and "photos/" both become the entry
    // "photos/".
    if (name.endsWith(u'/'))
        name.chop(1);
    if (zip_dir_add(archive_, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throw BackupError(QStringLiteral("%1: %2").arg(entryName, ZipErrorText(archive_)));
}

void ZipWriter::commit()
{
    // Counted before the close, because the handle is gone afterwards.
    const bool empty = zip_get_num_entries(archive_, 0) == 0;
    CloseArchive(archive_, fileName_);
    if (empty) {
        // libzip writes no file for an empty archive; keep the day's mark anyway.
        QFile part(partName_);
        part.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The array's remaining 18 bytes are zero, which makes a zip end record that lists no
        // entries.
        static const char emptyZip[22] = {'P', 'K', 5, 6};
        part.write(emptyZip, sizeof emptyZip);
        part.close();
        MakeOwnerOnly(partName_);
    }
    // QFile::rename does not overwrite an existing file, so the old archive has to go first.
    QFile::remove(fileName_);
    if (!QFile::rename(partName_, fileName_))
        throw BackupError(QStringLiteral("Cannot write %1").arg(fileName_));
    partName_.clear();
}

// There is no ZIP_CREATE here: a missing file throws instead of starting a new archive.
ZipAppender::ZipAppender(const QString& fileName)
    : fileName_(fileName), archive_(OpenArchive(fileName, ZIP_CHECKCONS))
{
}

// Discarding drops the registered changes and leaves the archive on disk as it was.
ZipAppender::~ZipAppender()
{
    if (archive_)
        zip_discard(archive_);
}

void ZipAppender::addFile(const QString& sourceFile, const QString& entryName, bool store)
{
    AddSourceFile(archive_, sourceFile, entryName, store, false);
}

void ZipAppender::replaceBytes(const QByteArray& bytes, const QString& entryName)
{
    AddBuffer(archive_, bytes, entryName);
}

void ZipAppender::commit()
{
    CloseArchive(archive_, fileName_);
    MakeOwnerOnly(fileName_);
}

ZipReader::ZipReader(const QString& fileName)
    : fileName_(fileName)
{
    // Checked first so that a missing file, or a folder of that name, gets this plain message
    // rather than libzip's.
    if (!QFileInfo(fileName).isFile())
        throw BackupError(QStringLiteral("The backup file %1 does not exist.").arg(fileName));
    archive_ = OpenArchive(fileName, ZIP_CHECKCONS | ZIP_RDONLY);
}

ZipReader::~ZipReader()
{
    if (archive_)
        zip_discard(archive_);
}

// Names come in archive order, and folder entries keep their closing slash. ZIP_FL_ENC_GUESS also
// gives readable text for names that are not marked as UTF-8.
QStringList ZipReader::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(QString::fromUtf8(zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
    return names;
}

bool ZipReader::contains(const QString& entryName) const
{
    // The match is exact, case included; a folder is found only with its closing slash.
    return zip_name_locate(archive_, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
}

namespace {

template <typename Sink>
void ReadEntry(zip_t* archive, const QString& archiveName, const QString& entryName, Sink sink)
{
    // The sink gets pieces of up to 256 KB before the CRC at the end is known, so a caller must
    // drop what it has collected when this throws. An empty entry never calls the sink.
    zip_file_t* file = zip_fopen(archive, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (!file)
        throw BackupError(QStringLiteral("%1: %2: %3").arg(archiveName, entryName, ZipErrorText(archive)));
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            // A damaged entry (its CRC fails at the end) lands here.
            const QString text = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw BackupError(QStringLiteral("%1: %2: %3").arg(archiveName, entryName, text));
        }
        if (n == 0)
            break;
        sink(buffer.constData(), n);
    }
    zip_fclose(file);
}

} // namespace

void ZipReader::extractTo(const QString& entryName, const QString& destination) const
{
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupError(QStringLiteral("%1: %2").arg(destination, out.errorString()));
    MakeOwnerOnly(destination);
    try {
        ReadEntry(archive_, fileName_, entryName, [&](const char* data, qint64 n) {
            if (out.write(data, n) != n)
                throw BackupError(QStringLiteral("%1: %2").arg(destination, out.errorString()));
        });
    } catch (...) {
        // The pieces already written may belong to a damaged entry, so the file is removed before
        // the error goes on.
        out.close();
        out.remove();
        throw;
    }
    // QFile buffers its writes, so a full disk may show up only here.
    if (!out.flush())
        throw BackupError(QStringLiteral("%1: %2").arg(destination, out.errorString()));
}

QByteArray ZipReader::readAll(const QString& entryName) const
{
    QByteArray all;
    ReadEntry(archive_, fileName_, entryName, [&](const char* data, qint64 n) { all.append(data, n); });
    return all;
}

namespace {

// Little-endian fields of the zip headers.
void Put16(QByteArray& out, quint32 value)
{
    // Only the low 16 bits are kept, and the byte order is the same on any host: 0x0800 goes out
    // as 00 08.
    const quint16 le = qToLittleEndian(quint16(value));
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, quint32 value)
{
    // The signature 0x04034b50 goes out as 50 4b 03 04, the familiar "PK" start.
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// The fields the local header and the directory entry share, from "version
// needed" to the extra field's length.
QByteArray CommonFields(const QByteArray& name, quint32 crc, quint32 size, const QDateTime& when)
{
    // These fields take 26 bytes whatever the values are, so a header's length depends on the name
    // alone.
    const QDate d = when.date();
    const QTime t = when.time();
    QByteArray out;
    Put16(out, 10);     // version needed: stored data
    Put16(out, 0x0800); // the name is UTF-8
    Put16(out, 0);      // stored
    // Hours start at bit 11, minutes at bit 5, and seconds are halved to fit five bits: 14:30:45
    // gives 28672 + 960 + 22 = 29654 and reads back as 14:30:44.
    Put16(out, quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)));
    // Years count from 1980, so 2000 is stored as 20; an earlier year is raised to 1980, as the
    // field cannot go negative.
    Put16(out, quint32(((qMax(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day()));
    Put32(out, crc);
    Put32(out, size); // compressed
    Put32(out, size); // uncompressed
    // The length in UTF-8 bytes, not in characters.
    Put16(out, quint32(name.size()));
    Put16(out, 0); // no extra field
    return out;
}

// 4 signature bytes, 26 common bytes and the name: a 6-byte name gives a header of 36 bytes.
QByteArray LocalHeader(const QByteArray& name, quint32 crc, quint32 size, const QDateTime& when)
{
    QByteArray local;
    Put32(local, 0x04034b50);
    local += CommonFields(name, crc, size, when);
    local += name;
    return local;
}

// The directory of the one entry whose bytes end at dataEnd, and its end record.
QByteArray StoredZipTail(const QByteArray& name, quint32 crc, quint32 size, const QDateTime& when, qint64 dataEnd)
{
    QByteArray tail;
    Put32(tail, 0x02014b50);
    Put16(tail, (3 << 8) | 20); // made on Unix, so the mode below applies
    tail += CommonFields(name, crc, size, when);
    Put16(tail, 0); // no comment
    Put16(tail, 0); // first disk
    Put16(tail, 0); // binary
    // The upper half holds the Unix mode: octal 0100600 is a regular file that its owner may read
    // and write, giving 0x81800000.
    Put32(tail, quint32(0100600) << 16);
    Put32(tail, 0); // the local header's offset
    tail += name;
    // Taken before the end record is appended, since the size must cover the directory alone: 46
    // bytes plus the name.
    const quint32 directorySize = quint32(tail.size());
    Put32(tail, 0x06054b50);
    Put16(tail, 0);
    Put16(tail, 0);
    Put16(tail, 1);
    Put16(tail, 1);
    Put32(tail, directorySize);
    // The directory starts right where the entry's bytes end.
    Put32(tail, quint32(dataEnd));
    Put16(tail, 0);
    return tail;
}

} // namespace

StoredZipPart::StoredZipPart(const QString& fileName, const QString& entryName)
    : fileName_(fileName),
      partName_(fileName + QStringLiteral(".part")),
      name_(entryName.toUtf8()),
      when_(QDateTime::currentDateTime())
{
    QFile part(partName_);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupError(QStringLiteral("%1: %2").arg(partName_, part.errorString()));
    MakeOwnerOnly(partName_);
    // The sizes and the CRC are filled in by commit().
    const QByteArray local = LocalHeader(name_, 0, 0, when_);
    if (part.write(local) != local.size()) {
        // A constructor that throws gets no destructor call, so the part is removed here.
        const QString error = part.errorString();
        part.close();
        QFile::remove(partName_);
        throw BackupError(QStringLiteral("%1: %2").arg(partName_, error));
    }
    // The caller's data starts right after the placeholder header. commit() builds a header of the
    // same length from the same name, so it can overwrite this one without touching the data.
    entryOffset_ = local.size();
}

StoredZipPart::~StoredZipPart()
{
    if (!partName_.isEmpty())
        QFile::remove(partName_);
}

// Call this once the entry's bytes are complete, with the size and CRC of exactly those bytes;
// they are not read again here.
void StoredZipPart::commit(qint64 size, quint32 crc)
{
    const QByteArray local = LocalHeader(name_, crc, quint32(size), when_);
    const QByteArray tail = StoredZipTail(name_, crc, quint32(size), when_, entryOffset_ + size);
    // The header fields are 32 bits wide, so the whole file, tail included, must stay below
    // 0xFFFFFFFF bytes. Values cut short by the casts above never reach the disk, because this
    // throws first.
    if (size < 0 || entryOffset_ + size + tail.size() >= qint64(0xFFFFFFFF))
        throw BackupError(QStringLiteral("%1: the entry is too large for this archive").arg(fileName_));
    QFile part(partName_);
    // ReadWrite keeps the entry already in the file, where WriteOnly alone would empty it.
    // Unbuffered passes each write to the system at once, so the fsync covers them all.
    if (!part.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw BackupError(QStringLiteral("%1: %2").arg(partName_, part.errorString()));
    // Anything past the entry (a longer image truncated at the end) goes.
    const bool written = part.resize(entryOffset_ + size) && part.seek(0) && part.write(local) == local.size()
                         && part.seek(entryOffset_ + size) && part.write(tail) == tail.size()
                         && ::fsync(part.handle()) == 0;
    // Read before close(), which clears the file's error. A failed fsync sets no Qt error, hence
    // the fallback to errno.
    const QString error = part.error() != QFileDevice::NoError ? part.errorString() : QString::fromLocal8Bit(strerror(errno));
    part.close();
    if (!written)
        throw BackupError(QStringLiteral("%1: %2").arg(partName_, error));
    QFile::remove(fileName_);
    if (!QFile::rename(partName_, fileName_))
        throw BackupError(QStringLiteral("Cannot write %1").arg(fileName_));
    partName_.clear();
}

// This registers entries with the writer; the file contents are read in its commit(), so progress
// does not cover the compression.
void AddFolderTree(ZipWriter& writer, const QString& folder, const std::function<void(int, int)>& progress)
{
    const QDir root(folder);
    const QFileInfoList top = root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name);
    int done = 0;
    for (const QFileInfo& entry : top) {
        if (entry.isSymLink()) {
            // A link could lead out of the storage folder: not followed.
        } else if (entry.isDir()) {
            writer.addFolderEntry(entry.fileName() + u'/');
            QStringList inside;
            // The iterator lists links but does not descend into linked folders; the links
            // themselves are skipped in the loop below.
            QDirIterator it(entry.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                inside.append(it.next());
            // The iterator gives no fixed order. Sorting makes it repeatable and puts a folder
            // before its contents, as "a" sorts before "a/b".
            inside.sort();
            for (const QString& path : inside) {
                const QFileInfo info(path);
                // With the folder /srv/a, the path /srv/a/b/c.txt becomes b/c.txt.
                const QString name = root.relativeFilePath(path);
                if (info.isSymLink())
                    continue;
                if (info.isDir())
                    writer.addFolderEntry(name + u'/');
                else
                    writer.addFile(path, name);
            }
        } else {
            writer.addFile(entry.filePath(), entry.fileName());
        }
        // Skipped links count too, so done reaches the total; an empty folder gives no call.
        if (progress)
            progress(++done, int(top.size()));
    }
}

} // namespace prismara
