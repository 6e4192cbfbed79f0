/*
 * Extends the base data grid with proportional column widths, a totals footer, record numbers,
 * stored layouts, multi-line cells and file drops. Dataset signals arrive in linkChanged and
 * dataChanged: opening the dataset prepares titles, footer, stored widths and automatic widths in
 * that order, while later changes recompute the totals. Per-column settings sit in m_extras, a
 * list parallel to the columns that grows on demand. LoadLayout must have run before SaveLayout
 * writes anything, because it sets the section name both use.
 */
#include "framework/data/grid/Tx11dbGrid.h"

#include "framework/controls/FontMap.h"
#include "framework/core/IniSettings.h"
#include "framework/data/grid/GridTextOps.h"
#include "framework/data/grid/RecordNoHeader.h"
#include "framework/data/grid/Tx11dbGridFooter.h"
#include "framework/ui/Messages.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <exception>

namespace prismara {

using dataset::FieldType;

namespace {

constexpr int kIndicatorWidth = 11;

// Decides which fields set_TotalValue accepts for a total when the grid is not loading.
bool isTotalType(FieldType t)
{
    switch (t) {
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::AutoInc:
    case FieldType::Double:
    case FieldType::Money:
    case FieldType::Bcd: return true;
    default: return false;
    }
}

// Characters a field shows by default, as the auto-sized columns weigh them.
int displayWidth(const dataset::FieldDef& f)
{
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString: return f.size > 0 ? f.size : 20;
    case FieldType::Int16:
    case FieldType::UInt16: return 6;
    case FieldType::Int32:
    case FieldType::AutoInc: return 11;
    case FieldType::Int64: return 20;
    case FieldType::Bcd: return f.size > 0 ? f.size + 2 : 10;
    case FieldType::Boolean: return 5;
    case FieldType::DateTime: return 18;
    default: return 10;
    }
}

QString columnKey(int index)
{
    return QStringLiteral("Column_%1").arg(index);
}

} // namespace

Tx11dbGrid::Tx11dbGrid(QWidget* parent) : Tx60DBGrid(parent)
{
    setFont(MappedFont("Tahoma", 10));
    setTitleFont(MappedFont("Microsoft Sans Serif", 8));
    auto* rows = new RecordNoHeader(*this);
    setVerticalHeader(rows);
    setTitleLinesInCell(true);
    setDefaultRowHeight(QFontMetrics(font()).height() + 6);
    setOptions(Options());
    // The title starts as high as a data row, so this has to follow the row height set above.
    m_titleHeight = DefaultRowHeight();
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Comes after setOptions because the header's width depends on the indicator option.
    updateRecordNoColumn();
}

Tx11dbGrid::~Tx11dbGrid()
{
    if (m_saveLayout) {
        try {
            SaveLayout();
        } catch (const std::exception&) {
            // An unwritable INI file must not stop the form from closing.
        }
    }
}

void Tx11dbGrid::setDataSet(dataset::ClientDataSet* dataSet)
{
    if (dataSet == this->dataSet())
        return;
    // Forgetting the old state makes linkChanged treat an already open new dataset as just opened,
    // so titles, footer and widths are prepared for it.
    m_active = false;
    Tx60DBGrid::setDataSet(dataSet);
    if (dataSet) {
        // Connected after the base grid's, so the columns are built first.
        connect(dataSet, &dataset::ClientDataSet::stateChanged, this, &Tx11dbGrid::linkChanged);
        connect(dataSet, &dataset::ClientDataSet::dataChanged, this, &Tx11dbGrid::dataChanged);
        connect(dataSet, &dataset::ClientDataSet::recordChanged, this, &Tx11dbGrid::dataChanged);
    }
    // A dataset that is already open need not send a signal now, so the first update is made by
    // hand.
    linkChanged();
}

void Tx11dbGrid::setBiDiMode(TBiDiMode mode)
{
    Tx60DBGrid::setBiDiMode(mode);
    splitTitleLines();
    SetupColumnsWidths();
    if (m_footer)
        m_footer->AlignToGrid();
    horizontalHeader()->viewport()->update();
}

void Tx11dbGrid::changeEvent(QEvent* event)
{
    Tx60DBGrid::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        splitTitleLines();
        SetupColumnsWidths();
    }
}

// A title shows one line per ';' or '|' separated part inside its own
// column's cell; the captions themselves stay as they are.
void Tx11dbGrid::splitTitleLines()
{
    if (!TitleLinesInCell())
        setTitleLinesInCell(true);
}

// --- column additions ------------------------------------------------------------

Tx11dbGrid::ColumnExtras& Tx11dbGrid::extras(int column)
{
    // Growing the list may move its elements, so a returned reference must not be kept across a
    // call for a higher column. Callers rule out negative numbers first.
    if (column >= int(m_extras.size()))
        m_extras.resize(size_t(column) + 1);
    return m_extras[size_t(column)];
}

const Tx11dbGrid::ColumnExtras* Tx11dbGrid::extrasOf(int column) const
{
    // Reading never grows the list; a column without an entry gives null, and the getters answer
    // with their defaults.
    return column >= 0 && column < int(m_extras.size()) ? &m_extras[size_t(column)] : nullptr;
}

bool Tx11dbGrid::_AutoSize(int column) const
{
    const ColumnExtras* e = extrasOf(column);
    return e && e->autoSize;
}

void Tx11dbGrid::set_AutoSize(int column, bool on)
{
    if (column < 0)
        return;
    extras(column).autoSize = on;
    SetupColumnsWidths();
}

bool Tx11dbGrid::_TotalValue(int column) const
{
    const ColumnExtras* e = extrasOf(column);
    return e && e->totalValue;
}

void Tx11dbGrid::set_TotalValue(int column, bool on)
{
    if (column < 0)
        return;
    // While loading, and when a total is switched off, the flag is stored without looking at the
    // field, so no open dataset is needed.
    if (isLoading() || !on) {
        extras(column).totalValue = on;
        return;
    }
    dataset::ClientDataSet* ds = dataSet();
    const int field = ds && column < Columns().Count() && Columns().Items(column).hasField()
        ? ds->fieldIndex(Columns().Items(column).FieldName())
        : -1;
    if (field < 0)
        return;
    if (!isTotalType(ds->fields().at(field).type))
        ShowErrorAbort(QStringLiteral("Only the following field types can have total: Smallint, Integer, Word, Float, "
                                      "Currency, BCD, AutoInc and LargeInt."));
    if (m_footer) {
        extras(column).totalValue = true;
        refreshTotals(false);
    }
}

QString Tx11dbGrid::TotalFormat(int column) const
{
    const ColumnExtras* e = extrasOf(column);
    return e ? e->totalFormat : QString();
}

void Tx11dbGrid::setTotalFormat(int column, const QString& format)
{
    if (column >= 0)
        extras(column).totalFormat = format;
}

TxColumnKeyboard Tx11dbGrid::Keyboard(int column) const
{
    const ColumnExtras* e = extrasOf(column);
    return e ? e->keyboard : kxSystem;
}

void Tx11dbGrid::setKeyboard(int column, TxColumnKeyboard keyboard)
{
    if (column >= 0)
        extras(column).keyboard = keyboard;
}

// --- data link ---------------------------------------------------------------------

void Tx11dbGrid::linkChanged()
{
    // The signal also comes for state changes that neither open nor close the dataset. Comparing
    // with m_active singles out the real openings and closings; the others just refresh the
    // totals.
    const bool active = linkActive();
    if (active != m_active) {
        m_active = active;
        if (active) {
            applyTitleColors();
            splitTitleLines();
            refreshTotals(true);
            if (m_saveLayout)
                LoadLayout();
            // Follows LoadLayout because the automatic columns share what the fixed ones leave
            // over, and the stored widths decide how much that is.
            SetupColumnsWidths();
        } else if (m_saveLayout) {
            try {
                SaveLayout();
            } catch (const std::exception& e) {
                reportActionError(QString::fromUtf8(e.what()));
            }
        }
        return;
    }
    // Back to browsing after a post or cancel: the totals may have changed.
    dataChanged();
}

void Tx11dbGrid::dataChanged()
{
    refreshTotals(false);
}

// One pass at a time: the footer's own reading must not start another.
void Tx11dbGrid::refreshTotals(bool rebuild)
{
    if (!m_footer || m_totalsGuard || !linkActive())
        return;
    m_totalsGuard = true;
    try {
        // The labels are rebuilt when the dataset opens; a plain data change keeps them and only
        // recomputes the figures.
        if (rebuild)
            m_footer->BuildLabels();
        m_footer->ComputeTotals();
    } catch (const std::exception& e) {
        // The guard must be released on this path too, or no later change would refresh the
        // totals. Releasing it before the report also leaves it free should reporting cause
        // another refresh.
        m_totalsGuard = false;
        reportActionError(QString::fromUtf8(e.what()));
        return;
    }
    m_totalsGuard = false;
}

void Tx11dbGrid::applyTitleColors()
{
    for (int i = 0; i < Columns().Count(); ++i) {
        Tx60ColumnTitle& title = Columns().Items(i).Title();
        // Only titles without a colour get the alternating default, so a colour set by the form
        // survives each reopening.
        if (!title.Color().isValid())
            title.setColor(defaultTitleColor(i));
    }
}

// --- footer and record numbers ----------------------------------------------------

void Tx11dbGrid::set_Footer(Tx11dbGridFooter* footer)
{
    if (m_footer == footer)
        return;
    // The former footer is detached first so that it no longer refers to this grid.
    if (m_footer)
        m_footer->setGrid(nullptr);
    // Set before refreshTotals is called below, which does nothing while m_footer is null.
    m_footer = footer;
    if (!footer)
        return;
    footer->setGrid(this);
    footer->BuildLabels();
    refreshTotals(false);
    footer->update();
}

void Tx11dbGrid::set_ViewRecordNo(bool on)
{
    m_viewRecordNo = on;
    // Showing record numbers switches the indicator on as well; hiding them later leaves it on.
    if (on)
        setOptions(Options() | dgIndicator);
    updateRecordNoColumn();
}

void Tx11dbGrid::set_ViewRecNoWidth(int width)
{
    // Widths outside the range are pulled in: 5 becomes 20 and 500 becomes 200.
    m_recNoWidth = std::clamp(width, 20, 200);
    updateRecordNoColumn();
}

// The row header serves as the indicator and the record-number column.
void Tx11dbGrid::updateRecordNoColumn()
{
    QHeaderView* rows = verticalHeader();
    // Both parts share one header: record numbers 40 wide plus the indicator give 51, the
    // indicator alone 11. With neither, the next line keeps a width of 1.
    const int width = (m_viewRecordNo ? m_recNoWidth : 0) + ((Options() & dgIndicator) ? kIndicatorWidth : 0);
    rows->setFixedWidth(std::max(width, 1));
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setFont(TitleFont());
    if (m_viewRecordNo)
        rows->setVisible(true);
    updateGeometries();
}

QString Tx11dbGrid::recordNoTitle() const
{
    return BiDiMode() == bdRightToLeft ? QString(QChar(0x0645)) : QStringLiteral("No.");
}

QString Tx11dbGrid::recordNoText(int row) const
{
    const dataset::ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || row < 0)
        return {};
    // With 5 records, rows 0 to 4 show 1 to 5 and the row after them shows 6.
    if (row >= ds->recordCount())
        return QString::number(ds->recordCount() + 1); // a record being appended
    return QString::number(row + 1);
}

// --- layout --------------------------------------------------------------------------

void Tx11dbGrid::LoadLayout()
{
    if (Columns().Count() == 0)
        return;
    const QWidget* form = window();
    // A grid that is its own window has no form to name the section after. The empty name also
    // makes SaveLayout skip its work.
    if (form == this) {
        m_layoutSection.clear();
        return;
    }
    m_layoutSection = form->objectName() + QLatin1Char('.') + objectName();
    for (int i = Columns().Count() - 1; i >= 0; --i) {
        Tx60Column& column = Columns().Items(i);
        bool ok = false;
        const int width = ReadIniSetting(m_layoutSection, columnKey(i), column.Width()).toString().toInt(&ok);
        // SaveLayout writes -1 for a hidden column. That value, like text that is no number, is
        // refused here, so the column keeps its present width; visibility is not restored from the
        // file.
        if (ok && width >= 0)
            column.setWidth(width);
    }
}

void Tx11dbGrid::SaveLayout()
{
    // Uses the name stored by LoadLayout and does not ask for the window again, so the destructor
    // can save without relying on the form.
    if (Columns().Count() == 0 || m_layoutSection.isEmpty())
        return;
    for (int i = 0; i < Columns().Count(); ++i) {
        const Tx60Column& column = Columns().Items(i);
        WriteIniSetting(m_layoutSection, columnKey(i), column.Visible() ? column.Width() : -1);
    }
}

void Tx11dbGrid::SetupColumnsWidths()
{
    dataset::ClientDataSet* ds = dataSet();
    // The shares depend on field types, so an open dataset is needed; before that the widths stay
    // as they are.
    if (isLoading() || Columns().Count() == 0 || !ds || !ds->isActive())
        return;
    int autoWidth = 0;
    int fixedWidth = 0;
    int showing = 0;
    for (int i = 0; i < Columns().Count(); ++i) {
        const Tx60Column& c = Columns().Items(i);
        if (!c.Visible())
            continue;
        ++showing;
        const int field = ds->fieldIndex(c.FieldName());
        // Automatic columns add their weight in characters, the others their width in pixels. An
        // automatic column whose field is not found counts as fixed, and the second loop leaves it
        // alone by the same test.
        if (_AutoSize(i) && field >= 0)
            autoWidth += displayWidth(ds->fields().at(field));
        else
            fixedWidth += c.Width();
    }
    int client = contentsRect().width();
    if (verticalScrollBar()->isVisible())
        client -= verticalScrollBar()->width();
    // What remains for the automatic columns, in pixels. With 400 inside the frame, 100 fixed, 3
    // visible columns with lines and the indicator, it is 400 - 100 - 7 - 11 = 282.
    int freeWidth = client - fixedWidth;
    if (Options() & dgColLines)
        freeWidth -= showing + 4;
    if (Options() & dgIndicator)
        freeWidth -= kIndicatorWidth;
    if (m_viewRecordNo)
        freeWidth -= m_recNoWidth;
    // Without automatic columns there is nothing to share out, and the division below would be by
    // zero.
    if (autoWidth == 0)
        return;
    if (freeWidth == 0)
        ShowError(objectName() + QStringLiteral(".SetupColumnsWidths: Illegal columns widths.") + QString::number(freeWidth));
    for (int i = 0; i < Columns().Count(); ++i) {
        Tx60Column& c = Columns().Items(i);
        const int field = ds->fieldIndex(c.FieldName());
        // Each column gets its share by weight: an Int32 (11) and a DateTime (18) sharing 290
        // pixels get 110 and 180. Multiplying before dividing matters, since 11 / 29 alone would
        // be 0 in whole numbers. Fractions are dropped, so a few pixels may stay unused.
        if (c.Visible() && _AutoSize(i) && field >= 0)
            c.setWidth(displayWidth(ds->fields().at(field)) * freeWidth / autoWidth);
    }
}

void Tx11dbGrid::set_TitleHeight(int height)
{
    m_titleHeight = height;
    updateGeometries();
}

void Tx11dbGrid::updateGeometries()
{
    Tx60DBGrid::updateGeometries();
    // The title row keeps its own height whatever the title fonts measure.
    QHeaderView* header = horizontalHeader();
    // A title height of zero or less leaves the base grid's height in force. When the height does
    // change, the table is laid out once more so that the rows start below the resized header.
    if (ShowTitles() && m_titleHeight > 0 && header->height() != m_titleHeight) {
        header->setFixedHeight(m_titleHeight);
        QTableView::updateGeometries();
    }
}

void Tx11dbGrid::resizeEvent(QResizeEvent* event)
{
    Tx60DBGrid::resizeEvent(event);
    // The automatic columns share the inner width, so their shares are worked out again after each
    // resize.
    SetupColumnsWidths();
}

// --- drawing ---------------------------------------------------------------------------

QColor Tx11dbGrid::defaultColumnColor(int index)
{
    return index % 2 == 0 ? QColor(255, 255, 255) : QColor(236, 232, 224);
}

QColor Tx11dbGrid::defaultTitleColor(int index)
{
    return index % 2 == 0 ? QColor(250, 240, 200) : QColor(230, 220, 180);
}

void Tx11dbGrid::set_RowBiColor(bool on)
{
    m_rowBiColor = on;
    // The row colours are chosen while painting, so a repaint is enough to show the change.
    viewport()->update();
}

void Tx11dbGrid::adjustCellParams(int row, const GridColumn& column, CellParams& params) const
{
    // Selected cells keep their highlight; banding and shading are for the others. Shading works
    // on the colour chosen so far: the odd columns' (236, 232, 224) becomes (220, 216, 208).
    if (!params.highlighted) {
        const int index = indexOfColumn(column);
        if (!column.color().isValid())
            params.background = defaultColumnColor(index);
        // Records 1, 3, 5... are shaded.
        if (m_rowBiColor && row % 2 == 0)
            params.background = ShiftColor(params.background, -16);
    }
    // The base adjustment runs last, so it sees the banded colour and can still override it.
    Tx60DBGrid::adjustCellParams(row, column, params);
}

// A text with line feeds, ';' or '|' is written one part per line, over the
// single line the base drew.
void Tx11dbGrid::drawColumnCell(QPainter& painter, const QRect& rect, int row, int column) const
{
    if (!DefaultDrawing() || isCheckBoxColumn(column))
        return;
    const QStringList lines = CellTextLines(cellText(row, column));
    // With a single part, what the base drew is already right and stays.
    if (lines.size() < 2)
        return;
    const GridColumn& col = this->column(column);
    // The fill below wipes the base's drawing, so font and colours are worked out again here.
    // Going through adjustCellParams gives the cell the same banding and shading as its
    // single-line neighbours.
    CellParams params;
    params.font = col.font();
    params.highlighted = selectionModel() && selectionModel()->isSelected(model()->index(row, column));
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    params.background = params.highlighted ? palette().color(group, QPalette::Highlight)
                                           : (col.color().isValid() ? col.color() : palette().color(QPalette::Base));
    params.textColor = palette().color(params.highlighted ? QPalette::HighlightedText : QPalette::Text);
    if (isEnabled())
        adjustCellParams(row, col, params);
    else
        params.textColor = palette().color(QPalette::Disabled, QPalette::Text);
    painter.save();
    // Parts that do not fit the row height are cut off here and cannot run into the next row.
    painter.setClipRect(rect);
    painter.fillRect(rect, params.background);
    painter.setFont(params.font);
    painter.setPen(params.textColor);
    const QFontMetrics fm(params.font);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), col.alignment());
    // Parts are stacked from the top: in a cell starting at 100 with a font height of 16 they
    // begin at 102, 118 and 134. The column's alignment therefore counts only horizontally.
    int y = rect.top() + 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(rect.left() + 3, y, rect.width() - 6, fm.height()),
                         int((align & Qt::AlignHorizontal_Mask) | Qt::AlignTop) | Qt::TextSingleLine, line);
        y += fm.height();
    }
    painter.restore();
}

// --- dropped files ------------------------------------------------------------------

namespace {
QStringList droppedFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    // Web links and other addresses that are not local files are left out. If nothing remains, the
    // drag handlers pass the event on to the base grid.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

void Tx11dbGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (_OnDropFile && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        Tx60DBGrid::dragEnterEvent(event);
}

void Tx11dbGrid::dragMoveEvent(QDragMoveEvent* event)
{
    // Repeats the test of dragEnterEvent, since Qt asks again as the pointer moves and the base
    // could refuse the files.
    if (_OnDropFile && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        Tx60DBGrid::dragMoveEvent(event);
}

void Tx11dbGrid::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (!_OnDropFile || files.isEmpty()) {
        Tx60DBGrid::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The handler gets the number of files and one text with the paths joined by '|', such as 2
    // and "/tmp/a.txt|/tmp/b.txt".
    _OnDropFile(*this, int(files.size()), files.join(QLatin1Char('|')));
}

} // namespace prismara
