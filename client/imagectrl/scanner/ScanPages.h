#pragma once

// The pages of one scanner dialog: files picture0.bmp, picture1.bmp ... in a
// folder of the dialog's own (numbering goes on across scans), the page on
// show, paging, and turns saved over the page's file. No window involved.

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace prismara {

class ScanPages {
public:
    // A new folder of its own inside parentFolder (created when missing).
    // The folder and its pages stay when this object goes: the file handed
    // back belongs to the caller.
    explicit ScanPages(const QString& parentFolder);

    QString folder() const;
    const QStringList& files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    int current() const { return m_current; }   // -1: none shown
    QString currentFile() const;

    // Writes picture<count>.bmp and appends it; the first page is shown.
    // Throws ImagingError when the file cannot be written.
    QString addPage(const QImage& page);
    // By one within the list; false (and nothing changes) at the ends.
    bool goBack();
    bool goForward();
    // Turns or mirrors the page on show and saves it over its file.
    // False when no page is shown.
    bool turnCurrent(int code);
    // The picture of the page on show (null when none or unreadable).
    QImage currentPicture() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_files;
    int m_current = -1;
};

} // namespace prismara
