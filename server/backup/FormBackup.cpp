/*
 * Puts a database file into a day archive as its single entry, either from a copy already on disk
 * or straight from the live SQLite database. The window class only keeps the two names and sets
 * its titles.
 */
#include "server/backup/FormBackup.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

#include <QFile>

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
    if (!SqliteCopyFitsStoredEntry(databaseFile)) {
        // Beyond what a plain stored entry holds: a copy on disk, then the
        // zip library, which writes the large-archive fields.
        const QString copy = zipName + QStringLiteral(".copy");
        try {
            CopySqliteDatabase(databaseFile, copy);
            ZipDayCopy(copy, entryName, zipName);
        } catch (...) {
            // The copy is removed on failure as well as on success, so no second full-size
            // database stays beside the archive.
            QFile::remove(copy);
            throw;
        }
        QFile::remove(copy);
        return;
    }
    StoredZipPart part(zipName, entryName);
    // The size and CRC are known only once the copy has been written at the entry's offset, so
    // commit comes last and takes both.
    const SqliteEntryImage image = CopySqliteIntoEntry(databaseFile, part.partName(), part.entryOffset());
    part.commit(image.size, image.crc);
}

} // namespace prismara
