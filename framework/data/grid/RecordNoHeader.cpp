#include "framework/data/grid/RecordNoHeader.h"

#include "framework/data/grid/Tx11dbGrid.h"

#include <QPainter>
#include <QPolygon>

namespace prismara {

RecordNoHeader::RecordNoHeader(Tx11dbGrid& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(8);
}

void RecordNoHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, m_grid.palette().color(QPalette::Button));
    painter->setPen(m_grid.palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (!m_grid.linkActive()) {
        painter->restore();
        return;
    }
    QRect text = rect;
    if (m_grid.Options() & dgIndicator) {
        const QRect indicator(rect.left(), rect.top(), 11, rect.height());
        text.setLeft(indicator.right() + 1);
        if (logicalIndex == m_grid.currentRow()) {
            const int cy = indicator.center().y();
            painter->setBrush(m_grid.palette().color(QPalette::ButtonText));
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(QPolygon({QPoint(indicator.left() + 3, cy - 4), QPoint(indicator.left() + 3, cy + 4),
                                           QPoint(indicator.left() + 7, cy)}));
        }
    }
    if (m_grid._ViewRecordNo()) {
        painter->setFont(m_grid.TitleFont());
        painter->setPen(m_grid.palette().color(QPalette::ButtonText));
        painter->drawText(text, Qt::AlignCenter, m_grid.recordNoText(logicalIndex));
    }
    painter->restore();
}

} // namespace prismara
