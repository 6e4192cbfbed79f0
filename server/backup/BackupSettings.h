#pragma once
// The backup settings: rows 2 to 6 of the Settings table, held in memory
// from start-up (ReadBackupSettings) to its end (WriteBackupSettings).
#include <QString>
#include <QVariant>

namespace prismara {

class Tx11AdoConnection;

enum BackupSettingRow {
    RowStoragePath = 2,
    RowDoBackup = 3,
    RowBackupPath = 4,
    RowBackupCount = 5,
    RowBackupLastDate = 6,
};

struct TBackupSettings {
    QString StoragePath;
    bool DoBackup = false;
    QString BackupPath;     // ends with '/'
    int BackupCount = 10;
    int BackupLastDate = 0; // YYYYMMDD of the last month-file backup; 0 = none
};

// The start-up's copy of the settings.
TBackupSettings& BackupSettings();

// Application folder + "BackUp/".
QString DefaultBackupPath();

// Rows 2 to 6 into BackupSettings(), in that order; a failing read stops
// the reading and keeps what the globals had. Missing rows are created with
// their defaults.
void ReadBackupSettings(Tx11AdoConnection& conn);
// The globals back to rows 2 to 6; a failing write stops the writing (and is
// logged).
void WriteBackupSettings(Tx11AdoConnection& conn);

// A Boolean row: "True" in any case, or "1" / "-1" of older writers.
bool SettingIsTrue(const QVariant& value);

// Row 4 as the restore window and the options window read it.
QString ReadBackupPath(Tx11AdoConnection& conn);

} // namespace prismara
