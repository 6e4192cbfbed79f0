/*
 * Walks Qt's focus chain to move the focus between entry controls, and takes the focus off a
 * control so that its exit handling runs before an action. Key handling ends in MoveFocus, while
 * ReleaseFocus and AbortPendingAction communicate through the depth counter and abort flag below.
 * An abort counts only if it is raised while a release is running.
 */
#include "framework/controls/FocusMoves.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace prismara {

namespace {

bool TakesTabFocus(QWidget* w, QWidget* window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !w->focusProxy() && w->isEnabled() && w->isVisibleTo(window);
}

int g_releaseDepth = 0;
bool g_aborted = false;

} // namespace

void MoveFocus(QWidget* from, bool next)
{
    if (!from)
        return;
    QWidget* window = from->window();
    QWidget* w = from;
    while (true) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // The chain is circular, so arriving back at the start means that no other control
        // qualifies and the focus stays put.
        if (!w || w == from)
            return;
        if (TakesTabFocus(w, window) && !from->isAncestorOf(w))
            break;
    }
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool HandleNavigationKey(QWidget* control, QKeyEvent* event, bool arrows)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (control->window()->isVisible())
            MoveFocus(control, true);
        event->accept();
        return true;
    }
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                              Qt::AltModifier)) == 0;
    if (arrows && plain && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        MoveFocus(control, key == Qt::Key_Down);
        event->accept();
        return true;
    }
    return false;
}

bool ReleaseFocus(QWidget* window)
{
    QWidget* focused = QApplication::focusWidget();
    if (!window || !focused || focused->window() != window)
        return true;
    ++g_releaseDepth;
    if (g_releaseDepth == 1)
        g_aborted = false;
    focused->clearFocus();
    // Copied before the outermost release clears the flag. An abort raised in a nested release
    // stays set, so the outer one returns false too.
    const bool aborted = g_aborted;
    if (--g_releaseDepth == 0)
        g_aborted = false;
    return !aborted;
}

void AbortPendingAction()
{
    if (g_releaseDepth > 0)
        g_aborted = true;
}

} // namespace prismara
