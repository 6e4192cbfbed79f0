#pragma once
// What the server keeps on disk (database, stored files, log, INI) holds
// password hashes and card holders' data: only the server's own user may
// read it.
#include <QString>

namespace prismara {

// Every file the process creates from now on is 0600, every folder 0700.
void UseOwnerOnlyModes();

// Narrows what an older install left readable: the INI files, the log, the
// Data, Files and Temp folders and the SQLite database file `database`
// (empty for none) with its folder.
void RestrictServerFiles(const QString& database);

// The first administrator exists once the database is open: the INI's
// [FirstRun] password is removed (and the log says so) so it does not sit in
// clear in the file. True when one was removed.
bool ForgetFirstRunPassword();

} // namespace prismara
