/*
 * Paints the narrow column left of the rows, or right of them in a right-to-left grid. Qt calls
 * paintSection for each visible row; it draws the frame, asks the grid which indicator the row
 * has, and draws that mark on top. The grid holds the row state, so nothing is cached here and a
 * change shows at the next repaint. PaintIndicator is static and takes its colour and direction as
 * arguments, so it can draw without a header.
 */
#include "framework/grid/IndicatorHeader.h"

#include "framework/grid/DataGridBase.h"

#include <QPainter>
#include <QPolygon>

namespace prismara {

IndicatorHeader::IndicatorHeader(DataGridBase& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
{
    // Fixed mode keeps the user from dragging row heights here; code can still set them.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(8);
    setFixedWidth(kWidth);
}

void IndicatorHeader::PaintIndicator(QPainter& painter, const QRect& rect, RowIndicator indicator,
                                     const QColor& ink, Qt::LayoutDirection direction)
{
    if (indicator == RowIndicator::None)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint c = rect.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Multiplying the x offsets by this sign mirrors the arrow. With the centre at x 5, the back
    // edge is at 3 and the tip at 7, or 7 and 3 in a right-to-left grid.
    const int toward = direction == Qt::RightToLeft ? -1 : 1;
    auto arrow = [&] {
        painter.drawPolygon(QPolygon({QPoint(c.x() - 2 * toward, c.y() - 4), QPoint(c.x() - 2 * toward, c.y() + 4),
                                      QPoint(c.x() + 2 * toward, c.y())}));
    };
    switch (indicator) {
    case RowIndicator::None: break;
    case RowIndicator::Current: arrow(); break;
    case RowIndicator::Editing: {
        // An "I" beam.
        painter.setPen(QPen(ink, 1));
        painter.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter.drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
        painter.drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
        break;
    }
    case RowIndicator::Inserting: {
        // An asterisk.
        painter.setPen(QPen(ink, 1));
        painter.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter.drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() + 2);
        painter.drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() - 2);
        break;
    }
    case RowIndicator::Selected: painter.drawEllipse(QRect(c.x() - 2, c.y() - 2, 5, 5)); break;
    case RowIndicator::SelectedCurrent: {
        // A dot, then the arrow towards the grid.
        const bool rtl = direction == Qt::RightToLeft;
        // In a rect from x 0 to 10 the dot covers 1 to 3 and the arrow runs from 5 to 9. Right to
        // left, the dot covers 7 to 9 and the arrow runs from 5 to 1.
        const int dotX = rtl ? rect.right() - 3 : rect.left() + 1;
        painter.drawEllipse(QRect(dotX, c.y() - 1, 3, 3));
        const int back = rtl ? rect.right() - 5 : rect.left() + 5;
        painter.drawPolygon(QPolygon({QPoint(back, c.y() - 4), QPoint(back, c.y() + 4),
                                      QPoint(back + 4 * toward, c.y())}));
        break;
    }
    }
    painter.restore();
}

void IndicatorHeader::paintSectionFrame(QPainter& painter, const QRect& rect) const
{
    // An unset FixedColor is an invalid QColor; the palette's button colour then stands in.
    const QColor fixed = m_grid.FixedColor().isValid() ? m_grid.FixedColor() : m_grid.palette().color(QPalette::Button);
    painter.fillRect(rect, fixed);
    painter.setPen(m_grid.palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void IndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    // The frame fills the whole rect, so it has to come before the mark.
    paintSectionFrame(*painter, rect);
    PaintIndicator(*painter, rect, m_grid.rowIndicator(logicalIndex), m_grid.palette().color(QPalette::ButtonText),
                   m_grid.layoutDirection());
    painter->restore();
}

} // namespace prismara
