/*
 * Implements three buttons around a Tx11ButtonParts member, which is asked first about every mouse
 * and key release; only a release it does not take reaches the Qt base class. The push button can
 * also close its dialog with a modal result, from a click or from its hot key. The icon button
 * swaps its icon as it is enabled or disabled.
 */
#include "framework/controls/Tx11Buttons.h"

#include "framework/core/Cursors.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

namespace prismara {

// ---- Tx11BitBtn

Tx11BitBtn::Tx11BitBtn(QWidget* parent)
    : QPushButton(parent), m_parts(this, false, [this] { actForHotKey(); })
{
    setCursor(TxHandCursor);
    // Connected while the button is built, so handlers a form adds to clicked later run after
    // done() has been called.
    connect(this, &QPushButton::clicked, this, [this] { closeDialogWithResult(); });
}

bool Tx11BitBtn::closeDialogWithResult()
{
    if (m_modalResult == mrNone)
        return false;
    auto* dialog = qobject_cast<QDialog*>(window());
    // In a window that is not a QDialog nothing is closed, and the false result makes the hot key
    // fall back to an ordinary press.
    if (!dialog)
        return false;
    // Cancel needs the translation because mrCancel is 2 while QDialog::Rejected is 0; mrYes, for
    // example, passes through as 6.
    dialog->done(m_modalResult == mrOk       ? int(QDialog::Accepted)
                 : m_modalResult == mrCancel ? int(QDialog::Rejected)
                                             : m_modalResult);
    return true;
}

void Tx11BitBtn::actForHotKey()
{
    // A button with a modal result closes its dialog without its own click.
    if (!closeDialogWithResult())
        m_parts.press();
}

void Tx11BitBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_parts.interceptMouseRelease(event))
        QPushButton::mouseReleaseEvent(event);
}

void Tx11BitBtn::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_parts.interceptKeyRelease(event))
        QPushButton::keyReleaseEvent(event);
}

// ---- Tx11SpeedButton

Tx11SpeedButton::Tx11SpeedButton(QWidget* parent) : QToolButton(parent), m_parts(this, true)
{
    setCursor(TxHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void Tx11SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_parts.interceptMouseRelease(event))
        QToolButton::mouseReleaseEvent(event);
}

void Tx11SpeedButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_parts.interceptKeyRelease(event))
        QToolButton::keyReleaseEvent(event);
}

// ---- Tx11IconButton

Tx11IconButton::Tx11IconButton(QWidget* parent) : QToolButton(parent), m_parts(this, false)
{
    resize(23, 22);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void Tx11IconButton::setIconEnabled(const QIcon& icon)
{
    m_iconEnabled = icon;
    showIcon();
}

void Tx11IconButton::setIconDisabled(const QIcon& icon)
{
    m_iconDisabled = icon;
    showIcon();
}

void Tx11IconButton::showIcon()
{
    if (isEnabled()) {
        setIcon(m_iconEnabled);
        return;
    }
    // Qt would grey out the enabled icon; this button shows its own disabled
    // icon, or none.
    QIcon shown;
    if (!m_iconDisabled.isNull()) {
        const QSize size = iconSize();
        const QPixmap pm = m_iconDisabled.pixmap(size);
        // The same pixmap is stored for both modes, because Qt would derive a greyed one for
        // Disabled if only Normal were given.
        shown.addPixmap(pm, QIcon::Normal);
        shown.addPixmap(pm, QIcon::Disabled);
    }
    setIcon(shown);
}

void Tx11IconButton::changeEvent(QEvent* event)
{
    // Qt sends this event after the state has changed, so showIcon already sees the new one. It
    // also arrives when a parent is disabled.
    if (event->type() == QEvent::EnabledChange)
        showIcon();
    QToolButton::changeEvent(event);
}

void Tx11IconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_parts.interceptMouseRelease(event))
        QToolButton::mouseReleaseEvent(event);
}

void Tx11IconButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_parts.interceptKeyRelease(event))
        QToolButton::keyReleaseEvent(event);
}

} // namespace prismara
