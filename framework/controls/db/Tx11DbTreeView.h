#pragma once
#include "framework/controls/db/Tx11DataSource.h"

#include <QPointer>
#include <QTreeWidget>
#include <QVector>

namespace prismara {

// One row of a self-referencing table, as the tree reads it.
struct TxTreeEntry {
    int id = 0;
    int parentId = 0;
    QString text;
};

// Arranges entries into trees: each entry goes under the entry whose id is
// its parent id, whatever the order of the rows; an entry whose parent is 0,
// missing, or its own descendant becomes a root, so no row is ever lost.
// Returns, for each entry, the index of its parent entry (-1 for roots);
// siblings keep the order of the rows.
QVector<int> ArrangeTree(const QVector<TxTreeEntry>& entries);

// Tree of a self-referencing table: node ids from `_Node_id`, parents from
// `_Parent_id`, texts from `_NodeText_a` or `_NodeText_e` by direction
// (preceded by the id when `_ShowKey`). Selecting a node moves the data
// source to its record, and moving the source selects the node.
class Tx11dbTreeView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QString _Node_id MEMBER m_nodeIdField)
    Q_PROPERTY(QString _Parent_id MEMBER m_parentIdField)
    Q_PROPERTY(QString _NodeText_a MEMBER m_textFieldA)
    Q_PROPERTY(QString _NodeText_e MEMBER m_textFieldE)
    Q_PROPERTY(bool _ShowKey READ ShowKey WRITE setShowKey)
public:
    explicit Tx11dbTreeView(QWidget* parent = nullptr);

    Tx11DataSource* DataSource() const { return m_source; }
    // The data source must be able to walk its rows with first/next.
    void setDataSource(Tx11DataSource* source);
    void setFields(const QString& nodeId, const QString& parentId, const QString& textA,
                   const QString& textE);
    bool ShowKey() const { return m_showKey; }
    void setShowKey(bool on) { m_showKey = on; rebuild(); }

    bool SelectNode(int id);
    QTreeWidgetItem* nodeOf(int id) const;
    static int idOf(const QTreeWidgetItem* item);
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    QString nodeText(int id, const QString& text) const;
    QString textField() const;
    void followRecord();
    void onStateChanged();
    void onSelectionChanged();

    QPointer<Tx11DataSource> m_source;
    QString m_nodeIdField, m_parentIdField, m_textFieldA, m_textFieldE;
    bool m_showKey = false;
    bool m_building = false;
    bool m_wasEditing = false;
    bool m_wasActive = false;
};

} // namespace prismara
