/*
 * Paints a panel in layers: tiled picture or plain colour, outer bevel, border, inner bevel and
 * finally the caption. Setters that change only the look schedule a repaint, while those that
 * change bevels or border go through relayout, which also moves the contents margins. captionRect
 * is computed from those margins, so the caption and child layouts share one inner area. The
 * bilingual pair feeds caption and font in through callbacks.
 */
#include "framework/older/Tx60Panel.h"

#include "framework/older/Q60.h"
#include "framework/older/Tx60Fonts.h"

#include <QPainter>
#include <QStyle>

namespace prismara {

namespace {

// A 3-D frame of `width` pixels: light on the top-left, dark on the bottom-right
// for a raised cut (lowered swaps them); the rectangle shrinks by the frame.
void DrawBevel(QPainter& p, QRect& r, TxBevelCut cut, int width, const QPalette& palette)
{
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    // Each pass draws a ring one pixel wide and steps inwards. The second colour is drawn last, so
    // it takes the top-right and bottom-left corners.
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

Tx60CustomPanel::Tx60CustomPanel(QWidget* parent)
    : QWidget(parent), m_color(palette().color(QPalette::Button))
{
    m_look.style = Tx3D;
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setCaption(text); };
    // Runs whenever the pair applies a font, so the caption is repainted with it.
    access.setFont = [this](const QFont& font) {
        setFont(font);
        update();
    };
    m_bi = new Tx11Bilingual(this, access);
    MakeEnglishFontBold(*m_bi, this);
    resize(185, 41);
    // The outer bevel is raised from the start, so the margins must become 1 here rather than at
    // the first bevel setter.
    relayout();
}

QString Tx60CustomPanel::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60CustomPanel::setCaption(const QString& text)
{
    m_caption = text;
    update();
}

void Tx60CustomPanel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void Tx60CustomPanel::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void Tx60CustomPanel::setTextStyle(int style)
{
    m_look.style = TxTextStyle(style);
    update();
}

void Tx60CustomPanel::setTextShade(const QColor& c)
{
    m_look.shade = c;
    update();
}

void Tx60CustomPanel::setTextShadowPos(int pos)
{
    m_look.shadowPos = pos;
    update();
}

void Tx60CustomPanel::setAlignment(Qt::Alignment a)
{
    // Keeps only the horizontal flags: AlignLeft | AlignTop is stored as AlignLeft. The vertical
    // position is fixed by paintEvent.
    m_alignment = a & Qt::AlignHorizontal_Mask;
    update();
}

void Tx60CustomPanel::setBevelInner(TxBevelCut cut)
{
    m_bevelInner = cut;
    relayout();
}

void Tx60CustomPanel::setBevelOuter(TxBevelCut cut)
{
    m_bevelOuter = cut;
    relayout();
}

void Tx60CustomPanel::setBevelWidth(int width)
{
    // A width below 1 becomes 1, so a bevel is switched off with bvNone, not with a zero width.
    m_bevelWidth = std::max(1, width);
    relayout();
}

void Tx60CustomPanel::setBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    relayout();
}

// Must run after every change to a bevel or the border, or the margins no longer match the stored
// widths. With border 2, bevel width 3 and both bevels on, the inset is 2 + 3 + 3 = 8; with the
// defaults it is 0 + 1 = 1.
void Tx60CustomPanel::relayout()
{
    // Children sit inside the border and every bevel that is drawn.
    int inset = m_borderWidth;
    if (m_bevelOuter != bvNone) inset += m_bevelWidth;
    if (m_bevelInner != bvNone) inset += m_bevelWidth;
    setContentsMargins(inset, inset, inset, inset);
    update();
}

QRect Tx60CustomPanel::captionRect() const
{
    const QRect inner = contentsRect();
    const int line = QFontMetrics(font()).height();
    // For the default 185 x 41 panel with inset 1 and a 15-pixel line, the top is 1 + (39 - 15) /
    // 2 = 13, giving (1, 13), 183 x 15. A line taller than the inner area starts above it.
    return QRect(inner.left(), inner.top() + (inner.height() - line) / 2, inner.width(), line);
}

void Tx60CustomPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    const bool hasPicture = !m_picture.isNull();
    // Comes first so that bevels and caption lie on top of the picture.
    if (hasPicture) p.drawTiledPixmap(rect(), m_picture);
    if (m_bevelOuter != bvNone) DrawBevel(p, r, m_bevelOuter, m_bevelWidth, palette());
    if (hasPicture) {
        // With a picture the border is only skipped over, not painted, so the tiles show through
        // it.
        r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    } else {
        for (int i = 0; i < m_borderWidth; ++i) {
            p.setPen(m_color);
            p.drawRect(r);
            r.adjust(1, 1, -1, -1);
        }
    }
    if (m_bevelInner != bvNone) DrawBevel(p, r, m_bevelInner, m_bevelWidth, palette());
    if (!hasPicture) p.fillRect(r.adjusted(0, 0, 1, 1), m_color);

    // Swaps left and right in a right-to-left layout, so AlignLeft means the side where reading
    // starts.
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), m_alignment);
    DrawStyledText(p, captionRect(), int(aligned | Qt::AlignVCenter | Qt::TextExpandTabs), m_caption,
                   palette().color(QPalette::WindowText), m_look, isEnabled(), palette());
}

} // namespace prismara
