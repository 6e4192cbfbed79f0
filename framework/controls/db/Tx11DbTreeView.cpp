/*
 * Shows a self-referencing table as a tree and keeps the selected node and the current record
 * together. rebuild reads all rows of the source into entries, ArrangeTree works out their
 * parents, and the items are then made from that result. After that, followRecord carries moves of
 * the source to the tree and onSelectionChanged carries selections to the source. Both share the
 * m_building flag, which stops one from setting off the other and keeps them quiet during a
 * rebuild.
 */
#include "framework/controls/db/Tx11DbTreeView.h"

#include "framework/controls/Bilingual.h"

#include <QEvent>
#include <QHash>

namespace prismara {

// Links are accepted one at a time and only if they close no loop, so the links made so far always
// lead up to a root.
QVector<int> ArrangeTree(const QVector<TxTreeEntry>& entries)
{
    // When an id occurs twice, children go under its first row; the later row still gets a node of
    // its own.
    QHash<int, int> byId; // first entry of each id
    for (int i = 0; i < entries.size(); ++i)
        if (!byId.contains(entries[i].id))
            byId.insert(entries[i].id, i);
    QVector<int> parent(entries.size(), -1);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].parentId == 0)
            continue;
        const int p = byId.value(entries[i].parentId, -1);
        if (p < 0 || p == i)
            continue;
        // Refuse a link that would close a loop: the parent must not already
        // hang below this entry.
        bool loop = false;
        // Take row 0 with id 1 and parent 2, and row 1 with id 2 and parent 1. Row 0 goes under
        // row 1; for row 1 the walk goes from row 0 to row 1, which is the row itself, so it stays
        // a root and the result is {1, -1}.
        for (int a = p; a >= 0; a = parent[a])
            if (a == i) {
                loop = true;
                break;
            }
        if (!loop)
            parent[i] = p;
    }
    return parent;
}

Tx11dbTreeView::Tx11dbTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { onSelectionChanged(); });
}

// Taking the four names together costs one rebuild. Setting them as properties only stores them,
// so the tree then needs a rebuild from elsewhere.
void Tx11dbTreeView::setFields(const QString& nodeId, const QString& parentId, const QString& textA,
                               const QString& textE)
{
    m_nodeIdField = nodeId;
    m_parentIdField = parentId;
    m_textFieldA = textA;
    m_textFieldE = textE;
    rebuild();
}

void Tx11dbTreeView::setDataSource(Tx11DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &Tx11DataSource::stateChanged, this, &Tx11dbTreeView::onStateChanged);
        connect(source, &Tx11DataSource::dataChanged, this, &Tx11dbTreeView::followRecord);
        connect(source, &QObject::destroyed, this, [this] { clear(); });
        // The present state is the starting point for onStateChanged, which acts only on a
        // difference.
        m_wasActive = source->isActive();
        m_wasEditing = source->isEditing();
    }
    rebuild();
}

QString Tx11dbTreeView::textField() const
{
    return IsRightToLeft(this) ? m_textFieldA : m_textFieldE;
}

QString Tx11dbTreeView::nodeText(int id, const QString& text) const
{
    return m_showKey ? QStringLiteral("%1: %2").arg(id).arg(text) : text;
}

// The id is kept as item data because the visible text may or may not contain it. A null item
// gives 0.
int Tx11dbTreeView::idOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void Tx11dbTreeView::rebuild()
{
    // Clearing and filling change the current item, and the walk below moves the source; neither
    // must be taken for a choice by the user.
    m_building = true;
    clear();
    if (m_source && m_source->isActive() && !m_source->isEmpty() && m_source->hasField(m_nodeIdField)) {
        QVector<TxTreeEntry> entries;
        // Walk the rows, then come back to the record the user was on.
        const QVariant here = m_source->value(m_nodeIdField);
        m_source->first();
        const int rows = m_source->recordCount();
        // next is called only before the second and later rows, so three rows take one first and
        // two next calls and the walk ends on the last row.
        for (int row = 0; row < rows; ++row) {
            if (row > 0)
                m_source->next();
            TxTreeEntry e;
            e.id = m_source->value(m_nodeIdField).toInt();
            // A null parent converts to 0 and so makes a root.
            e.parentId = m_source->value(m_parentIdField).toInt();
            e.text = m_source->displayText(textField());
            entries << e;
        }
        const QVector<int> parents = ArrangeTree(entries);
        // Items already made are remembered here, so a parent created early for its child is not
        // created again on its own turn. The recursion ends because ArrangeTree returns no loops.
        QVector<QTreeWidgetItem*> items(entries.size(), nullptr);
        // Parents are created before their children whatever the row order.
        std::function<QTreeWidgetItem*(int)> make = [&](int i) -> QTreeWidgetItem* {
            if (items[i])
                return items[i];
            auto* item = parents[i] < 0 ? new QTreeWidgetItem(this)
                                        : new QTreeWidgetItem(make(parents[i]));
            item->setText(0, nodeText(entries[i].id, entries[i].text));
            item->setData(0, Qt::UserRole, entries[i].id);
            items[i] = item;
            return item;
        };
        for (int i = 0; i < entries.size(); ++i)
            make(i);
        expandAll();
        if (here.isValid())
            m_source->locate(m_nodeIdField, here);
    }
    m_building = false;
    // This must come after the flag is cleared, or followRecord would return without selecting
    // anything.
    followRecord();
}

QTreeWidgetItem* Tx11dbTreeView::nodeOf(int id) const
{
    for (QTreeWidgetItemIterator it(const_cast<Tx11dbTreeView*>(this)); *it; ++it)
        if (idOf(*it) == id)
            return *it;
    return nullptr;
}

// Making the item current also moves the source, through onSelectionChanged. An unknown id changes
// nothing.
bool Tx11dbTreeView::SelectNode(int id)
{
    QTreeWidgetItem* item = nodeOf(id);
    if (!item)
        return false;
    setCurrentItem(item);
    return true;
}

void Tx11dbTreeView::followRecord()
{
    if (m_building || !m_source || !m_source->isActive())
        return;
    m_building = true;
    // A record without a node leaves the selection as it is.
    if (QTreeWidgetItem* item = nodeOf(m_source->value(m_nodeIdField).toInt()))
        setCurrentItem(item);
    m_building = false;
}

void Tx11dbTreeView::onStateChanged()
{
    if (!m_source)
        return;
    const bool active = m_source->isActive();
    const bool editing = m_source->isEditing();
    if (active != m_wasActive) {
        m_wasActive = active;
        m_wasEditing = editing;
        rebuild();
        return;
    }
    // When editing begins, only the text of the record's own node is refreshed, which spares a
    // walk through the rows while the record is being edited.
    if (editing != m_wasEditing) {
        m_wasEditing = editing;
        if (!editing) // a posted record may be new or moved: rebuild
            rebuild();
        else if (QTreeWidgetItem* item = nodeOf(m_source->value(m_nodeIdField).toInt()))
            item->setText(0, nodeText(idOf(item), m_source->displayText(textField())));
    }
}

void Tx11dbTreeView::onSelectionChanged()
{
    if (m_building || !m_source || !m_source->isActive() || !currentItem())
        return;
    // Moving the source signals back to followRecord, which must stay quiet meanwhile. Catching
    // everything also makes sure the flag is cleared again; left set, it would stop the tree and
    // the source from following each other.
    m_building = true;
    try {
        m_source->locate(m_nodeIdField, idOf(currentItem()));
    } catch (...) {
        // A record that cannot be left (bad edit) keeps the dataset where it is.
    }
    m_building = false;
}

void Tx11dbTreeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild(); // texts of the other language
    QTreeWidget::changeEvent(event);
}

} // namespace prismara
