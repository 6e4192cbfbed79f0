#include "client/imagectrl/viewer/Transitions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace prismara {

namespace {

// ---- blend -------------------------------------------------------------------

QImage BlendFrame(const QImage& from, const QImage& to, int alpha)
{
    QImage frame = from.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(0, 0, to);
    return frame;
}

// ---- lines from the middle or the edges ----------------------------------------

bool LineEffect(TzsiSlideShowEffects e)
{
    return e == se_MiddleToTopBottom || e == se_MiddleToLeftRight;
}

// Lines are rows for the top-bottom effect, columns for the left-right one.
int LineCount(const TransitionSettings& s, int height, int width)
{
    return s.effect == se_MiddleToTopBottom ? height : width;
}

int Pairs(int lines)
{
    return (lines + 1) / 2;
}

// Line pairs done after elapsed microseconds at perLine each.
int LinesDone(qint64 elapsedUs, unsigned perLineUs, int pairs)
{
    if (perLineUs == 0)
        return pairs;
    return int(std::min<qint64>(pairs, elapsedUs / perLineUs));
}

// The band of lines within k of either edge, or at least pairs - k from both
// (the middle), as rectangles of the view.
std::vector<QRect> Band(const TransitionSettings& s, QSize size, int k, bool middle)
{
    const bool rows = s.effect == se_MiddleToTopBottom;
    const int lines = rows ? size.height() : size.width();
    const auto span = [&](int first, int count) {
        return rows ? QRect(0, first, size.width(), count) : QRect(first, 0, count, size.height());
    };
    if (k <= 0)
        return {};
    if (middle) {
        const int from = Pairs(lines) - k;
        return {span(from, lines - 2 * from)};
    }
    return {span(0, std::min(k, lines)), span(std::max(0, lines - k), std::min(k, lines))};
}

QImage Overlay(const QImage& base, const QImage* top, const QColor& fill, const std::vector<QRect>& parts)
{
    QImage frame = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    for (const QRect& r : parts) {
        if (top)
            painter.drawImage(r, *top, r);
        else
            painter.fillRect(r, fill);
    }
    return frame;
}

// ---- sweeps (the window animations) ----------------------------------------------

struct Sweep {
    int dx = 0;  // +1 from left to right, -1 from right to left
    int dy = 0;  // +1 from top to bottom, -1 from bottom to top
    bool centre = false;
    bool slide = false;
};

Sweep SweepOf(TzsiSlideShowEffects e)
{
    switch (e) {
    case se_aw_Left: return {1, 0};
    case se_aw_LeftSlide: return {1, 0, false, true};
    case se_aw_Right: return {-1, 0};
    case se_aw_RightSlide: return {-1, 0, false, true};
    case se_aw_Top: return {0, 1};
    case se_aw_TopSlide: return {0, 1, false, true};
    case se_aw_Bottom: return {0, -1};
    case se_aw_BottomSlide: return {0, -1, false, true};
    case se_aw_TopLeft: return {1, 1};
    case se_aw_TopLeftSlide: return {1, 1, false, true};
    case se_aw_TopRight: return {-1, 1};
    case se_aw_TopRightSlide: return {-1, 1, false, true};
    case se_aw_BottomLeft: return {1, -1};
    case se_aw_BottomLeftSlide: return {1, -1, false, true};
    case se_aw_BottomRight: return {-1, -1};
    case se_aw_BottomRightSlide: return {-1, -1, false, true};
    default: return {0, 0, true, false};
    }
}

// The part [start, start + length) of a side of `size` pixels that shows at
// `shown` pixels of it, for a sweep in direction d.
std::pair<int, int> Shown(int d, int size, int shown, bool entering)
{
    if (d == 0)
        return {0, size};
    // Entering, the part behind the moving edge shows; leaving, the part ahead.
    const bool atStart = (d > 0) == entering;
    return {atStart ? 0 : size - shown, shown};
}

QImage SweepFrame(const Sweep& sweep, const QImage& under, const QImage& view, double progress, bool entering,
                  const QColor& background)
{
    const QSize size = view.size();
    const double visibleShare = entering ? progress : 1.0 - progress;
    const int w = int(std::lround(size.width() * visibleShare));
    const int h = int(std::lround(size.height() * visibleShare));
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    if (entering)
        frame = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        frame.fill(background);
    QPainter painter(&frame);
    QRect visible;
    if (sweep.centre) {
        visible = QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h);
    } else {
        const auto [x, vw] = Shown(sweep.dx, size.width(), w, entering);
        const auto [y, vh] = Shown(sweep.dy, size.height(), h, entering);
        visible = QRect(x, y, vw, vh);
    }
    if (visible.isEmpty())
        return frame;
    painter.setClipRect(visible);
    if (sweep.slide && !sweep.centre) {
        // The picture moves with the edge: in from beyond it, or out past it.
        const int hiddenW = size.width() - visible.width();
        const int hiddenH = size.height() - visible.height();
        const QPoint offset = entering ? QPoint(-sweep.dx * hiddenW, -sweep.dy * hiddenH)
                                       : QPoint(sweep.dx * hiddenW, sweep.dy * hiddenH);
        painter.drawImage(offset, view);
    } else {
        painter.drawImage(0, 0, view);
    }
    return frame;
}

qint64 Ms(unsigned ms)
{
    return qint64(ms) * 1000;
}

} // namespace

std::vector<int> BlendAlphas(unsigned timeOnShow)
{
    const unsigned t = std::max(1u, timeOnShow);
    const int step = std::max(1, int((2400 - std::min(2400u, t)) / t) + 1);
    std::vector<int> alphas;
    for (int a = 1; a <= 255; a += step)
        alphas.push_back(a);
    return alphas;
}

qint64 TransitionLengthUs(const TransitionSettings& s, int viewHeight, int viewWidth)
{
    if (!s.runs())
        return 0;
    if (s.effect == se_Blend)
        return qint64(BlendAlphas(s.timeOnShow).size()) * kBlendStepUs;
    if (LineEffect(s.effect)) {
        const qint64 pairs = Pairs(LineCount(s, viewHeight, viewWidth));
        return (s.onHide ? pairs * s.timeOnHide : 0) + (s.onShow ? pairs * s.timeOnShow : 0);
    }
    return (s.onHide ? Ms(s.timeOnHide) : 0) + (s.onShow ? Ms(s.timeOnShow) : 0);
}

QImage TransitionFrame(const TransitionSettings& s, const QImage& from, const QImage& to, qint64 elapsedUs)
{
    if (!s.runs() || from.size() != to.size() || elapsedUs >= TransitionLengthUs(s, to.height(), to.width()))
        return to;
    elapsedUs = std::max<qint64>(0, elapsedUs);

    if (s.effect == se_Blend) {
        const std::vector<int> alphas = BlendAlphas(s.timeOnShow);
        return BlendFrame(from, to, alphas.at(size_t(elapsedUs / kBlendStepUs)));
    }

    if (LineEffect(s.effect)) {
        const int pairs = Pairs(LineCount(s, to.height(), to.width()));
        if (s.onHide && s.onShow) {
            // The view is cleared from the edges in, then the new picture
            // opens from the middle out.
            const qint64 hideLength = qint64(pairs) * s.timeOnHide;
            if (elapsedUs < hideLength)
                return Overlay(from, nullptr, s.background,
                               Band(s, to.size(), LinesDone(elapsedUs, s.timeOnHide, pairs), false));
            QImage empty(to.size(), QImage::Format_ARGB32_Premultiplied);
            empty.fill(s.background);
            return Overlay(empty, &to, s.background,
                           Band(s, to.size(), LinesDone(elapsedUs - hideLength, s.timeOnShow, pairs), true));
        }
        if (s.onHide)
            return Overlay(from, &to, s.background, Band(s, to.size(), LinesDone(elapsedUs, s.timeOnHide, pairs), false));
        return Overlay(from, &to, s.background, Band(s, to.size(), LinesDone(elapsedUs, s.timeOnShow, pairs), true));
    }

    const Sweep sweep = SweepOf(s.effect);
    const qint64 hideLength = s.onHide ? Ms(s.timeOnHide) : 0;
    if (elapsedUs < hideLength)
        return SweepFrame(sweep, from, from, double(elapsedUs) / double(hideLength), false, s.background);
    if (!s.onShow)
        return to;
    // The new view comes in over what is under it: the emptied view after a
    // hiding half, else a still copy of the old one.
    QImage under = from;
    if (s.onHide) {
        under = QImage(to.size(), QImage::Format_ARGB32_Premultiplied);
        under.fill(s.background);
    }
    const qint64 showLength = Ms(s.timeOnShow);
    const double progress = showLength > 0 ? double(elapsedUs - hideLength) / double(showLength) : 1.0;
    return SweepFrame(sweep, under, to, progress, true, s.background);
}

} // namespace prismara
