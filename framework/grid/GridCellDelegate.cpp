/*
 * Paints one data cell at a time and decides which cells may open an editor. Colours and font are
 * settled first in a parameter record, which the grid's adjustCellParams hook may still change,
 * and only then is the cell drawn. The content is either a check box or a fitted text, followed by
 * the focus frame; the drawColumnCell hook and the memo button come last, on top. Text, check
 * state and button place are asked from the grid by row and column.
 */
#include "framework/grid/GridCellDelegate.h"

#include "framework/grid/DataGridBase.h"
#include "framework/grid/GridCellText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace prismara {

GridCellDelegate::GridCellDelegate(DataGridBase& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int col = index.column();
    // A cell without a grid column stays unpainted, since everything below reads the column's
    // settings.
    if (col < 0 || col >= m_grid.columnCount())
        return;
    const GridColumn& column = m_grid.column(col);
    const GridFieldInfo info = m_grid.fieldInfo(column);
    const QPalette& pal = option.palette;
    const QRect rect = option.rect;

    DataGridBase::CellParams params;
    params.font = column.font();
    params.highlighted = option.state & QStyle::State_Selected;
    params.activeRow = row == m_grid.currentRow();
    params.background = column.color().isValid() ? column.color() : pal.color(QPalette::Base);
    params.textColor = pal.color(QPalette::Text);
    // Selection replaces the column's colour. The palette group follows the grid's own focus, so
    // the highlight changes when focus moves elsewhere.
    if (params.highlighted) {
        params.background = pal.color(m_grid.hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        params.textColor = pal.color(m_grid.hasFocus() ? QPalette::Active : QPalette::Inactive,
                                     QPalette::HighlightedText);
    }
    if (m_grid.isEnabled()) {
        // Equal even and odd colours mean no striping, and the column's colour stands. Otherwise a
        // valid row colour wins over it; row 0 counts as even.
        if (!params.highlighted && m_grid.RowColorEven() != m_grid.RowColorOdd()) {
            const QColor& c = (row % 2 == 0) ? m_grid.RowColorEven() : m_grid.RowColorOdd();
            if (c.isValid())
                params.background = c;
        }
        // Runs after selection and striping so that the hook has the last word on the parameters.
        // A disabled grid gets neither striping nor this hook.
        m_grid.adjustCellParams(row, column, params);
    } else {
        params.textColor = pal.color(QPalette::Disabled, QPalette::Text);
    }

    // Only the current cell shows the button, and an empty rectangle means there is none. This is
    // settled before drawing because the text must leave room for it.
    const bool memo = m_grid.hasMemoButton(col) && index == m_grid.currentIndex() && !m_grid.memoButtonRect(rect).isEmpty();
    if (m_grid.DefaultDrawing()) {
        painter->save();
        painter->fillRect(rect, params.background);
        if (m_grid.isCheckBoxColumn(col)) {
            QStyleOptionButton box;
            box.state = QStyle::State_Enabled;
            if (!m_grid.isEnabled())
                box.state &= ~QStyle::State_Enabled;
            box.state |= m_grid.cellChecked(row, col) ? QStyle::State_On : QStyle::State_Off;
            const QStyle* style = m_grid.style();
            const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &m_grid),
                             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &m_grid));
            box.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &m_grid);
        } else {
            // The button takes a square as wide as the row is high: a cell of 100 by 20 pixels
            // leaves 80 for the text.
            const int available = rect.width() - (memo ? rect.height() : 0);
            const QFontMetrics fm(params.font);
            Qt::Alignment align = column.alignment();
            const bool rightAligned = align & Qt::AlignRight;
            const FittedCellText fitted =
                FitCellText(m_grid.cellText(row, col), fm, available, info.isNumeric(), rightAligned);
            // A shortened text starts at its leading edge. This must precede the mirroring below,
            // which turns left into right in a right-to-left grid.
            if (fitted.cut)
                align = Qt::AlignLeft;
            align = QStyle::visualAlignment(m_grid.layoutDirection(), align);
            QRect textRect = rect.adjusted(2, 0, -2, 0);
            if (memo) {
                if (m_grid.layoutDirection() == Qt::RightToLeft)
                    textRect.setLeft(textRect.left() + rect.height());
                else
                    textRect.setRight(textRect.right() - rect.height());
            }
            painter->setFont(params.font);
            painter->setPen(params.textColor);
            painter->drawText(textRect, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter) | Qt::TextSingleLine,
                              fitted.text);
        }
        if (params.highlighted && index == m_grid.currentIndex() && m_grid.hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.rect = rect.adjusted(1, 1, -1, -1);
            focus.palette = pal;
            focus.backgroundColor = params.background;
            m_grid.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &m_grid);
        }
        painter->restore();
    }
    // Called after the restore, so the hook doesn't inherit the pen and font set above, and also
    // when DefaultDrawing is off. The memo button follows so that the hook's drawing can't cover
    // it.
    m_grid.drawColumnCell(*painter, rect, row, col);
    if (memo)
        paintMemoButton(*painter, m_grid.memoButtonRect(rect), m_grid.m_memoRow == row && m_grid.m_memoColumn == col);
}

// A pressed button gets a darker top and left edge and its dots move one pixel right and down.
void GridCellDelegate::paintMemoButton(QPainter& painter, const QRect& button, bool pressed)
{
    painter.save();
    const QPalette pal = QApplication::palette();
    painter.fillRect(button, pal.color(QPalette::Button));
    painter.setPen(pressed ? pal.color(QPalette::Mid) : pal.color(QPalette::Light));
    painter.drawLine(button.topLeft(), button.topRight());
    painter.drawLine(button.topLeft(), button.bottomLeft());
    painter.setPen(Qt::black);
    painter.drawLine(button.bottomLeft(), button.bottomRight());
    painter.drawLine(button.topRight(), button.bottomRight());
    // Three dots, each a seventh of the button's height.
    const int dot = std::max(1, button.height() / 7);
    const int shift = pressed ? 1 : 0;
    const int y = button.top() + (button.height() - dot) / 2 + shift;
    // Dots and gaps are equally wide: a button 21 pixels high has 3-pixel dots at offsets 6, 12
    // and 18 from its left edge.
    for (int i = 0; i < 3; ++i)
        painter.fillRect(button.left() + 2 * dot + i * 2 * dot + shift, y, dot, dot, Qt::black);
    painter.restore();
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // A null editor keeps the view from opening one, so these cells change only by other means
    // than typing in place.
    if (m_grid.isCheckBoxColumn(index.column()) || m_grid.hasMemoButton(index.column()))
        return nullptr;
    if (index.column() < m_grid.columnCount() && m_grid.column(index.column()).readOnly())
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// Bypasses the base class, which would toggle a user-checkable item by itself.
bool GridCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Check boxes and memo buttons are handled by the grid's mouse events.
    return false;
}

} // namespace prismara
