#pragma once
// The window that zips the storage folder into the day archive, with a bar
// that counts the folder's top-level names.
#include "server/backup/BackupJobWindow.h"

namespace prismara {

class TArchieveBackup : public TBackupJobWindow {
    Q_OBJECT
public:
    TArchieveBackup(const QString& sourceFolder, const QString& zipName, QWidget* parent = nullptr);
    QString SourceFolder() const { return sourceFolder_; }
    QString ZipName() const { return zipName_; }

private:
    QString sourceFolder_;
    QString zipName_;
};

} // namespace prismara
