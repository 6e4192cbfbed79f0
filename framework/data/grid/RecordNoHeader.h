#pragma once
#include <QHeaderView>

namespace prismara {

class Tx11dbGrid;

// The grid's row header: the indicator (an arrow at the current row) and,
// when the grid shows record numbers, each row's record number.
class RecordNoHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RecordNoHeader(Tx11dbGrid& grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    Tx11dbGrid& m_grid;
};

} // namespace prismara
