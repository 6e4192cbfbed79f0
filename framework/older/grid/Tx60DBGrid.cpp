/*
 * Shows a client dataset in a grid with its own column list, and writes cell text straight into
 * the dataset. Opening or closing the dataset arrives in linkStateChanged, which rebuilds default
 * columns and applies the reading direction. An open editor is settled through commitEditor before
 * the cursor leaves its record, or afterwards in currentChanged when the dataset moved first. Keys
 * pass OnKeyDown before the grid acts on them. Throughout, a cell's column is an index into
 * m_columns and its row is the record number minus one.
 */
#include "framework/older/grid/Tx60DBGrid.h"

#include "framework/controls/FontMap.h"
#include "framework/controls/InputErrors.h"
#include "framework/controls/ShortCuts.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/DataSetError.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>

#include <exception>

namespace prismara {

using dataset::DataSetState;

Tx60DBGrid::Tx60DBGrid(QWidget* parent) : DataSetGrid(parent), m_columns(*this)
{
    setSortOnTitleClick(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, WinColor(0x00E0E8EC));
    setPalette(pal);
    setFont(MappedFont("Tahoma", 8));
    setTitleFont(MappedFont("MS Sans Serif", 8));
    m_titleFontColor = WinColor(0x00800080);
    setOptions(kDefaultOptions);
}

Tx60DBGrid::~Tx60DBGrid() = default;

QString Tx60DBGrid::About() const
{
    return QStringLiteral("Tx60DBGrid v7.XE.2013-10-21");
}

void Tx60DBGrid::setDataSet(dataset::ClientDataSet* dataSet)
{
    // Setting the same dataset again must not rebuild the columns.
    if (dataSet == this->dataSet())
        return;
    if (this->dataSet())
        disconnect(this->dataSet(), nullptr, this, nullptr);
    DataSetGrid::setDataSet(dataSet);
    if (dataSet)
        connect(dataSet, &dataset::ClientDataSet::stateChanged, this, &Tx60DBGrid::linkStateChanged);
    // Forgets the former dataset's state, so that a dataset already open counts as newly opened
    // and gets its columns.
    m_wasActive = false;
    linkStateChanged();
}

// When the dataset opens, the default columns are built from its fields and
// every column takes its side once the fields exist.
void Tx60DBGrid::linkStateChanged()
{
    const bool active = linkActive();
    // State changes between browsing and editing end here; the columns depend just on open or
    // closed.
    if (active == m_wasActive)
        return;
    m_wasActive = active;
    if (active) {
        // The columns must exist before setBiDiMode, which goes on to apply the direction to them.
        m_columns.rebuildDefault();
        setBiDiMode(m_biDiMode);
    } else if (!m_columns.customised()) {
        m_columns.rebuildDefault();
    }
}

void Tx60DBGrid::setBiDiMode(TBiDiMode mode)
{
    m_biDiMode = mode;
    const Qt::LayoutDirection dir = mode == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // Tells changeEvent that this direction change comes from here. Without the flag it would take
    // the change for an inherited one.
    m_settingMode = true;
    setLayoutDirection(dir);
    m_settingMode = false;
    if (!isLoading())
        m_columns.ApplyBiDiMode();
}

bool Tx60DBGrid::ParentBiDiMode() const
{
    // Qt sets this attribute when a widget is given a direction of its own, so its absence means
    // that the direction comes from the parent.
    return !testAttribute(Qt::WA_SetLayoutDirection);
}

void Tx60DBGrid::setParentBiDiMode(bool on)
{
    if (on)
        unsetLayoutDirection();
    else
        setLayoutDirection(layoutDirection());
}

void Tx60DBGrid::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LayoutDirectionChange) {
        DataSetGrid::changeEvent(event);
        return;
    }
    // The columns' own pairs decide what a direction shows; the base's
    // title swap is not wanted here.
    QTableView::changeEvent(event);
    if (m_settingMode)
        return;
    // A direction inherited from the parent arrives here.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Acts when the inherited direction differs from the stored mode, so the columns are not
    // applied again for nothing.
    if (rtl != (m_biDiMode == bdRightToLeft)) {
        m_biDiMode = rtl ? bdRightToLeft : bdLeftToRight;
        if (!isLoading())
            m_columns.ApplyBiDiMode();
    }
}

void Tx60DBGrid::setOptions(Tx60DBGridOptions options)
{
    m_options = options;
    setShowTitles(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    // The table view has one switch for its grid lines, so either line option shows both kinds.
    setShowGrid(options & (dgColLines | dgRowLines));
    setTabKeyNavigation(options & dgTabs);
    setSelectionBehavior(options & dgRowSelect ? SelectRows : SelectItems);
    setSelectionMode(options & dgMultiSelect ? ExtendedSelection : SingleSelection);
    horizontalHeader()->setSectionResizeMode(options & dgColumnResize ? QHeaderView::Interactive
                                                                       : QHeaderView::Fixed);
    // The edit triggers depend on dgEditing, dgRowSelect and dgAlwaysShowEditor, so they are
    // worked out again with the new options.
    setReadOnly(m_readOnly);
}

void Tx60DBGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    if (!editingAllowed())
        setEditTriggers(NoEditTriggers);
    else if (m_options & dgAlwaysShowEditor)
        setEditTriggers(AllEditTriggers);
    else
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
}

bool Tx60DBGrid::editingAllowed() const
{
    // Row selection overrides dgEditing: with both set, no cell can be edited. Appending from the
    // last cell and deleting by key ask this rule too.
    return !m_readOnly && (m_options & dgEditing) && !(m_options & dgRowSelect);
}

// --- typed text ----------------------------------------------------------------

// Writes an editor's text straight into the record of its row, so that a
// refusal can be reported and the text is never written to another record.
bool Tx60DBGrid::commitEditor(QWidget* editor, const QModelIndex& index)
{
    dataset::ClientDataSet* ds = dataSet();
    // The shown column is turned into a dataset field by name, since columns need not follow the
    // field order. With -1 there is nothing to write and the editor just closes.
    const int field = index.isValid() && index.column() < m_columns.Count()
        ? sourceColumnOf(m_columns.Items(index.column()).FieldName())
        : -1;
    if (ds && ds->isActive() && field >= 0) {
        QVariant value = editor->metaObject()->userProperty().read(editor);
        // Empty text in a number or date field means no value, so null is written; a text field
        // keeps the empty string.
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty() && !ds->fields().at(field).isText())
            value = QVariant();
        try {
            // Row 4 is record 5. The dataset must stand on the editor's own record before edit and
            // setValue, or the text would land in another one.
            if (ds->recNo() != index.row() + 1)
                ds->setRecNo(index.row() + 1);
            // A record already being edited or inserted stays in that state, so its other unsaved
            // values are posted together with this one.
            if (ds->state() == DataSetState::Browse)
                ds->edit();
            ds->setValue(field, value);
            ds->post();
        } catch (const std::exception& e) {
            const auto* dataError = dynamic_cast<const dataset::DataSetError*>(&e);
            reportActionError(dataError ? dataError->message() : QString::fromUtf8(e.what()));
            // The editor stays open with its text; the caller decides whether the user goes on
            // editing or the edit is dropped.
            return false;
        }
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool Tx60DBGrid::postEditorText()
{
    // No open editor counts as success, so callers may move on.
    if (state() != EditingState)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    return !editor || commitEditor(editor, currentIndex());
}

void Tx60DBGrid::moveToRow(int row)
{
    if (!postEditorText())
        return; // the refused text stays in its editor
    DataSetGrid::moveToRow(row);
}

void Tx60DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // An editor still open on the previous cell holds text for its own
    // record. When the dataset moved by itself (a navigator, code), writing
    // that text takes the dataset back to the edited record, so it is put
    // back where it was going afterwards.
    QWidget* editor = previous.isValid() ? indexWidget(previous) : nullptr;
    if (editor) {
        dataset::ClientDataSet* ds = dataSet();
        // Read before commitEditor can move the dataset; 0 means that there is no place to return
        // to.
        const int target = ds && ds->isActive() ? ds->recNo() : 0;
        if (!commitEditor(editor, previous)) {
            // The move has happened; the refused edit is taken back.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
                ds->cancel();
        }
        // If the editor belongs to record 3 and a navigator went to record 5, the commit moves the
        // dataset back to 3 and this puts it on 5 again.
        if (ds && ds->isActive() && target > 0 && ds->recNo() != target) {
            try {
                ds->setRecNo(target);
            } catch (const std::exception& e) {
                reportActionError(QString::fromUtf8(e.what()));
            }
        }
    }
    DataSetGrid::currentChanged(current, previous);
    // Writing the text changed the dataset's state, which the base follows
    // by moving the cursor back for a moment; the cursor ends on the record.
    dataset::ClientDataSet* ds = dataSet();
    // Setting the index enters this method again; the row test ends that once cursor and record
    // agree. An invalid current index has column -1, which becomes column 0.
    if (editor && ds && ds->isActive() && model() && currentRow() != ds->recNo() - 1 && ds->recNo() > 0)
        setCurrentIndex(model()->index(ds->recNo() - 1, std::max(0, current.column())));
}

void Tx60DBGrid::reportActionError(const QString& message)
{
    DataSetGrid::reportActionError(message);
    ReportControlError(message, this);
}

// --- keys ------------------------------------------------------------------------

void Tx60DBGrid::nextCell()
{
    const QModelIndex at = currentIndex();
    const int columns = m_columns.Count();
    if (!at.isValid() || columns == 0 || !model())
        return;
    // With three columns, column 2 of row 0 leads to column 0 of row 1. From the last cell of the
    // last row a new record is appended, if editing is allowed.
    if (at.column() + 1 < columns) {
        setCurrentIndex(model()->index(at.row(), at.column() + 1));
        return;
    }
    if (at.row() + 1 < model()->rowCount()) {
        setCurrentIndex(model()->index(at.row() + 1, 0));
        return;
    }
    dataset::ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || !editingAllowed())
        return;
    try {
        ds->append();
    } catch (const std::exception& e) {
        reportActionError(QString::fromUtf8(e.what()));
    }
}

void Tx60DBGrid::confirmDelete()
{
    dataset::ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || !editingAllowed())
        return;
    const bool several = selectionModel() && selectionModel()->selectedRows().size() > 1;
    if ((m_options & dgConfirmDelete)
        && !SelectYes(several ? QStringLiteral("Delete all selected records?") : QStringLiteral("Delete record?"), false))
        return;
    try {
        ds->deleteRecord();
    } catch (const std::exception& e) {
        reportActionError(QString::fromUtf8(e.what()));
    }
}

void Tx60DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Other modifiers are masked out, as Qt marks the keypad's Enter with one of its own and it
    // would not count as plain.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool plain = mods == Qt::NoModifier;
    int key = VirtualKeyOfQtKey(event->key());
    if (key == 0) { // Shift, Ctrl and the like on their own
        DataSetGrid::keyPressEvent(event);
        return;
    }
    bool move = false;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && !(m_options & dgRowSelect)) {
        // Enter is used up here: key 0 makes the code below accept the event, so the base class
        // does not see it.
        key = 0;
        const QModelIndex at = currentIndex();
        if (at.isValid() && at.column() + 1 < m_columns.Count()) {
            setCurrentIndex(model()->index(at.row(), at.column() + 1));
        } else {
            // In the last column Enter turns into a Tab press sent through this same method.
            // OnKeyDown therefore sees the Tab first, and nextCell goes on to the next row when
            // dgTabs is set.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            keyPressEvent(&tab);
        }
    } else if (event->key() == Qt::Key_Tab && plain && (m_options & dgTabs)) {
        move = true;
    }
    if (OnKeyDown)
        OnKeyDown(*this, key, mods);
    // Tested after OnKeyDown, so the handler is still called for an Enter that has already moved
    // the cursor.
    if (key == 0) {
        event->accept();
        return;
    }
    if (move) {
        nextCell();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        confirmDelete();
        event->accept();
        return;
    }
    DataSetGrid::keyPressEvent(event);
}

// --- painting ----------------------------------------------------------------------

void Tx60DBGrid::adjustCellParams(int, const GridColumn& column, CellParams& params) const
{
    // Highlighted cells keep the selection colours, and a disabled or closed grid is painted
    // without asking the handler.
    if (!_OnCellColor || params.highlighted || !isEnabled() || !linkActive())
        return;
    int index = -1;
    // The painter passes the base column, so its place in m_columns is found by comparing
    // addresses, not names, which two columns could share.
    for (int i = 0; i < m_columns.Count() && index < 0; ++i)
        if (&m_columns.Items(i).base() == &column)
            index = i;
    try {
        _OnCellColor(const_cast<Tx60DBGrid&>(*this), index, params.textColor, params.background);
    } catch (const std::exception&) {
        // A colour event must not break the paint; the cell keeps its colours.
    }
}

} // namespace prismara
