#pragma once
#include <QString>

class QKeyEvent;

namespace prismara {

// A stored shortcut: the Windows virtual key in the low byte, plus these
// modifier bits. Forms keep these numbers (13 Enter, 27 Esc, 32847 Alt+O).
enum ShortCutBits : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

// The shortcut number of a key press (0 when the key has no virtual-key code).
int ShortCutOfKeyEvent(const QKeyEvent* event);

// "Esc", "Enter", "F2", "Alt+O", "Shift+Ctrl+S": the text the hints show.
QString ShortCutToText(int shortCut);

// The virtual-key code of a Qt key, 0 when there is none.
int VirtualKeyOfQtKey(int qtKey);

} // namespace prismara
