#pragma once
#include "framework/grid/DataSetGrid.h"

#include <functional>

namespace prismara {

// Column and title classes of the skinned grid under their stored names.
using TacDBColumnmod = GridColumn;
using TacColumnTitleMod = GridTitle;

// Extra drawing state handed to the cell-parameter event.
enum TGridDrawStateExFlag { geHighlight = 0x1, geActiveRow = 0x2, geMultiSelected = 0x4 };
using TGridDrawStateEx = int;

// The cell being painted, as the events see it.
struct TsGridCell {
    int row = -1;
    QString fieldName;
    QVariant value;
};

// The list and search grid of the client's forms: a dataset grid in the
// skin's look, with the forms' events to change a cell's text and colours
// before it is painted and to hear of scrolling.
class TsDBGridMod : public DataSetGrid {
    Q_OBJECT
    Q_PROPERTY(QColor RowColorEven READ RowColorEven WRITE setRowColorEven)
    Q_PROPERTY(QColor RowColorOdd READ RowColorOdd WRITE setRowColorOdd)
    Q_PROPERTY(QColor FixedColor READ FixedColor WRITE setFixedColor)
    Q_PROPERTY(QColor GradientStartColor READ GradientStartColor WRITE setGradientStartColor)
    Q_PROPERTY(QColor GradientEndColor READ GradientEndColor WRITE setGradientEndColor)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE setDefaultDrawing)
public:
    using TGetCellTextEvent = std::function<void(TsDBGridMod& sender, const TsGridCell& cell, QString& text)>;
    using TGetCellParamsEvent = std::function<void(TsDBGridMod& sender, const TsGridCell& cell, QFont& font,
                                                   QColor& textColor, QColor& background, TGridDrawStateEx state)>;
    using TAfterScroll = std::function<void(TsDBGridMod& sender, unsigned scrollBar)>;

    explicit TsDBGridMod(QWidget* parent = nullptr);

    TGetCellTextEvent OnGetCellText;
    TGetCellParamsEvent OnGetCellParams;
    TAfterScroll OnAfterScroll;
    std::function<void(TsDBGridMod& sender)> OnScrollData;

    // Title gradient of the skin (kept for the restyling).
    QColor GradientStartColor() const { return m_gradientStart; }
    void setGradientStartColor(const QColor& c);
    QColor GradientEndColor() const { return m_gradientEnd; }
    void setGradientEndColor(const QColor& c);

protected:
    void adjustCellText(int row, const GridColumn& column, QString& text) const override;
    void adjustCellParams(int row, const GridColumn& column, CellParams& params) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TsGridCell cellOf(int row, const GridColumn& column) const;
    QColor m_gradientStart, m_gradientEnd;
};

} // namespace prismara
