#pragma once
#include <QHeaderView>

namespace prismara {

class DataGridBase;

// What the indicator column shows beside a row.
enum class RowIndicator {
    None,
    Current,          // an arrow at the current record
    Editing,          // the current record is being edited
    Inserting,        // the current record is being inserted
    Selected,         // a selected record of a multi-select grid
    SelectedCurrent,  // the current record, also selected
};

// The row header of a data grid: the indicator column, one mark per row as
// DataGridBase::rowIndicator() says, no row numbers.
class IndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    // Width of the indicator column in pixels.
    static constexpr int kWidth = 11;

    explicit IndicatorHeader(DataGridBase& grid);

    // Paints one indicator mark centred in `rect`, pointing into the grid
    // (to the right, or to the left in a right-to-left grid).
    static void PaintIndicator(QPainter& painter, const QRect& rect, RowIndicator indicator, const QColor& ink,
                               Qt::LayoutDirection direction);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // The section's background and separating lines.
    void paintSectionFrame(QPainter& painter, const QRect& rect) const;

private:
    DataGridBase& m_grid;
};

} // namespace prismara
