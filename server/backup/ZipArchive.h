#pragma once
// Zip archives through libzip. A new archive is written under a ".part" name
// made for the owner alone (0600) and renamed into place when complete, so a
// crash never leaves a half archive under the real name. Reading checks every
// entry's CRC.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

struct zip;

namespace prismara {

class ZipWriter {
public:
    // Starts a new archive that replaces fileName when committed.
    explicit ZipWriter(const QString& fileName);
    ~ZipWriter(); // without commit() the partial archive is removed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds a file from disk under entryName ('/' separates folders).
    // Compressed unless store is set (for data that is compressed already).
    void addFile(const QString& sourceFile, const QString& entryName, bool store = false);
    void addBytes(const QByteArray& bytes, const QString& entryName);
    void addFolderEntry(const QString& entryName);
    // Writes the archive and renames it into place. Throws BackupError.
    void commit();

private:
    QString fileName_;
    QString partName_;
    zip* archive_ = nullptr;
};

// Opens an existing archive and appends entries to it; the archive is
// rewritten beside itself and replaces the old one on commit (keeping its mode).
class ZipAppender {
public:
    explicit ZipAppender(const QString& fileName);
    ~ZipAppender();
    ZipAppender(const ZipAppender&) = delete;
    ZipAppender& operator=(const ZipAppender&) = delete;

    void addFile(const QString& sourceFile, const QString& entryName, bool store = false);
    void replaceBytes(const QByteArray& bytes, const QString& entryName);
    void commit();

private:
    QString fileName_;
    zip* archive_ = nullptr;
};

class ZipReader {
public:
    // Throws BackupError when the file is missing or not a zip archive.
    explicit ZipReader(const QString& fileName);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    QStringList entryNames() const;
    bool contains(const QString& entryName) const;
    // Writes the entry to destination (mode 0600); a damaged entry throws.
    void extractTo(const QString& entryName, const QString& destination) const;
    QByteArray readAll(const QString& entryName) const;

private:
    QString fileName_;
    zip* archive_ = nullptr;
};

// An archive of one entry stored as it is (under 4 GB) whose bytes the
// caller writes in place, at entryOffset() of partName(), so they go to disk
// once. The ".part" file (0600) is renamed to fileName by commit(); without
// it the part is removed. The archive reads like any other.
class StoredZipPart {
public:
    StoredZipPart(const QString& fileName, const QString& entryName); // throws BackupError
    ~StoredZipPart();
    StoredZipPart(const StoredZipPart&) = delete;
    StoredZipPart& operator=(const StoredZipPart&) = delete;

    QString partName() const { return partName_; }
    qint64 entryOffset() const { return entryOffset_; }
    // Completes the entry of size bytes with that CRC-32 (header fields,
    // directory), syncs it to disk and renames it into place. Throws BackupError.
    void commit(qint64 size, quint32 crc);

private:
    QString fileName_;
    QString partName_;
    QByteArray name_;
    QDateTime when_;
    qint64 entryOffset_ = 0;
};

// Adds every file and folder below folder (all levels) under names relative
// to it, in name order. progress(done, total) after each top-level name.
void AddFolderTree(ZipWriter& writer, const QString& folder,
                   const std::function<void(int, int)>& progress = {});

} // namespace prismara
