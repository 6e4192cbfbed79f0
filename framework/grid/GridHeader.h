#pragma once
#include <QHeaderView>

namespace prismara {

class DataGridBase;

// The title row of a data grid: each level DefaultRowHeight high with a
// line between levels; on upper levels adjacent columns with the same text
// (compared in upper case) share one cell; the last level of a column uses
// its title's font, colour and alignment and shows the sort arrow.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(DataGridBase& grid);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell;
    void paintCell(QPainter& painter, const Cell& cell) const;
    DataGridBase& m_grid;
};

} // namespace prismara
