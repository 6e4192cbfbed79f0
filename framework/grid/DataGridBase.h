#pragma once
#include "framework/grid/GridColumn.h"
#include "framework/grid/IndicatorHeader.h"

#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

namespace prismara {

class ColumnMapModel;
class GridHeader;
class GridCellDelegate;

// What a grid needs to know of the field behind a column.
struct GridFieldInfo {
    enum Kind { None, Text, Numeric, Integer, Boolean, Memo };
    Kind kind = None;
    bool canModify = false;

    bool exists() const { return kind != None; }
    bool isNumeric() const { return kind == Numeric || kind == Integer; }
    bool checkBoxCapable() const { return kind == Integer || kind == Boolean; }
};

// The base of the framework's data grids: a table view over any item model,
// showing its own column objects (one per shown field, in their order, with
// bilingual titles), multi-level titles ("Group|Name") with merged upper
// levels and a sort arrow, fitted cell texts ('#' for numbers that do not
// fit, "..." for other texts), alternating row colours, check-box and memo
// cells, minimum widths, auto-size on a border double click, and one row per
// wheel notch (touchpad deltas add up to notches).
//
// A grid over a particular data source derives from it and overrides the
// virtual hooks: fieldInfo() (what the field is), moveToRow() (keeping a
// cursor in step), toggleCheckBox() (writing the value), sortByColumn(), and
// the per-cell adjustCellText()/adjustCellParams().
class DataGridBase : public QTableView {
    Q_OBJECT
public:
    explicit DataGridBase(QWidget* parent = nullptr);
    ~DataGridBase() override;

    // --- source and columns ---------------------------------------------
    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const;
    // The column of the source model that shows a field (-1 when none). The
    // base matches the source's horizontal header texts without regard to case.
    virtual int sourceColumnOf(const QString& fieldName) const;

    GridColumn& addColumn(const QString& fieldName);
    int columnCount() const { return int(m_columns.size()); }
    GridColumn& column(int index) { return *m_columns.at(size_t(index)); }
    const GridColumn& column(int index) const { return *m_columns.at(size_t(index)); }
    int indexOfColumn(const GridColumn& column) const;
    void removeColumn(int index);
    void clearColumns();
    // One column per source column, titled by the header text; used when a
    // form defines no columns of its own.
    void addDefaultColumns();

    // --- titles ------------------------------------------------------------
    QChar LevelDelimiterChar() const { return m_delimiter; }
    void setLevelDelimiterChar(QChar c) { m_delimiter = c; }
    bool ShowTitles() const { return m_showTitles; }
    void setShowTitles(bool on);
    int titleLevels() const { return m_levels; }
    // (DefaultRowHeight + 1) x levels - 1; DefaultRowHeight without titles.
    int titleHeight() const;
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int height);
    // The parts of a column's caption (one part when it was never assigned).
    QStringList titleParts(const GridColumn& column) const;
    // Off (the default): "Group|Name" titles stack in levels, and equal upper
    // parts of neighbouring columns merge. On: every title is one cell of
    // its own column, showing one line per line-feed, ';' or '|' part.
    bool TitleLinesInCell() const { return m_titleLinesInCell; }
    void setTitleLinesInCell(bool on);
    // Clicking a title sorts by it (asc, then desc) and shows the arrow.
    bool SortOnTitleClick() const { return m_sortOnTitleClick; }
    void setSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }

    // --- look --------------------------------------------------------------
    QColor RowColorEven() const { return m_rowEven; }
    QColor RowColorOdd() const { return m_rowOdd; }
    void setRowColorEven(const QColor& c);
    void setRowColorOdd(const QColor& c);
    QColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor& c);
    QFont TitleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& f);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on);

    // While loading, option setters accept values the fields cannot check yet.
    bool isLoading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }

    // --- behaviour ---------------------------------------------------------
    // Sizes a column to its widest value among the rows shown, plus 4.
    void autoSizeColumn(int column);
    // The current row (-1 when none) and moving it.
    int currentRow() const;
    virtual void moveToRow(int row);
    // The mark of the indicator column beside a row: the current row's
    // arrow, and with multi-selection a dot at each selected row.
    virtual RowIndicator rowIndicator(int row) const;
    // A row holding a selected cell while several rows may be selected.
    bool rowMultiSelected(int row) const;
    // The information of the field behind a column. The base reads the type
    // of the first row's value and the editable flag of the source model.
    virtual GridFieldInfo fieldInfo(const GridColumn& column) const;
    // What a cell holds for a role (display text or edit value); a grid
    // over a source with an edit buffer shows the buffer in the edited row.
    virtual QVariant cellData(int row, int column, int role) const;
    // The value and check state of a cell.
    QVariant cellValue(int row, int column) const { return cellData(row, column, Qt::EditRole); }
    bool cellChecked(int row, int column) const;
    bool isCheckBoxColumn(int column) const;
    bool hasMemoButton(int column) const;
    // The text a cell shows before fitting: the display text, then the hook.
    QString cellText(int row, int column) const;
    // The square of a cell's memo button (trailing side), empty when the
    // cell is too narrow for one.
    QRect memoButtonRect(const QRect& cell) const;

    // Called by columns and titles when they change.
    void columnChanged(GridColumn& column, bool layout);

signals:
    void titleClicked(int column);
    void editButtonClicked(int column);
    void wheelMoved(int direction); // +1 towards the end, -1 towards the start

protected:
    // Per-cell hooks for derived grids (the events of the forms).
    virtual void adjustCellText(int row, const GridColumn& column, QString& text) const;
    struct CellParams {
        QFont font;
        QColor textColor;
        QColor background;
        bool highlighted = false;
        bool activeRow = false;
    };
    virtual void adjustCellParams(int row, const GridColumn& column, CellParams& params) const;
    // Owner drawing after the default drawing of a data cell.
    virtual void drawColumnCell(QPainter& painter, const QRect& rect, int row, int column) const;
    // Writes the toggled value of a check-box cell. The base sets the
    // opposite value through the model (true/false or 1/0).
    virtual void toggleCheckBox(int row, int column);
    // A click on an enabled check-box cell: the base toggles at once.
    virtual void checkBoxClicked(int row, int column);
    // Sorts the source by a column; the base asks the source model.
    virtual void sortByColumn(int column, TColumnSortOrderMod order);

    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

    ColumnMapModel* mapModel() const { return m_map; }
    // Re-reads which source column each grid column shows.
    void remapColumns();
    // Recounts the title levels and the title row's height.
    void layoutTitles();

private:
    friend class GridCellDelegate;
    friend class GridHeader;
    void headerClicked(int logical);
    void sectionResized(int logical, int oldSize, int newSize);
    void applyColumnLayout();

    ColumnMapModel* m_map;
    GridHeader* m_header;
    GridCellDelegate* m_delegate;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    QChar m_delimiter = QLatin1Char('|');
    bool m_showTitles = true;
    bool m_titleLinesInCell = false;
    int m_levels = 1;
    bool m_sortOnTitleClick = true;
    QColor m_rowEven, m_rowOdd;
    QColor m_fixedColor;
    QFont m_titleFont;
    bool m_defaultDrawing = true;
    bool m_loading = false;
    bool m_applyingLayout = false;
    int m_wheelRest = 0;
    // Memo button pressed in this cell (row, column), -1 when none.
    int m_memoRow = -1;
    int m_memoColumn = -1;
};

} // namespace prismara
