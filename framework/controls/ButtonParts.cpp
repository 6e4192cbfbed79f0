/*
 * Gives a button its shared behaviour: bilingual texts, a hot key, an optional popup menu and an
 * optional focus release. The hot key by default, and the releases taken over from mouse and
 * Space, all lead to one press routine, which releases focus and then opens the menu or clicks.
 */
#include "framework/core/TextHelpers.h"
#include "framework/controls/ButtonParts.h"

#include "framework/controls/FocusMoves.h"
#include "framework/controls/ShortCuts.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace prismara {

void PopupAtControl(QMenu* menu, QWidget* control)
{
    if (!menu || !control)
        return;
    menu->setLayoutDirection(control->layoutDirection());
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    // Minus one makes the menu overlap the control's bottom pixel row, so no gap shows between
    // them.
    const int y = topLeft.y() + control->height() - 1;
    int x = topLeft.x();
    // Lines up the right edges: a control at x 100 of width 80 with a menu of width 120 gives x
    // 60, both ending at 180.
    if (IsRightToLeft(control))
        x = topLeft.x() + control->width() - menu->sizeHint().width();
    menu->popup(QPoint(x, y));
}

Tx11ButtonParts::Tx11ButtonParts(QAbstractButton* button, bool releaseFocusFirst,
                                 std::function<void()> hotKeyAct)
    : m_button(button), m_releaseFocus(releaseFocusFirst)
{
    Tx11Bilingual::Access access;
    access.setCaption = [button](const QString& text) { button->setText(text); };
    m_bi = new Tx11Bilingual(button, access, true);
    // The default action captures this object, so it must stay at its address while the hot key
    // can fire.
    if (!hotKeyAct)
        hotKeyAct = [this] { press(); };
    m_hot = new Tx11HotKey(button, std::move(hotKeyAct));
}

void Tx11ButtonParts::setHotKey(int shortCut)
{
    m_hot->setShortCut(shortCut);
    if (IsBlank(m_button->toolTip()))
        m_button->setToolTip(ShortCutToText(shortCut));
}

void Tx11ButtonParts::press()
{
    // Releasing focus can run code that destroys the button. The guard then turns null, and
    // nothing more is touched.
    QPointer<QAbstractButton> guard(m_button);
    if (m_releaseFocus && !ReleaseFocus(m_button->window()))
        return; // the focused control refused to let go
    if (!guard)
        return;
    if (m_menu)
        PopupAtControl(m_menu, m_button);
    else
        m_button->click();
}

bool Tx11ButtonParts::interceptMouseRelease(QMouseEvent* event)
{
    if (!intercepts() || event->button() != Qt::LeftButton || !m_button->isDown())
        return false;
    // The base class will not see this release, so the button has to be raised here. That happens
    // before press, which may open a menu or destroy the button.
    m_button->setDown(false);
    event->accept();
    // A release outside the button cancels the click but is still taken over.
    if (m_button->rect().contains(event->position().toPoint()))
        press();
    return true;
}

bool Tx11ButtonParts::interceptKeyRelease(QKeyEvent* event)
{
    if (!intercepts() || event->key() != Qt::Key_Space || event->isAutoRepeat() ||
        !m_button->isDown())
        return false;
    m_button->setDown(false);
    event->accept();
    press();
    return true;
}

} // namespace prismara
