#pragma once
#include "framework/grid/IndicatorHeader.h"

namespace prismara {

class Tx11dbGrid;

// The grid's row header: the indicator column and, when the grid shows
// record numbers, each row's record number beside it; the corner above it
// shows the record-number column's title.
class RecordNoHeader : public IndicatorHeader {
    Q_OBJECT
public:
    explicit RecordNoHeader(Tx11dbGrid& grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintCorner(QWidget& corner) const;
    Tx11dbGrid& m_grid;
};

} // namespace prismara
