#pragma once

// The editor's live language switch. Every text the editor and its tool
// dialogs make through Bi() is remembered with its twin, so an open window
// can be relabelled in the other language without being rebuilt.

#include <QString>

class QObject;

namespace prismara::editor {

// Remembers an English/Arabic pair (Bi() does this for every text it gives).
void RememberTwins(const QString& english, const QString& arabic);
// The text in the asked language when it is one of a remembered pair, else
// the text unchanged (file names, numbers, texts made at run time).
QString TwinText(const QString& text, bool arabic);
// Relabels root and everything below it: window titles, labels, buttons,
// group boxes, tabs, tree and list items, combo items, actions and menus,
// tool tips.
void RelabelInLanguage(QObject* root, bool arabic);

} // namespace prismara::editor
