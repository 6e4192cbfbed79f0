#include "server/backup/FormBackup.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

namespace prismara {

TFormBackup::TFormBackup(const QString& copyName, const QString& zipName, QWidget* parent)
    : TBackupJobWindow(QStringLiteral("Backup database  عمل نسخة احتياطية"), parent),
      copyName_(copyName),
      zipName_(zipName)
{
    setObjectName(QStringLiteral("FormBackup"));
    setWindowTitle(QStringLiteral("Backup database  عمل نسخة احتياطية"));
}

void ZipDayCopy(const QString& copyName, const QString& entryName, const QString& zipName)
{
    ZipWriter writer(zipName);
    writer.addFile(copyName, entryName, true);
    writer.commit();
}

void ZipLiveSqliteDatabase(const QString& databaseFile, const QString& entryName, const QString& zipName)
{
    WithSqliteMemoryCopy(databaseFile, [&](const char* data, qint64 size) { WriteStoredZip(zipName, entryName, data, size); });
}

} // namespace prismara
