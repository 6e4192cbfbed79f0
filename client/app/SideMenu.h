#pragma once
#include <QString>
#include <QVector>

class QMenu;

namespace prismara {

// One side-menu group: captions and the picture index in the skin module's list.
struct TGroupData {
    QString Caption_a;
    QString Caption_e;
    int ImageIndex;
};

// One side-menu command, collected from the popup menus.
struct TCmpData {
    QString Caption;
    QString Hint;
    int ImageIndex = 0;
    int Group = 0;
    QString ItemName;   // object name of the menu item it runs
    bool Shown = true;
};
using TCmpsArray = QVector<TCmpData>;

// The four groups, in order (index = group number).
const QVector<TGroupData>& GroupData();

// Appends the visible, non-separator items of menu, in order, as commands of group.
void CollectCommands(const QMenu& menu, int group, TCmpsArray& commands);

} // namespace prismara
