#pragma once
// The creation scripts of a new database (resource files, one per engine) and
// the first-run rows written after them.
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// The creation script of an engine without its comments: engine 2
// (PostgreSQL) gets its own script, any other engine the SQLite one. The
// stored procedures of the old server-side file deletion are not part of it:
// nothing called them.
QString GetCreationScript(int engine);

// The text without comments: every "/*" up to the next "*/", then every "//"
// up to the next line end (or the end of the text).
QString StripSqlComments(const QString& text);

// The schema version this program writes and expects.
inline constexpr const char kSchemaVersion[] = "1.0.63";

// Inserts the first group (id 1, all rights) and its administrator (id 2, all
// rights, the password stored as a salted hash) and writes the first-run
// Settings rows 1 and 3 to 6. Throws sql::SqlError with the engine's message
// when the users cannot be inserted; then nothing of them is kept.
void InitialUsersAndSettings(Tx11AdoConnection& conn, const QString& groupName, const QString& userName,
                             const QString& password);

} // namespace prismara
