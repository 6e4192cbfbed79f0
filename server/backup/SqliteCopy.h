#pragma once
// Copies of a live SQLite database through SQLite's online backup API: the
// copy is consistent even while sessions write (a raw copy of a file in use
// is not), and a restore replaces the live contents in one step that other
// connections see whole.
#include <QString>
#include <functional>

namespace prismara {

// Writes a consistent copy of the database file source to destination
// (replacing any file there; mode 0600). Throws BackupError.
void CopySqliteDatabase(const QString& source, const QString& destination);

// Whether a consistent copy of source (with its write-ahead log) is small
// enough to be taken in memory on its way into an archive.
bool SqliteCopyFitsInMemory(const QString& source);

// Takes a consistent copy of the live database source in memory and hands
// its bytes to use: the image of a database file that stands alone (no
// write-ahead log), as CopySqliteDatabase would write it. The bytes live
// only during the call. Throws BackupError.
void WithSqliteMemoryCopy(const QString& source, const std::function<void(const char* data, qint64 size)>& use);

// Checks that file is an intact SQLite database holding the table
// requiredTable (when given). Throws BackupError saying what is wrong.
void CheckSqliteDatabase(const QString& file, const QString& requiredTable = {});

// Replaces the contents of the live database target with those of the
// checked copy source. Throws BackupError; on failure target is unchanged.
void RestoreSqliteDatabase(const QString& source, const QString& target);

} // namespace prismara
