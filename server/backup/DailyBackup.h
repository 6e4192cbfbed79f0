#pragma once
// The server's own backups, taken at start-up:
// - embedded engine (SQLite): a consistent copy of the database file in the
//   day archive YYYYMMDD.Zip;
// - multi-user engine (PostgreSQL): a pg_dump set added to the month file
//   YYYYMM.bak (see MonthFile.h);
// - older single-server setting (INI Connection/Host): the month file, then
//   the storage folder zipped into the day archive.
// Every outcome is written to the program log; failures also go to the
// error box (the log alone when headless).
#include "framework/data/ConnectionText.h"

#include <QDate>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// Start-up step: opens DM().Conn on the current data source when it is not
// open, reads the backup settings, closes the connection and runs
// DailyBackup when DoBackup is set. Throws BackupError where the start-up
// must stop (see DailyBackup).
void StartupBackupCheck();
void StartupBackupCheck(Tx11AdoConnection& conn);

// The daily backup of DM().Conn's database with the settings in
// BackupSettings(). Throws BackupError when the backup folder cannot be
// created for the embedded engine, when an old archive cannot be deleted, or
// when the database server's date cannot be read. conn is left closed or
// open as it was.
void DailyBackup();
void DailyBackup(Tx11AdoConnection& conn);

// Copies dataFolder + fileName into today's archive of backupFolder (nothing
// when it exists), then keeps the newest count archives. False when the copy
// or the archive failed (reported).
bool DailyAccessBackup(const QString& dataFolder, const QString& fileName, const QString& backupFolder, int count);

// The month-file backup of the database params names, dated by the database
// server (through conn, which must be open). last is the YYYYMMDD of the
// previous backup (0 = none) and becomes today's on success.
bool BackupSqlServerDatabase(const ConnectionParams& params, const QString& folder, int& last,
                             Tx11AdoConnection& conn);

// The database server's date and time (the test date when one is set).
QDateTime GetServerDate(Tx11AdoConnection& conn);

// Adds one full set of the database to monthFile. False when it failed (reported).
bool BackupDatabase(const ConnectionParams& params, const QString& monthFile);

// The older single-server setting's start-up backup, on the open DM().Conn.
void StartupBackup();
void StartupBackup(Tx11AdoConnection& conn);

// Zips every file and folder below sourceFolder (all levels) into today's
// archive of backupFolder; nothing when it exists or the folder is empty.
// False when it failed (reported).
bool ArchiveFolder(const QString& sourceFolder, const QString& backupFolder);

} // namespace prismara
