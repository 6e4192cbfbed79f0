#include "framework/core/TempFolder.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace prismara {

bool ClearFolder(const QString& folder) noexcept
{
    try {
        // QDir("") is the current folder; "/" (or a path that resolves to it)
        // would empty the whole system's top level.
        if (folder.trimmed().isEmpty() || QDir(folder).canonicalPath() == QDir::rootPath()) {
            WriteLogLine(QStringLiteral("ClearFolder: refused to empty \"%1\"").arg(folder));
            return false;
        }
        const QDir temp(folder);
        if (!temp.exists())
            return true;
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
        return true;
    } catch (...) {
        return false;
    }
}

void ClearTempFolder() noexcept
{
    ClearFolder(TempFolder());
}

} // namespace prismara
