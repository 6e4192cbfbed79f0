/*
 * Gives the older buttons their behaviour: focus handed to a chosen control after a click, and a
 * push button painted from stored colours. The focus helper hooks clicked once, in its
 * constructor, and looks at its target at each click. In the colour button, enter and leave events
 * swap the background that paintEvent fills, while mouse and key releases go through m_parts
 * before QPushButton may handle them. Colour changes only schedule a repaint; all drawing happens
 * in paintEvent.
 */
#include "framework/older/Tx60Buttons.h"

#include "framework/core/Cursors.h"
#include "framework/older/Q60.h"
#include "framework/older/Tx60Fonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <qdrawutil.h>

namespace prismara {

Tx60FocusAfterClick::Tx60FocusAfterClick(QAbstractButton* button)
{
    // The button is also the context object, so the connection ends with it. The lambda keeps
    // this, so the helper must stay at its address while the button can emit clicked.
    QObject::connect(button, &QAbstractButton::clicked, button, [this] {
        if (m_control && m_control->isVisible() && m_control->isEnabled())
            m_control->setFocus(Qt::OtherFocusReason);
    });
}

// ---- Tx60BitBtn

Tx60BitBtn::Tx60BitBtn(QWidget* parent) : Tx11BitBtn(parent), m_focus(this)
{
    MakeEnglishFontBold(bilingual(), this);
}

QString Tx60BitBtn::About() const
{
    return QString::fromLatin1(kQ60About);
}

// ---- Tx60ColorButton

Tx60ColorButton::Tx60ColorButton(QWidget* parent)
    : QPushButton(parent)
    , m_parts(this, true)
    , m_focus(this)
    , m_back(palette().color(QPalette::Button))
    , m_fore(palette().color(QPalette::ButtonText))
    , m_hover(palette().color(QPalette::Button))
{
    setCursor(TxHandCursor);
    setAttribute(Qt::WA_Hover);
    MakeEnglishFontBold(m_parts.bilingual(), this);
}

QString Tx60ColorButton::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60ColorButton::setBackColor(const QColor& c)
{
    // An unchanged colour returns early and costs no repaint.
    if (c == m_back) return;
    m_back = c;
    update();
}

void Tx60ColorButton::setForeColor(const QColor& c)
{
    if (c == m_fore) return;
    m_fore = c;
    update();
}

void Tx60ColorButton::setHoverColor(const QColor& c)
{
    if (c == m_hover) return;
    m_hover = c;
    update();
}

void Tx60ColorButton::enterEvent(QEnterEvent* event)
{
    // The flag keeps a second enter event from saving the hover colour as the normal one.
    if (!m_hovering) {
        m_hovering = true;
        m_savedBack = m_back;
        setBackColor(m_hover);
    }
    QPushButton::enterEvent(event);
}

void Tx60ColorButton::leaveEvent(QEvent* event)
{
    if (m_hovering) {
        m_hovering = false;
        // Puts back the colour saved on entry; paintEvent only ever fills m_back.
        setBackColor(m_savedBack);
    }
    QPushButton::leaveEvent(event);
}

void Tx60ColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A true result means m_parts has taken the release, so QPushButton's own click handling is
    // skipped.
    if (!m_parts.interceptMouseRelease(event)) QPushButton::mouseReleaseEvent(event);
}

void Tx60ColorButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_parts.interceptKeyRelease(event)) QPushButton::keyReleaseEvent(event);
}

void Tx60ColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    const bool focused = hasFocus();
    // Takes one pixel for the outer frame. A focused 100 x 30 button continues with r at (1, 1),
    // 98 x 28.
    if (isDefault() || focused) {
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1.
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    QRect content = r;
    if (isDown()) {
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(palette().color(QPalette::Button));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
        // Pressed, that button's text area becomes (3, 3), 96 x 26 instead of (1, 1), 98 x 28, so
        // centred text moves one pixel right and down.
        content = r.translated(1, 1);
    } else {
        qDrawWinButton(&p, r, palette(), false, nullptr);
        r.adjust(2, 2, -2, -2);
    }
    p.fillRect(r, m_back);
    p.setPen(isEnabled() ? m_fore : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (isDefault() && focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

} // namespace prismara
