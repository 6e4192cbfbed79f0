#pragma once
#include "framework/controls/Bilingual.h"
#include "framework/controls/KeyRouter.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

class QMouseEvent;
class QKeyEvent;

namespace prismara {

// Shows `menu` under `control`: right-aligned with it in a right-to-left
// control, left-aligned otherwise, and in the control's direction.
void PopupAtControl(QMenu* menu, QWidget* control);

// What the three framework buttons share: the bilingual caption, font and
// hint; the `_HotKey`; a popup menu that a click opens instead of clicking;
// optionally taking the focus off the form's current control before acting.
class Tx11ButtonParts {
public:
    // `hotKeyAct` is what the button does for its hot key; empty means press().
    Tx11ButtonParts(QAbstractButton* button, bool releaseFocusFirst,
                    std::function<void()> hotKeyAct = {});

    Tx11Bilingual& bilingual() const { return *m_bi; }
    int hotKey() const { return m_hot->shortCut(); }
    // A blank hint becomes the shortcut's text ("Esc", "Alt+O").
    void setHotKey(int shortCut);

    QMenu* popupMenu() const { return m_menu; }
    void setPopupMenu(QMenu* menu) { m_menu = menu; }

    // The button's click: focus release when asked for, then the popup menu
    // or the ordinary click (clicked signal).
    void press();

    // Called from the button's mouse/key release handlers; true when the
    // release was taken over (the base class must not click then).
    bool interceptMouseRelease(QMouseEvent* event);
    bool interceptKeyRelease(QKeyEvent* event);

private:
    bool intercepts() const { return m_releaseFocus || m_menu; }
    QAbstractButton* m_button;
    bool m_releaseFocus;
    Tx11Bilingual* m_bi;
    Tx11HotKey* m_hot;
    QPointer<QMenu> m_menu;
};

} // namespace prismara

// Forwarders for a button holding a Tx11ButtonParts named `parts`.
#define PRISMARA_BUTTON_MEMBERS(parts)                                            \
    PRISMARA_BILINGUAL_MEMBERS((parts).bilingual())                               \
    PRISMARA_BILINGUAL_HINTS((parts).bilingual())                                 \
    int HotKey() const { return (parts).hotKey(); }                               \
    void setHotKey(int shortCut) { (parts).setHotKey(shortCut); }                 \
    QMenu* PopupMenu() const { return (parts).popupMenu(); }                      \
    void setPopupMenu(QMenu* menu) { (parts).setPopupMenu(menu); }
