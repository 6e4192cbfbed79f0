/*
 * Paints three controls by hand: a glass-look push button, a label with gradient text and a
 * rounded panel that carries such a label as its caption. Setters store a value and request a
 * repaint, and the paint handlers work out the shading from the stored colours and the widget's
 * state. The label's bilingual helper hands its caption to setText, while the panel's helper has
 * no caption to set and just triggers a new layout after a swap. The panel's captions and their
 * fonts live in the label, so its setters write there first and measure afterwards.
 */
#include "framework/skin/PaintedControls.h"

#include "framework/core/Cursors.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace prismara {

// --- glass button -------------------------------------------------------------

TMyAdvGlassButton::TMyAdvGlassButton(QWidget* parent)
    : QAbstractButton(parent), m_parts(this, false), m_back(QColor(0x3A, 0x6E, 0xA5)), m_hover(QColor(0x4F, 0x8B, 0xC9))
{
    setCursor(TxHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TMyAdvGlassButton::setBackColor(const QColor& c)
{
    m_back = c;
    update();
}

void TMyAdvGlassButton::setHoverColor(const QColor& c)
{
    m_hover = c;
    update();
}

void TMyAdvGlassButton::setCornerRadius(int r)
{
    m_radius = std::max(0, r);
    update();
}

QSize TMyAdvGlassButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Both corner radii are added to the text width so the caption clears the curves: with the
    // default radius of 8, a 60-pixel text asks for 60 + 16 + 16 = 92 pixels.
    return {fm.horizontalAdvance(text()) + 2 * m_radius + 16, fm.height() + 14};
}

void TMyAdvGlassButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TMyAdvGlassButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TMyAdvGlassButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so antialiasing does not
    // smear it over two rows or cut it off at the widget's edge.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Caps the radius at half the body height: a button 21 pixels high has a 20-pixel body, so a
    // radius of 14 is drawn as 10.
    const qreal radius = std::min<qreal>(m_radius, body.height() / 2);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);

    // The hover colour counts only while the button is enabled, because the flag can stay set on a
    // button that is disabled under the pointer.
    QColor base = (m_hovered && isEnabled()) ? m_hover : m_back;
    if (isDown())
        base = base.darker(120);
    // Greys the button by quartering the saturation, say 200 to 50, while hue and brightness stay,
    // so it still shows its own colour family.
    if (!isEnabled())
        base = QColor::fromHsv(base.hue(), base.saturation() / 4, base.value());
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, base.lighter(115));
    fill.setColorAt(1, base.darker(115));
    p.fillPath(path, fill);

    // The sheen: a light band over the upper half.
    QPainterPath sheen;
    // The sheen lies one pixel inside the body with a radius one smaller, which keeps its curve
    // parallel to the outline.
    const QRectF top(body.left() + 1, body.top() + 1, body.width() - 2, body.height() / 2);
    sheen.addRoundedRect(top, radius - 1, radius - 1);
    QLinearGradient shine(top.topLeft(), top.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, isDown() ? 60 : 130));
    shine.setColorAt(1, QColor(255, 255, 255, 20));
    p.fillPath(sheen, shine);

    p.setPen(QPen(base.darker(160), 1));
    p.drawPath(path);

    p.setFont(font());
    p.setPen(isEnabled() ? Qt::white : QColor(230, 230, 230));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DotLine));
        p.drawRoundedRect(body.adjusted(3, 3, -3, -3), radius - 2, radius - 2);
    }
}

// --- smooth label -----------------------------------------------------------------

TMyAdvSmoothLabel::TMyAdvSmoothLabel(QWidget* parent)
    : QWidget(parent), m_start(QColor(0x00, 0x4F, 0x75)), m_end(QColor(0x9F, 0xE0, 0xFF))
{
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setText(text); };
    m_bi = new Tx11Bilingual(this, access, true);
}

void TMyAdvSmoothLabel::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    // The size hint depends on the text, so layouts are told to ask for it again before the
    // repaint.
    update();
}

void TMyAdvSmoothLabel::setColorStart(const QColor& c)
{
    m_start = c;
    update();
}

void TMyAdvSmoothLabel::setColorEnd(const QColor& c)
{
    m_end = c;
    update();
}

void TMyAdvSmoothLabel::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void TMyAdvSmoothLabel::setShadow(bool on)
{
    m_shadow = on;
    update();
}

QSize TMyAdvSmoothLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 8, fm.height() + 6};
}

void TMyAdvSmoothLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_color.isValid())
        p.fillRect(rect(), m_color);
    if (m_text.isEmpty())
        return;
    const QFontMetrics fm(font());
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine
        | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QRect box = rect().adjusted(4, 0, -4, 0);
    const QRect textRect = fm.boundingRect(box, flags, m_text);
    QPainterPath path;
    // addText takes the baseline, not the top of the text, hence the added ascent.
    path.addText(textRect.left(), textRect.top() + fm.ascent(), font(), m_text);
    if (m_shadow)
        p.fillPath(path.translated(1.5, 1.5), QColor(0, 0, 0, 70));
    // The gradient spans the text's own rectangle, so both end colours show in the letters however
    // tall the label is.
    QLinearGradient fill(textRect.topLeft(), textRect.bottomLeft());
    fill.setColorAt(0, m_start);
    fill.setColorAt(1, m_end);
    p.fillPath(path, fill);
}

// --- curvy panel ----------------------------------------------------------------------

TMYCurvyPanelSmooth::TMYCurvyPanelSmooth(QWidget* parent)
    : QWidget(parent), m_label(new TMyAdvSmoothLabel(this)), m_color(QColor(0xDC, 0xE1, 0xDC))
{
    Tx11Bilingual::Access access;
    access.setCaption = nullptr; // the caption lives in the label
    // The two captions and fonts differ in width and the caption changes sides, so a swap needs a
    // new layout. The label is already built by the initializer list when this callback is set.
    access.afterSwap = [this](bool) { LayoutCaption(); };
    m_bi = new Tx11Bilingual(this, access, true);
    m_label->setShadow(false);
    m_label->move(20, 1);
    m_label->resize(CaptionTextWidth(QString(), font()) + 20, std::max(0, height() - 5));
    LayoutCaption();
}

int TMYCurvyPanelSmooth::CaptionTextWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text) + 20;
}

int TMYCurvyPanelSmooth::CaptionWidth() const
{
    if (layoutDirection() == Qt::RightToLeft)
        return CaptionTextWidth(m_label->Caption_a(), m_label->Font_a()) + 10;
    return CaptionTextWidth(m_label->Caption_e(), m_label->Font_e()) + 10;
}

void TMYCurvyPanelSmooth::LayoutCaption()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int labelWidth = rtl ? CaptionTextWidth(m_label->Caption_a(), m_label->Font_a()) + 20
                               : CaptionTextWidth(m_label->Caption_e(), m_label->Font_e()) + 20;
    // Worked for right-to-left, a 400-pixel panel and a 100-pixel text: CaptionWidth gives 130, so
    // left is 250; the label is 140 wide and ends at 390.
    const int left = rtl ? width() - CaptionWidth() - 20 : 20;
    // A panel lower than 5 pixels would give a negative height, so it is held at 0.
    m_label->setGeometry(left, 1, labelWidth, std::max(0, height() - 5));
    m_label->update();
}

void TMYCurvyPanelSmooth::setCaption_a(const QString& value)
{
    m_label->setCaption_a(value);
    LayoutCaption();
    update();
}

void TMYCurvyPanelSmooth::setCaption_e(const QString& value)
{
    m_label->setCaption_e(value);
    LayoutCaption();
    update();
}

void TMYCurvyPanelSmooth::setFont_a(const QFont& value)
{
    m_label->setFont_a(value);
    LayoutCaption();
}

void TMYCurvyPanelSmooth::setFont_e(const QFont& value)
{
    m_label->setFont_e(value);
    LayoutCaption();
}

void TMYCurvyPanelSmooth::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void TMYCurvyPanelSmooth::setCornerRadius(int r)
{
    m_radius = std::max(0, r);
    update();
}

void TMYCurvyPanelSmooth::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The right-to-left position is counted from the panel's width, so it has to be worked out
    // again at each resize.
    LayoutCaption();
}

void TMYCurvyPanelSmooth::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, m_radius, m_radius);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, m_color.lighter(108));
    fill.setColorAt(1, m_color.darker(104));
    p.fillPath(path, fill);
    p.setPen(QPen(m_color.darker(130), 1));
    p.drawPath(path);
}

} // namespace prismara
