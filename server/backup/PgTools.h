#pragma once
// The PostgreSQL client programs (pg_dump, pg_restore, psql) run as
// processes with an argument list. The login's password travels in the
// child's environment (PGPASSWORD), never on a command line; the database
// is named by a quoted connection string, so no name can add options.
#include "framework/data/ConnectionText.h"

#include <QString>

namespace prismara {

// Full path of a PostgreSQL 15 client program (the versioned folder first,
// then PATH); empty when not installed.
QString PgProgram(const QString& name);

// pg_dump in custom format into file (mode 0600). Throws BackupError with
// the program's own message.
void PgDumpDatabase(const ConnectionParams& params, const QString& file);

// Replaces the database's contents with the dump, in one transaction: the
// old tables are dropped and the dump's loaded as pg_restore reads it; the
// transaction commits only when the whole dump was read without error, so
// any failure rolls everything back and the database stays as it was. A file
// whose table of contents cannot be read is refused before anything is done.
// Other connections of the same login to the database are ended first (as a
// single-user switch would). workFolder holds a private scratch file.
void PgRestoreDatabase(const ConnectionParams& params, const QString& dumpFile, const QString& workFolder);

} // namespace prismara
