#pragma once
// The window of the daily backup of the embedded engine: it zips the day's
// copy of the database file into the day archive.
#include "server/backup/BackupJobWindow.h"

namespace prismara {

class TFormBackup : public TBackupJobWindow {
    Q_OBJECT
public:
    TFormBackup(const QString& copyName, const QString& zipName, QWidget* parent = nullptr);
    QString CopyName() const { return copyName_; }
    QString ZipName() const { return zipName_; }

private:
    QString copyName_;
    QString zipName_;
};

// The day archive's work: zipName gets the one entry entryName from copyName.
void ZipDayCopy(const QString& copyName, const QString& entryName, const QString& zipName);

// The same archive written from a consistent copy of the live database
// databaseFile taken straight into the archive's stored entry: the copy
// reaches the disk once and is never held in memory. Throws BackupError and
// leaves no partial archive.
void ZipLiveSqliteDatabase(const QString& databaseFile, const QString& entryName, const QString& zipName);

} // namespace prismara
