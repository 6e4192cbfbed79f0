#pragma once
#include <QStyledItemDelegate>

namespace prismara {

class DataGridBase;

// Paints the data cells of a grid (fitted text, check boxes, row colours,
// the memo button, the cell hooks) and keeps editors out of check-box and
// memo cells.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(DataGridBase& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static void paintMemoButton(QPainter& painter, const QRect& button, bool pressed);

private:
    DataGridBase& m_grid;
};

} // namespace prismara
