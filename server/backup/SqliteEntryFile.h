#pragma once
// A SQLite database kept inside another file at a fixed offset: the stored
// entry of a zip archive being written. The online copy writes its pages
// there directly through a thin layer over SQLite's own file layer, so the
// day archive is written once and no copy of the database is held in memory
// or on disk beside it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace prismara {

// What a copy left in the entry.
struct SqliteEntryImage {
    qint64 size = 0; // bytes of the database image
    quint32 crc = 0; // CRC-32 of those bytes, as the zip entry needs it
};

// The file layer's name (registered on first use) and the name to open so
// that the main database lives in container from offset on. Open it with
// SQLITE_OPEN_URI. Journals and other files are the plain files SQLite names.
const char* SqliteEntryVfsName();
QByteArray SqliteEntryUri(const QString& container, qint64 offset);

// Size and CRC-32 of the database image db's main file holds. The CRC comes
// from the bytes as they were written when they went out in order, else from
// reading the image back (from the page cache, as it was just written).
SqliteEntryImage ReadSqliteEntryImage(sqlite3* db);

} // namespace prismara
