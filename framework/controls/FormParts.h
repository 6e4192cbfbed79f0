#pragma once
// Parts many forms show the same way: the bold caption strip at the top and
// the Ok/Cancel row (Return and Escape) of the pick dialogs at the bottom.
#include <QString>

class QHBoxLayout;
class QWidget;

namespace prismara {

class Tx11BitBtn;
class Tx11Label;

Tx11Label* NewCaptionStrip(QWidget* owner, const QString& objectName, const QString& arabic, const QString& english);

struct OkCancelRow {
    Tx11BitBtn* ok = nullptr;       // "btnOk", Return
    Tx11BitBtn* cancel = nullptr;   // "btnCancel", Escape
    QHBoxLayout* layout = nullptr;  // both, pushed to the trailing side
};
OkCancelRow NewOkCancelRow(QWidget* owner);

} // namespace prismara
