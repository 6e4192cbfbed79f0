#pragma once
// Restoring the database from the backup folder, for both engines:
// - PostgreSQL: the sets of the month file YYYYMM.bak; any set restores on
//   its own (every set is a full dump);
// - SQLite: the day archives YYYYMMDD.Zip of the month; the set number is
//   the day.
// The database restored is the one the server's connection is configured
// for. Damaged or missing backups are refused before the database is touched.
#include "framework/data/ConnectionText.h"
#include "server/backup/MonthFile.h"

#include <QList>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// The backup file the restore window looks for, per engine: the month file
// for PostgreSQL; for SQLite the folder + year + month prefix of the day
// archives (an empty year as typed gives "MM").
QString RestoreFileName(const ConnectionParams& params, const QString& backupFolder, const QString& yearText,
                        int month);
// True when there is something to restore for that month.
bool RestoreFileExists(const ConnectionParams& params, const QString& backupFolder, const QString& yearText,
                       int month);

// The backup sets of that month. Throws BackupError.
QList<TBackupSetInfo> ListBackupSets(const ConnectionParams& params, const QString& backupFolder,
                                     const QString& yearText, int month);

// Closes conn (every session's connection ends: sessions reconnect only when
// it is opened again), then replaces the database's contents with the set.
// Throws BackupError; the database is unchanged then, and conn stays closed.
void RestoreBackupSet(Tx11AdoConnection& conn, const QString& backupFolder, const QString& yearText, int month,
                      int position);

} // namespace prismara
