/*
 * Dresses the shared job window for a folder archive and holds both paths for its getters; the
 * zipping itself is the job passed to Run().
 */
#include "server/backup/ArchieveBackup.h"

namespace prismara {

TArchieveBackup::TArchieveBackup(const QString& sourceFolder, const QString& zipName, QWidget* parent)
    : TBackupJobWindow(QStringLiteral("ArchieveBackup"), parent), sourceFolder_(sourceFolder), zipName_(zipName)
{
    setObjectName(QStringLiteral("ArchieveBackup"));
    setWindowTitle(QStringLiteral("ArchieveBackup"));
    setWindowFlags(Qt::Dialog); // this one keeps its frame
}

} // namespace prismara
