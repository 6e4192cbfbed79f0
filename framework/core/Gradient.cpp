/*
 * Paints a gradient as 255 solid shapes laid over one another, from the start colour S to the end
 * colour E. The direction is split into a shape and a colour order, so opposite directions share
 * their geometry. Later shapes cover parts of earlier ones, which makes the loop order essential.
 * Band shapes need a closing fill, since their steps stop short of the far side or the middle.
 */
#include "framework/core/Gradient.h"

#include <QPainter>

#include <algorithm>

namespace prismara {
namespace {

enum class Shape { VerticalBands, HorizontalBands, Concentric, HCenter, VCenter, TopLeft, BottomLeft, TopRight, BottomRight, Elliptic };

Shape shapeOf(TxGradDir d)
{
    switch (d) {
    case TxTopToBottom:
    case TxBottomToTop: return Shape::VerticalBands;
    case TxLeftToRight:
    case TxRightToLeft: return Shape::HorizontalBands;
    case TxEdgesToCenter:
    case TxCenterToEdges: return Shape::Concentric;
    case TxHCenterToEdges:
    case TxEdgesToHCenter: return Shape::HCenter;
    case TxVCenterToEdges:
    case TxEdgesToVCenter: return Shape::VCenter;
    case TxTopLeft: return Shape::TopLeft;
    case TxBottomLeft: return Shape::BottomLeft;
    case TxTopRight: return Shape::TopRight;
    case TxBottomRight: return Shape::BottomRight;
    case TxEllipticIn:
    case TxEllipticOut: return Shape::Elliptic;
    }
    return Shape::VerticalBands;
}

// Directions whose first step paints colorTo.
bool startsWithTo(TxGradDir d)
{
    // TxBottomToTop, for example, draws the same bands from the top down as TxTopToBottom, but
    // begins with colorTo, so colorFrom ends up at the bottom.
    switch (d) {
    case TxTopToBottom:
    case TxLeftToRight:
    case TxEdgesToCenter:
    case TxEdgesToHCenter:
    case TxEdgesToVCenter:
    case TxEllipticIn: return false;
    default: return true;
    }
}

// Product divided by 254, rounded to nearest with halves away from zero.
int mulDiv254(int a, int b)
{
    const long long p = static_cast<long long>(a) * b;
    // Integer division cuts towards zero, so negatives are rounded by magnitude to mirror
    // positives: 127 * -255 = -32385 gives -(32512 / 254) = -128, as 127 * 255 gives 128.
    return static_cast<int>(p >= 0 ? (p + 127) / 254 : -((-p + 127) / 254));
}

class Canvas {
public:
    explicit Canvas(QPainter& p) : m_p(p) {}
    void setColor(const QColor& c) { m_color = c; m_p.setBrush(c); }
    // A borderless rectangle covers x1 <= x < x2, y1 <= y < y2 of its
    // normalised corners: the right and bottom edge stay unpainted.
    void rect(int x1, int y1, int x2, int y2)
    {
        // QRect built from two points includes both, hence the -1. Equal coordinates then give an
        // invalid rectangle, which is skipped.
        const QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
        if (r.isValid())
            m_p.fillRect(r, m_color);
    }
    void ellipse(int x1, int y1, int x2, int y2)
    {
        const int l = std::min(x1, x2), t = std::min(y1, y2);
        // This QRect takes a width and height, so no -1 is needed. The fill is the brush set by
        // setColor().
        m_p.drawEllipse(QRect(l, t, std::max(x1, x2) - l, std::max(y1, y2) - t));
    }

private:
    QPainter& m_p;
    QColor m_color;
};

} // namespace

void PaintGradient(QPainter& painter, int width, int height, const QColor& colorFrom, const QColor& colorTo,
                   TxGradDir direction)
{
    const int W = width, H = height;
    const Shape shape = shapeOf(direction);
    double hs = 0, vs = 0;
    // Step sizes stay fractional so that rounding does not add up. Shapes closing in from both
    // sides move half as far per step, 1/512 of the size, as each side covers one half.
    switch (shape) {
    case Shape::VerticalBands: vs = H / 256.0; break;
    case Shape::HorizontalBands: hs = W / 256.0; break;
    case Shape::Concentric:
    case Shape::Elliptic: hs = W / 512.0; vs = H / 512.0; break;
    case Shape::HCenter: vs = H / 512.0; break;
    case Shape::VCenter: hs = W / 512.0; break;
    default: hs = W / 256.0; vs = H / 256.0; break;
    }
    const int mh = H / 2, mw = W / 2;
    const QColor S = startsWithTo(direction) ? colorTo : colorFrom;
    const QColor E = startsWithTo(direction) ? colorFrom : colorTo;
    const auto tr = [](double v) { return static_cast<int>(v); };

    // Pen, brush and render hint are changed below; restore() gives the caller's settings back.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    Canvas c(painter);
    // Ellipses leave the corners bare, so the whole area gets the start colour first.
    if (shape == Shape::Elliptic) {
        c.setColor(S);
        c.rect(0, 0, W, H);
    }
    for (int i = 0; i <= 254; ++i) {
        // Step 0 gives S and step 254 exactly E. From red 200 to 100, step 127 gives 200 - 50 =
        // 150.
        c.setColor(QColor((S.red() + mulDiv254(i, E.red() - S.red())) & 0xFF,
                          (S.green() + mulDiv254(i, E.green() - S.green())) & 0xFF,
                          (S.blue() + mulDiv254(i, E.blue() - S.blue())) & 0xFF));
        // a and b are where this step starts, a1 and b1 where the next one does. With H = 512 and
        // vertical bands, step 10 has b = 20 and b1 = 22 and fills rows 19 to 21. The extra row
        // before b gives a band some height even when b equals b1 in a small area.
        const int a = tr(i * hs), b = tr(i * vs), a1 = tr((i + 1) * hs), b1 = tr((i + 1) * vs);
        switch (shape) {
        case Shape::VerticalBands: c.rect(0, b - 1, W, b1); break;
        case Shape::HorizontalBands: c.rect(a - 1, 0, a1, H); break;
        // Each rectangle lies inside the previous one, leaving a frame of the earlier colour
        // visible.
        case Shape::Concentric: c.rect(a - 1, b - 1, W - a, H - b); break;
        case Shape::HCenter:
            c.rect(0, b - 1, W, b1);
            // Mirrors the upper band from the bottom edge. The corners come in reverse order,
            // which rect() sorts out.
            c.rect(0, H - b + 1, W, H - b1);
            break;
        case Shape::VCenter:
            c.rect(a - 1, 0, a1, H);
            c.rect(W - a + 1, 0, W - a1, H);
            break;
        // Corner shapes stay anchored at the named corner and shrink towards it: with W = 256 the
        // width falls from 257 to 3.
        case Shape::TopLeft: c.rect(0, 0, W - a + 1, H - b + 1); break;
        case Shape::BottomLeft: c.rect(0, b - 1, W - a + 1, H); break;
        case Shape::TopRight: c.rect(a - 1, 0, W, H - b + 1); break;
        case Shape::BottomRight: c.rect(a - 1, b - 1, W, H); break;
        case Shape::Elliptic: c.ellipse(a - 1, b - 1, W - a, H - b); break;
        }
    }
    c.setColor(E);
    switch (shape) {
    case Shape::VerticalBands: c.rect(0, tr(255 * vs) - 1, W, H); break;
    case Shape::HorizontalBands: c.rect(tr(255 * hs) - 1, 0, W, H); break;
    case Shape::HCenter:
        // Fills the middle from both sides. With H = 512 the two calls cover rows 254 to 255 and
        // 255 to 257.
        c.rect(0, tr(255 * vs) - 1, W, mh);
        c.rect(0, mh - 1, W, H - tr(254 * vs));
        break;
    case Shape::VCenter:
        c.rect(tr(255 * hs) - 1, 0, mw, H);
        c.rect(mw - 1, 0, W - tr(254 * hs), H);
        break;
    default: break;
    }
    painter.restore();
}

} // namespace prismara
