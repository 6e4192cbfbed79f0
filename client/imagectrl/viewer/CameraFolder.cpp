/*
 * Vets the folder a camera program writes into, starts that program, and finds finished pictures
 * by polling. Each poll compares a file's size and time with those the previous poll stored, so a
 * picture needs at least two polls before it is handed out.
 */
#include "client/imagectrl/viewer/CameraFolder.h"

#include "client/imagectrl/viewer/LoadPictureFile.h"
#include "framework/core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace prismara {

namespace {

// Resolves symbolic links, so a link to a forbidden folder compares equal to it. A path that does
// not exist has no canonical form and falls back to its cleaned text.
QString Canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

} // namespace

bool CheckCameraFolder(const QString& folder, QString& message)
{
    const QFileInfo info(folder);
    if (folder.trimmed().isEmpty() || !info.isAbsolute() || !info.isDir()) {
        message = QStringLiteral("The camera folder \"%1\" is not an existing folder given with its full path.").arg(folder);
        return false;
    }
    const QString target = Canonical(folder);
    for (const QString& forbidden : {QDir::rootPath(), QDir::homePath(), AppFolder(), TempRootFolder(), TempFolder()}) {
        if (target == Canonical(forbidden)) {
            message = QStringLiteral("The camera folder \"%1\" cannot be used: its files would be deleted. "
                                     "Choose a folder of the camera program's own.")
                          .arg(folder);
            return false;
        }
    }
    return true;
}

bool StartCameraProgram(const QString& program)
{
    return !program.trimmed().isEmpty() && QProcess::startDetached(program, {});
}

QStringList CameraFolderWatch::Poll()
{
    QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified() : a.fileName() < b.fileName();
    });
    QStringList ready;
    for (const QFileInfo& entry : entries) {
        const QString path = QDir(m_folder).filePath(entry.fileName());
        if (m_reported.contains(path))
            continue;
        const Seen now{entry.size(), entry.lastModified()};
        const auto before = m_seen.find(path);
        // A file seen with 0, then 500, then again 500 bytes and the same time settles on the
        // third poll.
        const bool settled = before != m_seen.end() && before->size == now.size && before->modified == now.modified && now.size > 0;
        // Stored even when decoding then fails, so an unreadable file is tried again on the next
        // poll.
        m_seen[path] = now;
        QImage picture;
        if (settled && LoadPictureFile(path, picture)) {
            m_reported.insert(path);
            ready << path;
        }
    }
    return ready;
}

} // namespace prismara
