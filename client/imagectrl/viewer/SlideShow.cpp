/*
 * Keeps file names with their decoded pictures and decodes one file ahead on a pool thread.
 * ShowPicture drives it: it collects the decode under way, fills its own entry, starts the next
 * decode and then frees entries outside the window. A finished decode enters the list through
 * takePrefetch, on the thread that owns the list, and only if generation, index and file name
 * still match.
 */
#include "client/imagectrl/viewer/SlideShow.h"

#include "client/imagectrl/viewer/LoadPictureFile.h"

#include <QtConcurrent>

namespace prismara {

TzsiSlideShow::TzsiSlideShow(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { takePrefetch(); });
}

TzsiSlideShow::~TzsiSlideShow()
{
    m_watcher.waitForFinished();
}

QString TzsiSlideShow::FileName(int index) const
{
    return index >= 0 && index < Count() ? m_entries[std::size_t(index)].file : QString();
}

QStringList TzsiSlideShow::Files() const
{
    QStringList files;
    for (const Entry& e : m_entries)
        files << e.file;
    return files;
}

void TzsiSlideShow::Add(const QString& fileName)
{
    m_entries.push_back({fileName, {}, false, false});
}

bool TzsiSlideShow::Contains(const QString& fileName) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.file == fileName; });
}

void TzsiSlideShow::Clear()
{
    // A decode still running carries the old number, so takePrefetch will drop its result even if
    // the same file is added again.
    ++m_generation;
    m_entries.clear();
    m_current = -1;
}

bool TzsiSlideShow::Decoded(int index) const
{
    return index >= 0 && index < Count() && m_entries[std::size_t(index)].decoded;
}

bool TzsiSlideShow::Cached(int index) const
{
    return index >= 0 && index < Count() && m_entries[std::size_t(index)].cached;
}

void TzsiSlideShow::takePrefetch()
{
    // Reached both from the finished signal and from ShowPicture; whichever comes first takes the
    // result and the other does nothing. The flag starts true, so no result is asked for before a
    // first decode.
    if (m_pendingTaken || !m_watcher.isFinished())
        return;
    m_pendingTaken = true;
    const auto [decoded, picture] = m_watcher.result();
    const int i = m_pending.index;
    // Dropped when the list was cleared or the entry is another file now.
    if (m_pending.generation != m_generation || i < 0 || i >= Count() || m_entries[std::size_t(i)].file != m_pending.file)
        return;
    Entry& entry = m_entries[std::size_t(i)];
    if (!entry.cached) {
        entry.picture = picture;
        entry.decoded = decoded;
        entry.cached = true;
    }
    emit prefetched(i);
}

void TzsiSlideShow::startPrefetch(int index)
{
    m_pending = {m_generation, index, m_entries[std::size_t(index)].file};
    m_pendingTaken = false;
    const QString file = m_pending.file;
    m_watcher.setFuture(QtConcurrent::run([file] {
        QImage picture;
        const bool decoded = LoadPictureFile(file, picture);
        return std::make_pair(decoded, picture);
    }));
}

QImage TzsiSlideShow::ShowPicture(int index, int ahead, int behind)
{
    if (index < 0 || index >= Count())
        return {};
    // One decode at a time: wait for the running one and keep its result.
    m_watcher.waitForFinished();
    takePrefetch();
    m_current = index;
    Entry& entry = m_entries[std::size_t(index)];
    if (!entry.cached) {
        entry.decoded = LoadPictureFile(entry.file, entry.picture);
        entry.cached = true;
    }
    // Taken before drop runs, which may empty this very entry.
    const QImage shown = entry.picture;
    if (ahead > 0 && index + 1 < Count() && !m_entries[std::size_t(index + 1)].cached)
        startPrefetch(index + 1);
    // For index 5 with ahead 1 and behind 1 this frees 0 to 3 and 7 onwards. The decoded flag is
    // kept, so Decoded still answers for a freed entry.
    const auto drop = [this](int from, int to) {
        for (int i = std::max(0, from); i <= std::min(to, Count() - 1); ++i) {
            m_entries[std::size_t(i)].picture = QImage();
            m_entries[std::size_t(i)].cached = false;
        }
    };
    if (behind > 0)
        drop(0, index - behind - 1);
    else if (behind == 0)
        drop(0, index);
    if (ahead >= 0)
        drop(index + ahead + 1, Count() - 1);
    return shown;
}

} // namespace prismara
