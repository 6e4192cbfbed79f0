#pragma once
// Where the admin print password's hash lives: the table Server_Secrets,
// which no client text may read or change (server/core/TableRights.h, the
// PostgreSQL client role). Settings keeps only the print rules a client
// shows (rows 136 and 137); the old row 138 is moved out on start.
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// The secret's number in Server_Secrets: the Settings row it came from.
inline constexpr int kPrintPasswordSecret = 138;

// The stored hash, or empty when no password was set. Throws sql::SqlError.
QString ReadPrintPasswordHash(Tx11AdoConnection& conn);
// Replaces the stored hash. Throws sql::SqlError.
void WritePrintPasswordHash(Tx11AdoConnection& conn, const QString& hash);

// Makes Server_Secrets when the database lacks it and moves a hash still kept
// in Settings row 138 into it (unless one is stored there already), then
// deletes every row 138 of Settings. A value there that is no hash never
// passed the print check and is dropped. Runs in one transaction; running it
// again changes nothing. Throws sql::SqlError.
void KeepPrintPasswordOnServer(Tx11AdoConnection& conn);

} // namespace prismara
