/*
 * Keeps scanned pages as BMP files on disk and holds only their paths and the index of the page on
 * show in memory. Adding a page writes its file and lists it, paging moves the index, and a turn
 * reads the current file and writes it back, so the next read gives the turned picture.
 */
#include "client/imagectrl/scanner/ScanPages.h"

#include "client/imagectrl/PictureTurns.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PictureFormats.h"

#include <QDir>

namespace prismara {

ScanPages::ScanPages(const QString& parentFolder)
{
    QDir().mkpath(parentFolder);
    m_dir = std::make_unique<QTemporaryDir>(QDir(parentFolder).filePath(QStringLiteral("scan-XXXXXX")));
    if (!m_dir->isValid())
        throw imaging::ImagingError(QStringLiteral("Cannot create a folder for scanned pages in \"%1\". %2")
                                        .arg(parentFolder, m_dir->errorString()));
    m_dir->setAutoRemove(false);
}

QString ScanPages::folder() const
{
    return m_dir->path();
}

QString ScanPages::currentFile() const
{
    return m_current >= 0 && m_current < count() ? m_files[m_current] : QString();
}

QString ScanPages::addPage(const QImage& page)
{
    const QString path = m_dir->filePath(QStringLiteral("picture%1.bmp").arg(count()));
    // Written before it is listed: if the write throws, the list and the page on show are
    // unchanged.
    WriteBmpFile(path, page);
    m_files << path;
    if (m_current < 0)
        m_current = 0;
    return path;
}

bool ScanPages::goBack()
{
    if (m_current <= 0)
        return false;
    --m_current;
    return true;
}

bool ScanPages::goForward()
{
    // On the last of three pages the index is 2, and 2 + 1 >= 3 refuses the step.
    if (m_current < 0 || m_current + 1 >= count())
        return false;
    ++m_current;
    return true;
}

QImage ScanPages::currentPicture() const
{
    try {
        return currentFile().isEmpty() ? QImage() : imaging::readPictureFile(currentFile());
    } catch (const imaging::ImagingError&) {
        return {};
    }
}

bool ScanPages::turnCurrent(int code)
{
    if (currentFile().isEmpty())
        return false;
    WriteBmpFile(currentFile(), TurnPicture(imaging::readPictureFile(currentFile()), code));
    return true;
}

} // namespace prismara
