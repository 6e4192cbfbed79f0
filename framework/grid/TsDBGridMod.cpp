/*
 * Adds the forms' optional events to the dataset grid. The two adjust overrides turn a cell being
 * painted into a TsGridCell and let the form's handler change text, font or colours by reference.
 * The scrolling events are passed on after the grid itself has handled the movement. Each event
 * may be left empty, in which case the grid behaves as its base does.
 */
#include "framework/grid/TsDBGridMod.h"

#include "framework/core/Log.h"

#include <QHeaderView>

#include <exception>

namespace prismara {

TsDBGridMod::TsDBGridMod(QWidget* parent) : DataSetGrid(parent)
{
    setProperty("skinSection", QStringLiteral("GRID"));
    // The handler is looked up at each signal, so a form may set or replace OnScrollData after
    // construction.
    connect(this, &DataSetGrid::scrolledData, this, [this] {
        if (OnScrollData)
            OnScrollData(*this);
    });
}

void TsDBGridMod::setGradientStartColor(const QColor& c)
{
    m_gradientStart = c;
    horizontalHeader()->viewport()->update();
}

void TsDBGridMod::setGradientEndColor(const QColor& c)
{
    m_gradientEnd = c;
    horizontalHeader()->viewport()->update();
}

TsGridCell TsDBGridMod::cellOf(int row, const GridColumn& column) const
{
    return {row, column.fieldName(), fieldValue(row, column.fieldName())};
}

// The form's events run inside painting; an error there must not break
// the paint, so it is logged and the cell keeps what it had.
void TsDBGridMod::adjustCellText(int row, const GridColumn& column, QString& text) const
{
    if (!OnGetCellText)
        return;
    try {
        // Painting is const but the event takes a changeable sender, hence the cast.
        OnGetCellText(const_cast<TsDBGridMod&>(*this), cellOf(row, column), text);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Error: ") + objectName() + QStringLiteral(" cell text: ") + QString::fromUtf8(e.what()));
    }
}

void TsDBGridMod::adjustCellParams(int row, const GridColumn& column, CellParams& params) const
{
    if (!OnGetCellParams)
        return;
    // The flags add up: a highlighted cell on the current record gives 1 + 2 = 3, and one on
    // another row gives 1 + 4 = 5.
    TGridDrawStateEx state = 0;
    if (params.highlighted)
        state |= geHighlight;
    // A highlighted cell off the current record is one of several selected.
    if (params.highlighted && !params.activeRow)
        state |= geMultiSelected;
    if (params.activeRow)
        state |= geActiveRow;
    try {
        OnGetCellParams(const_cast<TsDBGridMod&>(*this), cellOf(row, column), params.font, params.textColor,
                        params.background, state);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Error: ") + objectName() + QStringLiteral(" cell colours: ") + QString::fromUtf8(e.what()));
    }
}

void TsDBGridMod::scrollContentsBy(int dx, int dy)
{
    // The base scrolls first, so the handler sees the grid at its new position.
    DataSetGrid::scrollContentsBy(dx, dy);
    if (OnAfterScroll)
        OnAfterScroll(*this, 1);
}

} // namespace prismara
