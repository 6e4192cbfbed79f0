/*
 * Paints the panel in layers: the gradient or plain fill, then the frame's bevel, with the caption
 * label as a child widget above both. The setters for the fill store their value and ask for a
 * repaint. A window drag can start on the panel or on the label, so both hold the movable flag.
 */
#include "framework/controls/Tx11Panel.h"

#include "framework/controls/InnerPart.h"

#include "framework/controls/FontMap.h"

#include <QMouseEvent>
#include <QPainter>

namespace prismara {

Tx11CustomPanel::Tx11CustomPanel(QWidget* parent)
    : QFrame(parent), m_color(palette().color(QPalette::Button)), m_colorFrom(WinColor(0xF0FFFF)),
      m_colorTo(WinColor(0xCAD0D4))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    m_caption = new Tx11Label(this);
    MarkInnerPart(m_caption);
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setTransparent(true);
    m_caption->setColor(WinColor(0xC0C0C0));
    // The label covers the whole inside of the frame and takes mouse presses itself, which is why
    // setMovable passes the flag on to it.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_caption->lower();
    // The captions are kept by the label's bilingual object, so the label must exist by now.
    setCaption_a(QString::fromUtf8("أكتب العنوان"));
    setCaption_e(QStringLiteral("Type the caption"));
    resize(185, 41);
}

void Tx11CustomPanel::setMovable(bool on)
{
    m_movable = on;
    m_caption->setMovable(on);
}

void Tx11CustomPanel::setGradFill(bool on)
{
    if (m_gradFill == on)
        return;
    m_gradFill = on;
    update();
}

void Tx11CustomPanel::setColorFrom(const QColor& c)
{
    if (m_colorFrom == c)
        return;
    m_colorFrom = c;
    update();
}

void Tx11CustomPanel::setColorTo(const QColor& c)
{
    if (m_colorTo == c)
        return;
    m_colorTo = c;
    update();
}

void Tx11CustomPanel::setDirection(int d)
{
    if (int(m_direction) == d)
        return;
    m_direction = TxGradDir(d);
    update();
}

void Tx11CustomPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Leaves the bevel uncovered: with a line width of 1, a 185x41 panel gives the label 183x39 at
    // (1, 1).
    m_caption->setGeometry(contentsRect());
}

void Tx11CustomPanel::paintEvent(QPaintEvent* event)
{
    {
        // The block ends this painter before QFrame::paintEvent opens its own; a widget can have
        // only one active painter at a time.
        QPainter p(this);
        if (m_gradFill)
            PaintGradient(p, width(), height(), m_colorFrom, m_colorTo, m_direction);
        else
            p.fillRect(rect(), m_color);
    }
    QFrame::paintEvent(event); // the bevel
}

void Tx11CustomPanel::mousePressEvent(QMouseEvent* event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        StartWindowDrag(this);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Tx11CustomPanel::setVerticalAlignment(Qt::Alignment alignment)
{
    // Horizontal bits are dropped: AlignTop | AlignLeft becomes AlignTop, while AlignLeft alone
    // becomes 0 and ends as AlignVCenter below.
    m_verticalAlignment = alignment & Qt::AlignVertical_Mask;
    if (m_verticalAlignment == Qt::AlignTop)
        m_caption->setTextLayout(tlTop);
    else if (m_verticalAlignment == Qt::AlignBottom)
        m_caption->setTextLayout(tlBottom);
    else {
        m_verticalAlignment = Qt::AlignVCenter;
        m_caption->setTextLayout(tlCenter);
    }
    update();
}

} // namespace prismara
