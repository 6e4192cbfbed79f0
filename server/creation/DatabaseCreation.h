#pragma once
// Creating, dropping and migrating databases. Each operation shows the
// progress window, works over connections of its own, reports its failures
// itself (error box, or the log when headless) and returns only whether it
// worked. A failed creation or migration leaves nothing behind.
//
// Engine 1 is an SQLite file (DataPath + Name + ".db"); engine 2 a
// PostgreSQL database named Name on ServerName (the names are the older
// engines' names).
#include <QString>
#include <QStringList>

namespace prismara {

class TMMConnectionSettings;

// Makes the SQLite file with the schema, the first group and administrator
// and the first settings rows. Refuses a file that already exists.
bool CreateAccessDatabase(TMMConnectionSettings& dataSource);

// Makes the PostgreSQL database (ICU Arabic collation where the server
// supports it, else the server's default) with the schema; the first users
// and settings rows when CreateFirstUsers is set.
bool CreateSqlServerDatabase(TMMConnectionSettings& dataSource);

// Attaching database files has no counterpart on our engines: says so and
// returns false.
bool AttachSqlServerDatabase(const QString& name, const QString& dataFile, const QString& logFile,
                             const TMMConnectionSettings& login);
QString AttachNotAvailableText();

// Drops the PostgreSQL database; quiet tells it not to show the failure box
// (the log still gets it).
bool DropSqlServerDatabase(const QString& name, const TMMConnectionSettings& login, bool quiet = false);

// Creates the PostgreSQL database of the data source and copies every row
// of the SQLite file into it in one transaction; on any failure rolls back
// and drops the new database.
bool MigrateAccessToSqlServer(TMMConnectionSettings& dataSource, const QString& sqliteFile);

// The databases of a PostgreSQL server the login may connect to (the
// wizard's "existing database" list); empty when it cannot connect.
QStringList ListServerDatabases(const TMMConnectionSettings& login);

// The file of an engine-1 data source.
QString SqliteFileOf(const TMMConnectionSettings& dataSource);

} // namespace prismara
