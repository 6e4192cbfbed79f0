#pragma once

// Pieces the picture dialogs share: their caption bar and their buttons.

#include <QString>

class QWidget;

namespace prismara {

class Tx11BitBtn;
class Tx11Label;

Tx11Label* MakeCaptionBar(QWidget* parent, const QString& arabic, const QString& english);
// hotKey: a Qt key (Qt::Key_Return for the primary button, Qt::Key_Escape
// for the cancel button) or 0.
Tx11BitBtn* MakeButton(QWidget* parent, const char* name, const QString& arabic, const QString& english,
                       int hotKey = 0);

} // namespace prismara
