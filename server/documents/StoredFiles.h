#pragma once
// The storage folder of uploaded documents and pictures, and the names files
// are kept under there: 32 upper-case hex digits, nothing else. A name that
// does not have that form names no stored file, so no path from a client or
// from data can leave the folder.
#include <QString>

namespace prismara {

class Tx11AdoConnection;

bool IsStoredName(const QString& name);
// A new stored name (a new GUID's bytes in memory order).
QString NewStoredName();

// The folder named by Settings row 2, ending in '/'. When the row is empty,
// "Files" under the program folder; with createDefault that folder is
// created and written to row 2 ("Storage path").
QString StorageFolder(Tx11AdoConnection& connection, bool createDefault);
// "Files" under the program folder, created when missing.
QString EnsureDefaultStorageFolder();

// The path of a stored file in folder, or an empty text when name is not a
// stored name or no such file exists.
QString StoredFilePath(const QString& folder, const QString& name);

} // namespace prismara
