/*
 * Paints a caption and, with auto size on, fits the widget to it. Changes of text, font, wrapping
 * or direction go through adjustToText, which takes its size from sizeHint. Measuring and painting
 * share drawFlags and the same frame inset, so the two must be changed together. The accelerator
 * is a shortcut grabbed from the caption, which event turns into a focus move.
 */
#include "framework/controls/Tx11Label.h"

#include "framework/controls/FontMap.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

namespace prismara {

void StartWindowDrag(QWidget* control)
{
    // The handle is null until the native window exists, and then there is nothing to drag.
    if (QWindow* handle = control->window()->windowHandle())
        handle->startSystemMove();
}

Tx11CustomLabel::Tx11CustomLabel(QWidget* parent)
    : QWidget(parent), m_color(WinColor(0xC8F0FA)), m_textColor(WinColor(0x800000))
{
    setFont(MappedFont("Tahoma", 8));
    Tx11Bilingual::Access access;
    // Going through setText makes a language switch renew the accelerator and the size as well.
    access.setCaption = [this](const QString& text) { setText(text); };
    access.setFont = [this](const QFont& font) {
        setFont(font);
        adjustToText();
    };
    m_bi = new Tx11Bilingual(this, access);
    resize(101, 21);
}

void Tx11CustomLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    grabAccelerator();
    adjustToText();
    update();
}

void Tx11CustomLabel::setShowAccelChar(bool on)
{
    m_showAccel = on;
    grabAccelerator();
    update();
}

void Tx11CustomLabel::grabAccelerator()
{
    // The old shortcut goes first: when "&Name" becomes "&Code", Alt+N must no longer reach this
    // label.
    if (m_accelerator)
        releaseShortcut(m_accelerator);
    m_accelerator = 0;
    const QKeySequence key = QKeySequence::mnemonic(m_text);
    if (m_showAccel && !key.isEmpty())
        m_accelerator = grabShortcut(key);
}

bool Tx11CustomLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut
        && static_cast<QShortcutEvent*>(event)->shortcutId() == m_accelerator) {
        QWidget* target = m_focusControl;
        if (target && isEnabled() && m_showAccel && target->isEnabled() && target->isVisible()
            && target->focusPolicy() != Qt::NoFocus)
            target->setFocus(Qt::ShortcutFocusReason);
        // The shortcut counts as handled even when the target cannot take the focus.
        return true;
    }
    return QWidget::event(event);
}

void Tx11CustomLabel::setWordWrap(bool on)
{
    m_wordWrap = on;
    adjustToText();
    update();
}

void Tx11CustomLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    adjustToText();
}

int Tx11CustomLabel::drawFlags() const
{
    // Left alignment becomes right here in a right-to-left form.
    int flags = int(QStyle::visualAlignment(layoutDirection(), m_alignment));
    flags |= Qt::TextExpandTabs;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    flags |= m_showAccel ? Qt::TextShowMnemonic : 0;
    switch (m_layout) {
    case tlTop: flags |= Qt::AlignTop; break;
    case tlCenter: flags |= Qt::AlignVCenter; break;
    case tlBottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

QRect Tx11CustomLabel::textRect() const
{
    QRect r = rect();
    if (m_rectangle)
        r.adjust(2, 1, -2, -1);
    return r;
}

QSize Tx11CustomLabel::sizeHint() const
{
    QString measured = GetLabelText();
    // A space gives an empty caption the height of one line; a lone "&" is only a mnemonic mark
    // and would measure as nothing.
    if (measured.isEmpty() || (m_showAccel && measured == "&"))
        measured += ' ';
    // Wrapped text is measured at the current width, so mainly the height adapts; 10000 leaves
    // unwrapped text practically unlimited.
    const int wrapWidth = m_wordWrap ? qMax(width(), 20) : 10000;
    QRect r = fontMetrics().boundingRect(QRect(0, 0, wrapWidth, 10000),
                                         drawFlags() & ~Qt::AlignVertical_Mask, measured);
    QSize s(r.width(), r.height());
    // Matches the inset of textRect: 2 pixels on the left and right, 1 at the top and bottom.
    if (m_rectangle)
        s += QSize(4, 2);
    return s;
}

QSize Tx11CustomLabel::minimumSizeHint() const
{
    return m_autoSize ? sizeHint() : QSize(0, 0);
}

void Tx11CustomLabel::adjustToText()
{
    // Layouts use the size hint even when the label does not resize itself.
    updateGeometry();
    if (!m_autoSize)
        return;
    const QSize s = sizeHint();
    // A label that reads from its right edge keeps that edge when it grows.
    const Qt::Alignment visual = QStyle::visualAlignment(layoutDirection(), m_alignment);
    // QRect::right() is one less than the true edge. A label at x 100, 50 wide, has right() 149;
    // growing to 80 puts it at 150 - 80 = 70, so it still ends at 150.
    if (visual & Qt::AlignRight)
        setGeometry(geometry().right() + 1 - s.width(), y(), s.width(), s.height());
    else
        resize(s);
}

void Tx11CustomLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), m_color);
    if (m_rectangle) {
        p.setPen(QPen(m_rectColor, 1, m_rectStyle));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline is drawn one pixel beyond the rectangle's size, so shrinking it
        // keeps the right and bottom lines inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setFont(font());
    DrawStyledText(p, textRect(), drawFlags(), GetLabelText(), m_textColor, m_look, isEnabled(),
                   palette());
}

void Tx11CustomLabel::mousePressEvent(QMouseEvent* event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        StartWindowDrag(this);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Tx11CustomLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        adjustToText();
    QWidget::changeEvent(event);
}

} // namespace prismara
