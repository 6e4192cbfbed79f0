#pragma once
// Copies of a live SQLite database through SQLite's online backup API: the
// copy is consistent even while sessions write (a raw copy of a file in use
// is not), and a restore replaces the live contents in one step that other
// connections see whole.
#include <QString>
#include "server/backup/SqliteEntryFile.h"

namespace prismara {

// Writes a consistent copy of the database file source to destination
// (replacing any file there; mode 0600). Throws BackupError.
void CopySqliteDatabase(const QString& source, const QString& destination);

// Whether a consistent copy of source (with its write-ahead log) fits a
// stored zip entry written in place (CopySqliteIntoEntry).
bool SqliteCopyFitsStoredEntry(const QString& source);

// Writes a consistent copy of the live database source into the file
// container from offset on (anything there is replaced), as
// CopySqliteDatabase would write it to a file of its own: the stored entry of
// an archive being written. Sessions keep working meanwhile. Returns the
// image's size and CRC-32. Throws BackupError; the container is then
// incomplete and the caller discards it.
SqliteEntryImage CopySqliteIntoEntry(const QString& source, const QString& container, qint64 offset);

// Checks that file is an intact SQLite database holding the table
// requiredTable (when given). Throws BackupError saying what is wrong.
void CheckSqliteDatabase(const QString& file, const QString& requiredTable = {});

// Replaces the contents of the live database target with those of the
// checked copy source. Throws BackupError; on failure target is unchanged.
void RestoreSqliteDatabase(const QString& source, const QString& target);

} // namespace prismara
