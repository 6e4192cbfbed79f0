/*
 * Lays items out in rows and breaks to a new row when the next item no longer fits. arrange does
 * the work for both callers: heightForWidth only measures with it, while setGeometry also moves
 * the items, so the height promised and the height used follow the same rules. It groups the items
 * into rows first and then walks the rows to place them. Items that report themselves empty, such
 * as hidden widgets, take neither room nor spacing.
 */
#include "framework/ui/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace prismara {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt removes each one from the list before it is deleted and
    // returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: everything else may wrap.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All on one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between items: widths 40 and 60 with spacing 6 give 106.
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // Rows first, so that an expanding item can take what its row leaves.
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to the area's width, so it fills a row instead of
        // sticking out.
        const QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        Row* row = &rows.last();
        const int needed = (row->items.isEmpty() ? 0 : spacing()) + hint.width();
        // In an area 200 wide with spacing 6, items of 90, 90 and 90 fill 186 with two; the third
        // would need 282 and wraps. A first item is accepted whatever its width, so no row stays
        // empty ahead of it.
        if (!row->items.isEmpty() && row->width + needed > area.width()) {
            rows.append(Row());
            row = &rows.last();
        }
        row->width += (row->items.isEmpty() ? 0 : spacing()) + hint.width();
        row->height = std::max(row->height, hint.height());
        row->items.append(item);
    }
    int y = area.y();
    for (const Row& row : rows) {
        if (row.items.isEmpty())
            continue;
        int expanding = 0;
        for (const QLayoutItem* item : row.items)
            expanding += (item->expandingDirections() & Qt::Horizontal) ? 1 : 0;
        const int spare = std::max(0, area.width() - row.width);
        int x = area.x();
        for (QLayoutItem* item : row.items) {
            QSize size = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
            if (expanding > 0 && (item->expandingDirections() & Qt::Horizontal))
                size.rwidth() += spare / expanding;
            if (place) {
                const QRect cell(x, y + (row.height - size.height()) / 2, size.width(), size.height());
                // Cells are computed left to right; visualRect mirrors them within the area when
                // the parent reads right to left.
                item->setGeometry(QStyle::visualRect(direction, area, cell));
            }
            x += size.width() + spacing();
        }
        y += row.height + spacing();
    }
    // The loop adds spacing after the last row too, so it is taken off again. The lower bound of 0
    // covers a layout without visible items.
    return std::max(0, y - spacing() - area.y()) + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace prismara
