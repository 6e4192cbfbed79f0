#pragma once
// Copies of a live SQLite database through SQLite's online backup API: the
// copy is consistent even while sessions write (a raw copy of a file in use
// is not), and a restore replaces the live contents in one step that other
// connections see whole.
#include <QString>

namespace prismara {

// Writes a consistent copy of the database file source to destination
// (replacing any file there; mode 0600). Throws BackupError.
void CopySqliteDatabase(const QString& source, const QString& destination);

// Checks that file is an intact SQLite database holding the table
// requiredTable (when given). Throws BackupError saying what is wrong.
void CheckSqliteDatabase(const QString& file, const QString& requiredTable = {});

// Replaces the contents of the live database target with those of the
// checked copy source. Throws BackupError; on failure target is unchanged.
void RestoreSqliteDatabase(const QString& source, const QString& target);

} // namespace prismara
