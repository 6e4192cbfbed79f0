#pragma once

class QWidget;
class QKeyEvent;

namespace prismara {

// Moves the focus from `from` to the next (or previous) control of its window
// that takes the focus with Tab, as Enter, Up and Down do in data-entry forms.
void MoveFocus(QWidget* from, bool next);

// Enter moves to the next control; Up and Down (no Shift, Ctrl or Alt) to the
// previous and next. Returns true when the key was one of these and was used.
// Enter is used whatever happens; the arrows only when `arrows` is true.
bool HandleNavigationKey(QWidget* control, QKeyEvent* event, bool arrows);

// Takes the focus off whatever control of `window` has it, so that control
// runs its exit handling (a data-aware control writes its pending edit, an
// edit checks its number). Returns false when that exit handling refused with
// an abort (AbortPendingAction), in which case the caller must not act.
bool ReleaseFocus(QWidget* window);

// Called by an exit check that refuses with an abort: the action that is
// taking the focus away (ReleaseFocus) does not run.
void AbortPendingAction();

} // namespace prismara
