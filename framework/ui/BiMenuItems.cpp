/*
 * Keeps a form's bilingual menu captions and puts them on actions found by object name. Add only
 * stores an entry, so ResolveMenuItems has to run after the last Add and once the menus exist;
 * ApplyCaptions skips unlinked entries. The links are QPointers and turn null when an action is
 * deleted.
 */
#include "framework/ui/BiMenuItems.h"

#include <QAction>
#include <QMenu>

namespace prismara {

namespace {

QAction* FindMenuItem(QObject* form, const QString& name)
{
    // An empty name would match the first unnamed action or menu, so it finds nothing.
    if (!form || name.isEmpty())
        return nullptr;
    const QList<QObject*> descendants = form->findChildren<QObject*>();
    for (QObject* object : descendants) {
        if (object->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* action = qobject_cast<QAction*>(object))
            return action;
        // A menu's caption belongs to its menuAction, so that action is linked.
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu->menuAction();
    }
    return nullptr;
}

} // namespace

void TxBiMenuItems::Add(const QString& name, const QString& arabic, const QString& english)
{
    entries_.push_back({nullptr, name, arabic, english});
}

void TxBiMenuItems::ResolveMenuItems()
{
    // Earlier links are replaced too, so an entry whose item is gone or renamed becomes unlinked.
    for (TxMenuItemRec& entry : entries_)
        entry.MenuItem = FindMenuItem(form_, entry.Name);
}

void TxBiMenuItems::ApplyCaptions(Qt::LayoutDirection language) const
{
    if (language != Qt::LeftToRight && language != Qt::RightToLeft)
        return;
    for (const TxMenuItemRec& entry : entries_) {
        if (entry.MenuItem)
            entry.MenuItem->setText(language == Qt::RightToLeft ? entry.Caption_a : entry.Caption_e);
    }
}

QString TxBiMenuItems::StoredName(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned
    // value and is caught as well.
    const TxMenuItemRec& entry = entries_.at(std::size_t(index));
    if (entry.MenuItem) {
        // A menu's action carries no name of its own; its menu does.
        if (auto* menu = entry.MenuItem->menu(); menu && entry.MenuItem->objectName().isEmpty())
            return menu->objectName();
        return entry.MenuItem->objectName();
    }
    return entry.Name;
}

} // namespace prismara
