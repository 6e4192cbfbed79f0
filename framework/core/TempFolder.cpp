#include "framework/core/TempFolder.h"

#include "framework/core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace prismara {

void ClearFolder(const QString& folder) noexcept
{
    try {
        const QDir temp(folder);
        if (!temp.exists())
            return;
        const QStringList names = temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCoreApplication* app = QCoreApplication::instance();
        const bool onMainThread = app && QThread::currentThread() == app->thread();
        for (const QString& name : names) {
            const QFileInfo entry(temp.filePath(name));
            // QFile::remove unlinks a link itself (whatever it points to) and
            // refuses real folders, which stay.
            if (entry.isSymLink() || !entry.isDir())
                QFile::remove(entry.filePath());
            if (onMainThread)
                QCoreApplication::processEvents();
        }
    } catch (...) {
    }
}

void ClearTempFolder() noexcept
{
    ClearFolder(TempFolder());
}

} // namespace prismara
