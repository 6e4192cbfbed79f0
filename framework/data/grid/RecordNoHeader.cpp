/*
 * Paints the strip left or right of the grid's rows, asking the grid for every text, font and
 * option at paint time, so it keeps no copy that could go stale. Rows are drawn through
 * paintSection; the corner button is a separate widget, so its paint event is caught by an event
 * filter instead.
 */
#include "framework/data/grid/RecordNoHeader.h"

#include "framework/data/grid/Tx11dbGrid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

namespace prismara {

RecordNoHeader::RecordNoHeader(Tx11dbGrid& grid) : IndicatorHeader(grid), m_grid(grid)
{
    // The table's corner button sits above the row header: it carries the
    // record-number column's title.
    if (auto* corner = grid.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

void RecordNoHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    paintSectionFrame(*painter, rect);
    // Without an active link there are no records to number, so the frame alone is drawn.
    if (!m_grid.linkActive()) {
        painter->restore();
        return;
    }
    QRect text = rect;
    if (m_grid.Options() & dgIndicator) {
        const bool rtl = m_grid.layoutDirection() == Qt::RightToLeft;
        // QRect::right() is the last pixel inside, hence the + 1: in a section covering 0 to 49, a
        // strip 11 wide starts at 39 and the number's area ends at 38.
        const QRect indicator = rtl ? QRect(rect.right() - kWidth + 1, rect.top(), kWidth, rect.height())
                                    : QRect(rect.left(), rect.top(), kWidth, rect.height());
        if (rtl)
            text.setRight(indicator.left() - 1);
        else
            text.setLeft(indicator.right() + 1);
        PaintIndicator(*painter, indicator, m_grid.rowIndicator(logicalIndex),
                       m_grid.palette().color(QPalette::ButtonText), m_grid.layoutDirection());
    }
    if (m_grid._ViewRecordNo()) {
        painter->setFont(m_grid.TitleFont());
        painter->setPen(m_grid.palette().color(QPalette::ButtonText));
        painter->drawText(text, Qt::AlignCenter, m_grid.recordNoText(logicalIndex));
    }
    painter->restore();
}

bool RecordNoHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_grid._ViewRecordNo()) {
        auto* corner = static_cast<QWidget*>(watched);
        paintCorner(*corner);
        // Returning true keeps the button from painting itself over the title.
        return true;
    }
    return IndicatorHeader::eventFilter(watched, event);
}

void RecordNoHeader::paintCorner(QWidget& corner) const
{
    QPainter painter(&corner);
    const QRect rect = corner.rect();
    paintSectionFrame(painter, rect);
    painter.setFont(m_grid.TitleFont());
    painter.setPen(m_grid.palette().color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter, m_grid.recordNoTitle());
}

} // namespace prismara
