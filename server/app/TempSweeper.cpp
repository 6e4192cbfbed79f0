/*
 * Deletes aged plain files from one folder. The sweep first takes a snapshot of the targets of
 * this process's open descriptors, then goes through the folder's entries once, testing link, age
 * and open state in that order, and counts the removals that succeeded.
 */
#include "server/app/TempSweeper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prismara {

QSet<QString> OpenFilesOfThisProcess()
{
    QSet<QString> open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.isEmpty())
            open.insert(target);
    }
    return open;
}

int SweepTempFolder(const QString& folder, qint64 minAgeMs)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    // Taken once, before the folder is listed; a file opened after this point is guarded by its
    // age alone.
    const QSet<QString> open = OpenFilesOfThisProcess();
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            // A link is removed as a link, never followed.
            if (QFile::remove(entry.absoluteFilePath()))
                ++removed;
            continue;
        }
        // A change time in the future gives a negative age, so with minAgeMs at 0 or more the file
        // stays.
        if (entry.lastModified().msecsTo(now) < minAgeMs)
            continue;
        if (open.contains(entry.canonicalFilePath()))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace prismara
