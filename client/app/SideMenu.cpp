/*
 * Supplies the fixed group table of the side menu and turns popup menu items into command records
 * that carry a group number.
 */
#include "client/app/SideMenu.h"

#include <QAction>
#include <QMenu>

namespace prismara {

const QVector<TGroupData>& GroupData()
{
    static const QVector<TGroupData> groups = {
        {QStringLiteral("التحكم بالنظام"), QStringLiteral("System control"), 0},
        {QStringLiteral("التقارير"), QStringLiteral("Reports"), 7},
        {QStringLiteral("العمليات"), QStringLiteral("Operations"), 1},
        {QStringLiteral("قوائم الإعداد"), QStringLiteral("Setup List"), 0},
    };
    return groups;
}

// Appends without clearing, so several menus can fill one array in turn. An item whose text is
// just "-" counts as a separator; ImageIndex and Shown keep their defaults.
void CollectCommands(const QMenu& menu, int group, TCmpsArray& commands)
{
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator() || action->text() == QLatin1String("-"))
            continue;
        TCmpData cmd;
        cmd.Caption = action->text();
        cmd.Hint = action->toolTip();
        cmd.Group = group;
        cmd.ItemName = action->objectName();
        commands.append(cmd);
    }
}

} // namespace prismara
