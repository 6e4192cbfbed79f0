#include "client/imagectrl/editor/EditorLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QTabWidget>
#include <QTreeWidget>

namespace prismara::editor {

namespace {

struct TwinTable {
    QMutex lock;
    QHash<QString, QString> toArabic;
    QHash<QString, QString> toEnglish;
};

TwinTable& Twins()
{
    static TwinTable table;
    return table;
}

void RelabelTreeItem(QTreeWidgetItem* item, bool arabic)
{
    for (int c = 0; c < item->columnCount(); ++c)
        item->setText(c, TwinText(item->text(c), arabic));
    for (int i = 0; i < item->childCount(); ++i)
        RelabelTreeItem(item->child(i), arabic);
}

void RelabelOne(QObject* object, bool arabic)
{
    const auto twin = [arabic](const QString& text) { return TwinText(text, arabic); };
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(twin(action->text()));
        action->setToolTip(twin(action->toolTip()));
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    if (widget->isWindow())
        widget->setWindowTitle(twin(widget->windowTitle()));
    if (!widget->toolTip().isEmpty())
        widget->setToolTip(twin(widget->toolTip()));
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(twin(label->text()));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(twin(button->text()));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(twin(group->title()));
    else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, twin(tabs->tabText(i)));
    else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            RelabelTreeItem(tree->topLevelItem(i), arabic);
    else if (auto* list = qobject_cast<QListWidget*>(widget))
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(twin(list->item(i)->text()));
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, twin(combo->itemText(i)));
}

} // namespace

void RememberTwins(const QString& english, const QString& arabic)
{
    TwinTable& t = Twins();
    QMutexLocker hold(&t.lock);
    t.toArabic.insert(english, arabic);
    t.toEnglish.insert(arabic, english);
}

QString TwinText(const QString& text, bool arabic)
{
    if (text.isEmpty())
        return text;
    TwinTable& t = Twins();
    QMutexLocker hold(&t.lock);
    const QHash<QString, QString>& table = arabic ? t.toArabic : t.toEnglish;
    const auto found = table.constFind(text);
    return found == table.constEnd() ? text : *found;
}

void RelabelInLanguage(QObject* root, bool arabic)
{
    if (!root)
        return;
    RelabelOne(root, arabic);
    for (QObject* child : root->findChildren<QObject*>())
        RelabelOne(child, arabic);
}

} // namespace prismara::editor
