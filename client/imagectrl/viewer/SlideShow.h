#pragma once

// The viewer's list of picture files with their decoded pictures. Only the
// picture on show and the next one are decoded ahead (the cache window of
// ShowPicture bounds memory); the next one is decoded on a pool thread. A
// decode started for a list that was cleared or changed since is dropped:
// the thread works on its own copy of the name and hands back a value, so it
// never touches the list.

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <vector>

namespace prismara {

enum TzsiSlideShowEffects {
    se_Blend, se_MiddleToTopBottom, se_MiddleToLeftRight, se_aw_Center, se_aw_Left, se_aw_LeftSlide, se_aw_Right,
    se_aw_RightSlide, se_aw_Top, se_aw_TopSlide, se_aw_Bottom, se_aw_BottomSlide, se_aw_TopLeft, se_aw_TopLeftSlide,
    se_aw_TopRight, se_aw_TopRightSlide, se_aw_BottomLeft, se_aw_BottomLeftSlide, se_aw_BottomRight,
    se_aw_BottomRightSlide
};

class TzsiSlideShow : public QObject {
    Q_OBJECT
public:
    explicit TzsiSlideShow(QObject* parent = nullptr);
    ~TzsiSlideShow() override;

    int Count() const { return int(m_entries.size()); }
    QString FileName(int index) const;
    QStringList Files() const;
    void Add(const QString& fileName);
    bool Contains(const QString& fileName) const;
    // Empties the list (a running decode is dropped) and shows nothing.
    void Clear();

    int Current() const { return m_current; }
    // Whether the entry decoded (false: it holds the error picture).
    bool Decoded(int index) const;
    bool Cached(int index) const;
    bool Prefetching() const { return m_watcher.isRunning(); }

    // Makes entry index current and returns its picture (decoding it now
    // when not cached), then starts decoding index + 1 when ahead > 0 and
    // frees the cache outside the window: entries before index - behind
    // (behind 0: up to index itself, the picture returned is a copy) and
    // after index + ahead. Negative ahead or behind frees nothing on that
    // side. A null picture for an index out of range.
    QImage ShowPicture(int index, int ahead, int behind);

    // Transition settings; times above 2400 are kept as 2400.
    TzsiSlideShowEffects Effect = se_Blend;
    bool EffectOnShow = false;
    bool EffectOnHide = false;
    unsigned EffectTimeOnShow() const { return m_timeOnShow; }
    unsigned EffectTimeOnHide() const { return m_timeOnHide; }
    void SetEffectTimeOnShow(unsigned ms) { m_timeOnShow = std::min(ms, 2400u); }
    void SetEffectTimeOnHide(unsigned ms) { m_timeOnHide = std::min(ms, 2400u); }

signals:
    void prefetched(int index);

private:
    struct Entry {
        QString file;
        QImage picture;     // null: not cached
        bool decoded = false;
        bool cached = false;
    };
    struct Prefetch {
        quint64 generation = 0;
        int index = -1;
        QString file;
    };
    void startPrefetch(int index);
    void takePrefetch();   // stores a finished decode when it still fits

    std::vector<Entry> m_entries;
    int m_current = -1;
    quint64 m_generation = 0;
    Prefetch m_pending;
    bool m_pendingTaken = true;
    QFutureWatcher<std::pair<bool, QImage>> m_watcher;
    unsigned m_timeOnShow = 500;
    unsigned m_timeOnHide = 300;
};

} // namespace prismara
