/*
 * Presents chosen fields of a source model through the grid's own column objects. A mapping model
 * sits between view and source, so view column i, mapping entry i and m_columns[i] must describe
 * the same column; changes to the column list end in remapColumns(), which rebuilds the mapping,
 * then the widths, then the title levels. Widths travel both ways between header and column
 * objects, and m_applyingLayout marks the resizes the grid makes itself. Cell logic asks the
 * virtual cellData() and fieldInfo(), so overriding them also changes check states and mouse
 * handling.
 */
#include "framework/grid/DataGridBase.h"

#include "framework/grid/ColumnMapModel.h"
#include "framework/grid/GridCellDelegate.h"
#include "framework/grid/GridHeader.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

namespace prismara {

namespace {
constexpr int kWheelNotch = 120; // angle delta of one wheel notch
}

// Members are built in declaration order, so the header and the delegate receive a grid whose
// m_columns does not exist yet. Their constructors may keep the reference but must not ask for
// columns.
DataGridBase::DataGridBase(QWidget* parent)
    : QTableView(parent), m_map(new ColumnMapModel(this)), m_header(new GridHeader(*this)),
      m_delegate(new GridCellDelegate(*this)), m_titleFont(font())
{
    setHorizontalHeader(m_header);
    setVerticalHeader(new IndicatorHeader(*this));
    setModel(m_map);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    verticalHeader()->setMinimumSectionSize(8);
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGridBase::headerClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGridBase::sectionResized);
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &DataGridBase::autoSizeColumn);
}

DataGridBase::~DataGridBase() = default;

// --- source and columns ------------------------------------------------------

void DataGridBase::setSourceModel(QAbstractItemModel* model)
{
    m_map->setSource(model);
    // The mapping follows the source, because sourceColumnOf() looks the fields up in the new one.
    remapColumns();
}

QAbstractItemModel* DataGridBase::sourceModel() const
{
    return m_map->source();
}

int DataGridBase::sourceColumnOf(const QString& fieldName) const
{
    const QAbstractItemModel* src = sourceModel();
    if (!src || fieldName.isEmpty())
        return -1;
    // When two headers have the same text, the first one wins.
    for (int c = 0; c < src->columnCount(); ++c)
        if (src->headerData(c, Qt::Horizontal).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

GridColumn& DataGridBase::addColumn(const QString& fieldName)
{
    // The column is not in the list while it is being constructed, so columnChanged() ignores
    // calls from there. The vector holds pointers, so the returned reference survives later
    // additions and ends when the column is removed.
    m_columns.push_back(std::make_unique<GridColumn>(*this, fieldName));
    GridColumn& c = *m_columns.back();
    remapColumns();
    return c;
}

int DataGridBase::indexOfColumn(const GridColumn& column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == &column)
            return int(i);
    return -1;
}

void DataGridBase::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    m_columns.erase(m_columns.begin() + index);
    remapColumns();
}

void DataGridBase::clearColumns()
{
    m_columns.clear();
    remapColumns();
}

void DataGridBase::addDefaultColumns()
{
    const QAbstractItemModel* src = sourceModel();
    if (!src)
        return;
    // Appends to columns already there, and rebuilds the mapping once after the loop.
    for (int c = 0; c < src->columnCount(); ++c)
        m_columns.push_back(std::make_unique<GridColumn>(*this, src->headerData(c, Qt::Horizontal).toString()));
    remapColumns();
}

void DataGridBase::remapColumns()
{
    // A missing field keeps its place as -1, so the columns after it do not shift. Columns Name,
    // Foo, Age over a source with Age, Name give 1, -1, 0.
    QVector<int> map;
    map.reserve(columnCount());
    for (const auto& c : m_columns)
        map << sourceColumnOf(c->fieldName());
    m_map->setMapping(map);
    applyColumnLayout();
}

void DataGridBase::applyColumnLayout()
{
    // resizeSection() makes the header emit sectionResized, which would be taken for a user's drag
    // and written into the column. The flag makes sectionResized() ignore it.
    m_applyingLayout = true;
    for (int i = 0; i < columnCount() && i < m_header->count(); ++i) {
        const GridColumn& c = column(i);
        m_header->resizeSection(i, c.width());
        m_header->setSectionHidden(i, !c.isVisible());
    }
    m_applyingLayout = false;
    layoutTitles();
}

void DataGridBase::columnChanged(GridColumn& column, bool layout)
{
    const int index = indexOfColumn(column);
    if (index < 0)
        return; // still being built
    if (layout) {
        // A differing entry means the field name now leads to another source column, so the whole
        // mapping is rebuilt. Otherwise widths and visibility are enough.
        if (m_map->sourceColumn(index) != sourceColumnOf(column.fieldName()))
            remapColumns();
        else
            applyColumnLayout();
    }
    m_header->viewport()->update();
    viewport()->update();
}

// --- titles --------------------------------------------------------------------

void DataGridBase::setShowTitles(bool on)
{
    m_showTitles = on;
    m_header->setVisible(on);
    layoutTitles();
}

int DataGridBase::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DataGridBase::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    layoutTitles();
}

int DataGridBase::titleHeight() const
{
    if (!m_showTitles)
        return DefaultRowHeight();
    // Rows of 20 pixels and 3 levels give 21 * 3 - 1 = 62: three rows with one pixel between
    // neighbours.
    return (DefaultRowHeight() + 1) * m_levels - 1;
}

void DataGridBase::setTitleLinesInCell(bool on)
{
    m_titleLinesInCell = on;
    layoutTitles();
    m_header->viewport()->update();
}

QStringList DataGridBase::titleParts(const GridColumn& column) const
{
    const GridTitle& t = column.title();
    // A caption that was never assigned stays whole even if it contains the delimiter, while an
    // assigned "A|B" gives A and B. Every path returns at least one part.
    if (!t.captionAssigned() || m_titleLinesInCell)
        return {t.caption()};
    if (t.caption().isEmpty())
        return {QString()};
    return t.caption().split(m_delimiter);
}

void DataGridBase::layoutTitles()
{
    int levels = 1;
    // Counts the captions that titleParts() would split, so the two conditions must change
    // together. The deepest title decides for the whole row: "Group|Sub|Name" has two delimiters
    // and gives 3.
    if (m_showTitles && sourceModel() && !m_titleLinesInCell) {
        for (const auto& c : m_columns) {
            const GridTitle& t = c->title();
            if (t.captionAssigned() && !t.caption().isEmpty())
                levels = std::max(levels, int(t.caption().count(m_delimiter)) + 1);
        }
    }
    // Stored before the geometry calls, because updateGeometries() takes the header height from
    // titleHeight(), which reads it.
    m_levels = levels;
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
}

void DataGridBase::updateGeometries()
{
    // The header takes the height of its levels.
    m_header->setFixedHeight(m_showTitles ? titleHeight() : 0);
    // The base places the viewport below the header, so the header's height has to be fixed before
    // this call.
    QTableView::updateGeometries();
}

void DataGridBase::headerClicked(int logical)
{
    if (logical < 0 || logical >= columnCount() || !sourceModel())
        return;
    if (m_sortOnTitleClick) {
        GridColumn& c = column(logical);
        // Ascending turns to descending; unsorted or descending turns to ascending. The other
        // columns are then cleared so that one arrow remains.
        const TColumnSortOrderMod order = c.SortOrder() == csoAsc ? csoDesc : csoAsc;
        for (auto& other : m_columns)
            if (other.get() != &c)
                other->setSortOrder(csoNone);
        c.setSortOrder(order);
        sortByColumn(logical, order);
    }
    emit titleClicked(logical);
}

void DataGridBase::sortByColumn(int column, TColumnSortOrderMod order)
{
    const int src = m_map->sourceColumn(column);
    if (src >= 0 && order != csoNone)
        sourceModel()->sort(src, order == csoAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DataGridBase::sectionResized(int logical, int, int newSize)
{
    if (m_applyingLayout || logical < 0 || logical >= columnCount())
        return;
    GridColumn& c = column(logical);
    // With a MinWidth of 40 and a drag to 25, the section goes back to 40 and the column stores
    // 40. The flag makes the signal from this inner resize return at the check above.
    if (newSize < c.MinWidth()) {
        m_applyingLayout = true;
        m_header->resizeSection(logical, c.MinWidth());
        m_applyingLayout = false;
        newSize = c.MinWidth();
    }
    m_applyingLayout = true;
    c.setWidth(newSize);
    m_applyingLayout = false;
}

// --- look ------------------------------------------------------------------------

void DataGridBase::setRowColorEven(const QColor& c)
{
    if (c == m_rowEven)
        return;
    m_rowEven = c;
    viewport()->update();
}

void DataGridBase::setRowColorOdd(const QColor& c)
{
    if (c == m_rowOdd)
        return;
    m_rowOdd = c;
    viewport()->update();
}

void DataGridBase::setFixedColor(const QColor& c)
{
    m_fixedColor = c;
    m_header->viewport()->update();
}

void DataGridBase::setTitleFont(const QFont& f)
{
    m_titleFont = f;
    m_header->viewport()->update();
}

void DataGridBase::setDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    viewport()->update();
}

// --- cells -------------------------------------------------------------------------

GridFieldInfo DataGridBase::fieldInfo(const GridColumn& column) const
{
    const QAbstractItemModel* src = sourceModel();
    const int col = sourceColumnOf(column.fieldName());
    if (!src || col < 0)
        return {};
    GridFieldInfo info;
    info.kind = GridFieldInfo::Text;
    // The kind comes from the first row alone, so an empty source or a null first value leaves
    // Text, and an empty source also leaves canModify false. Memo is not among the results, so
    // memo buttons need an overriding fieldInfo().
    if (src->rowCount() > 0) {
        const QModelIndex first = src->index(0, col);
        switch (src->data(first, Qt::EditRole).typeId()) {
        case QMetaType::Bool: info.kind = GridFieldInfo::Boolean; break;
        case QMetaType::Short:
        case QMetaType::Int: info.kind = GridFieldInfo::Integer; break;
        // Grouped with Double, so unlike Int a 64-bit integer is not checkBoxCapable().
        case QMetaType::LongLong:
        case QMetaType::Double: info.kind = GridFieldInfo::Numeric; break;
        default: break;
        }
        info.canModify = src->flags(first) & Qt::ItemIsEditable;
    }
    return info;
}

QVariant DataGridBase::cellData(int row, int column, int role) const
{
    return m_map->data(m_map->index(row, column), role);
}

bool DataGridBase::cellChecked(int row, int column) const
{
    const QVariant v = cellValue(row, column);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Numbers other than 0 count as checked, so 2 and -1 do; a null value converts to 0 and is
    // unchecked.
    return v.toInt() != 0;
}

bool DataGridBase::isCheckBoxColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        return false;
    const GridColumn& c = this->column(column);
    return c.BoolAsCheckbox() && fieldInfo(c).checkBoxCapable();
}

bool DataGridBase::hasMemoButton(int column) const
{
    if (column < 0 || column >= columnCount())
        return false;
    const GridColumn& c = this->column(column);
    return c.ShowMemoBtn() && fieldInfo(c).kind == GridFieldInfo::Memo;
}

QString DataGridBase::cellText(int row, int column) const
{
    QString text = cellData(row, column, Qt::DisplayRole).toString();
    adjustCellText(row, this->column(column), text);
    return text;
}

QRect DataGridBase::memoButtonRect(const QRect& cell) const
{
    // A cell 24 wide and 20 high is under the limit of 25 and gets no button. A cell of 100 by 20
    // at (0, 0) gets an 18 by 18 button over x 80 to 97, or 1 to 18 in a right-to-left layout.
    if (cell.width() < cell.height() + 5)
        return {};
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(cell.left() + 1, cell.top() + 1, cell.height() - 2, cell.height() - 2);
    return QRect(cell.right() - cell.height() + 1, cell.top() + 1, cell.height() - 2, cell.height() - 2);
}

void DataGridBase::adjustCellText(int, const GridColumn&, QString&) const {}
void DataGridBase::adjustCellParams(int, const GridColumn&, CellParams&) const {}
void DataGridBase::drawColumnCell(QPainter&, const QRect&, int, int) const {}

void DataGridBase::toggleCheckBox(int row, int column)
{
    const QVariant v = cellValue(row, column);
    const bool checked = cellChecked(row, column);
    // A stored 5 in an integer field counts as checked, becomes 0, and comes back as 1 on the next
    // toggle.
    const QVariant next = fieldInfo(this->column(column)).kind == GridFieldInfo::Boolean
        ? QVariant(!checked)
        : QVariant(checked ? 0 : 1);
    Q_UNUSED(v);
    m_map->setData(m_map->index(row, column), next, Qt::EditRole);
}

void DataGridBase::checkBoxClicked(int row, int column)
{
    toggleCheckBox(row, column);
}

void DataGridBase::autoSizeColumn(int column)
{
    if (column < 0 || column >= columnCount() || !sourceModel())
        return;
    GridColumn& c = this->column(column);
    const QFontMetrics fm(c.font());
    // Rows scrolled out of view are not measured. rowAt() returns -1 below the last row, which
    // here means measuring to the end. Without rows the loop is skipped and setWidth() gets 4.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_map->rowCount() - 1;
    int widest = 0;
    for (int row = first; row <= last; ++row)
        widest = std::max(widest, fm.horizontalAdvance(cellText(row, column)));
    c.setWidth(widest + 4);
}

int DataGridBase::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DataGridBase::moveToRow(int row)
{
    if (row < 0 || row >= m_map->rowCount())
        return;
    // Keeps the current column; without a current cell column() is -1 and the first column is
    // used.
    const int col = std::max(0, currentIndex().column());
    setCurrentIndex(m_map->index(row, col));
}

RowIndicator DataGridBase::rowIndicator(int row) const
{
    const bool selected = rowMultiSelected(row);
    if (row == currentRow())
        return selected ? RowIndicator::SelectedCurrent : RowIndicator::Current;
    return selected ? RowIndicator::Selected : RowIndicator::None;
}

bool DataGridBase::rowMultiSelected(int row) const
{
    const SelectionMode mode = selectionMode();
    // Under SingleSelection, which the constructor sets, the answer is false even for the row of
    // the selected cell.
    if (mode != ExtendedSelection && mode != MultiSelection)
        return false;
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return false;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (index.row() == row)
            return true;
    return false;
}

void DataGridBase::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The row marks depend on the current row and the selection, so the indicator column is
    // repainted here and in selectionChanged().
    verticalHeader()->viewport()->update();
}

void DataGridBase::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    verticalHeader()->viewport()->update();
}

// --- events --------------------------------------------------------------------------

void DataGridBase::wheelEvent(QWheelEvent* event)
{
    // One row per notch; touchpads send small deltas that add up to notches.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    if ((m_wheelRest > 0) != (delta > 0))
        m_wheelRest = 0;
    // Three deltas of 50 reach 150 and move one row; the 30 beyond the notch is dropped. A turn in
    // the other direction starts again from 0.
    m_wheelRest += delta;
    event->accept();
    if (std::abs(m_wheelRest) < kWheelNotch)
        return;
    const int direction = m_wheelRest > 0 ? -1 : 1;
    m_wheelRest = 0; // a fast spin of several notches still moves one row
    // Without a current row, a notch in either direction goes to row 0. In an empty grid
    // moveToRow() ignores that 0. wheelMoved is emitted even when the row stays at an end.
    const int row = currentRow() < 0 ? 0 : currentRow() + direction;
    moveToRow(std::clamp(row, 0, std::max(0, m_map->rowCount() - 1)));
    emit wheelMoved(direction);
}

void DataGridBase::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The button reacts in the cell that is already current; a click on another cell goes to the
    // base and selects it. A press on the button is not passed on, so it does not start an editor.
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex()
        && hasMemoButton(index.column())) {
        const QRect button = memoButtonRect(visualRect(index));
        if (button.contains(event->position().toPoint())) {
            m_memoRow = index.row();
            m_memoColumn = index.column();
            viewport()->update(visualRect(index));
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void DataGridBase::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (m_memoRow >= 0) {
        const bool over = index.isValid() && index.row() == m_memoRow && index.column() == m_memoColumn
            && memoButtonRect(visualRect(index)).contains(pos);
        const int column = m_memoColumn;
        // Cleared before the signal, so a slot that opens a dialog with its own event loop finds
        // no press pending. The column is copied first for that reason.
        m_memoRow = m_memoColumn = -1;
        viewport()->update();
        if (over)
            emit editButtonClicked(column);
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // Check boxes toggle on release, after the base has handled it. NoEditTriggers blocks them, as
    // does a read-only column or a field that cannot be modified.
    if (event->button() != Qt::LeftButton || !index.isValid() || editTriggers() == NoEditTriggers)
        return;
    const int col = index.column();
    if (!isCheckBoxColumn(col) || column(col).readOnly() || !fieldInfo(column(col)).canModify)
        return;
    checkBoxClicked(index.row(), col);
}

void DataGridBase::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (auto& c : m_columns)
            c->title().showSide(rtl);
    }
}

} // namespace prismara
