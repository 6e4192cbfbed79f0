/*
 * Switches the texts of existing Qt objects between English and Arabic through one table of pairs
 * shared by the whole process. RememberTwins fills the table, and RelabelInLanguage walks an
 * object tree and replaces the texts it finds there. A text missing from the table stays as it is,
 * so pairs must be remembered before the relabelling.
 */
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
    // Built on first use, so texts remembered during early start-up find a ready table.
    static TwinTable table;
    return table;
}

void RelabelTreeItem(QTreeWidgetItem* item, bool arabic)
{
    // Tree items are not QObjects: findChildren does not reach them and they cannot carry the kept
    // English, so they are walked here and use the table alone.
    for (int c = 0; c < item->columnCount(); ++c)
        item->setText(c, TwinText(item->text(c), arabic));
    for (int i = 0; i < item->childCount(); ++i)
        RelabelTreeItem(item->child(i), arabic);
}

// The twin of one text of an object. Two English texts may share an Arabic
// one ("OK" and "Ok"), so the English an object showed is kept on it and
// preferred when it switches back.
QString ObjectTwin(QObject* object, const char* slot, const QString& text, bool arabic)
{
    // One property for each slot, so an object's text, tip and title do not overwrite each other's
    // English.
    const QByteArray key = QByteArray("_englishText_") + slot;
    if (arabic) {
        const QString twin = TwinText(text, true);
        // An unchanged text has no twin or is Arabic already, and must not be stored as the
        // English one.
        if (twin != text)
            object->setProperty(key.constData(), text);
        return twin;
    }
    const QVariant kept = object->property(key.constData());
    // The kept English counts only while its twin is still the text on show. If the text was
    // changed since, the table decides.
    if (kept.isValid() && TwinText(kept.toString(), true) == text)
        return kept.toString();
    return TwinText(text, false);
}

void RelabelOne(QObject* object, bool arabic)
{
    const auto twin = [arabic](const QString& text) { return TwinText(text, arabic); };
    const auto own = [object, arabic](const char* slot, const QString& text) {
        return ObjectTwin(object, slot, text, arabic);
    };
    // QAction is not a widget, so it is handled before the widget cast.
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(own("text", action->text()));
        action->setToolTip(own("tip", action->toolTip()));
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    if (widget->isWindow())
        widget->setWindowTitle(own("title", widget->windowTitle()));
    if (!widget->toolTip().isEmpty())
        widget->setToolTip(own("tip", widget->toolTip()));
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(own("text", label->text()));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(own("text", button->text()));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(own("text", group->title()));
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
    // insert replaces an earlier entry: when "OK" and "Ok" share an Arabic text, the one
    // remembered last is found here.
    t.toEnglish.insert(arabic, english);
}

QString TwinText(const QString& text, bool arabic)
{
    if (text.isEmpty())
        return text;
    TwinTable& t = Twins();
    // The mutex is not recursive, so no caller may hold it while asking for a twin.
    QMutexLocker hold(&t.lock);
    const QHash<QString, QString>& table = arabic ? t.toArabic : t.toEnglish;
    const auto found = table.constFind(text);
    return found == table.constEnd() ? text : *found;
}

void RelabelInLanguage(QObject* root, bool arabic)
{
    if (!root)
        return;
    // findChildren leaves out the root itself.
    RelabelOne(root, arabic);
    for (QObject* child : root->findChildren<QObject*>())
        RelabelOne(child, arabic);
}

} // namespace prismara::editor
