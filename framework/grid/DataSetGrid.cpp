/*
 * Keeps a grid and a ClientDataSet on the same record and passes the grid's moves, edits and
 * sorting to the data set. Rows count from 0 and recNo from 1, so row r is record r + 1. A new
 * current cell sets recNo, and the data set's signals reach followDataSet(), which sets the
 * current cell; m_syncing keeps one from triggering the other. Calls that move, edit or sort the
 * data set run inside guarded(), which turns a standard exception into actionFailed and a false
 * result.
 */
#include "framework/grid/DataSetGrid.h"

#include "framework/grid/ColumnMapModel.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/DataSetModel.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace prismara {

using dataset::ClientDataSet;
using dataset::DataSetState;
using dataset::FieldType;

DataSetGrid::DataSetGrid(QWidget* parent) : DataGridBase(parent)
{
    // sliderMoved comes from dragging the box, so scrolling done by the program does not move the
    // record.
    connect(verticalScrollBar(), &QAbstractSlider::sliderMoved, this, &DataSetGrid::scrollBoxMoved);
}

DataSetGrid::~DataSetGrid() = default;

void DataSetGrid::setDataSet(ClientDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    // The mapping model holds its source in a QPointer, so until setSourceModel() below it sees no
    // source rather than a deleted one.
    delete m_model;
    m_model = nullptr;
    m_dataSet = dataSet;
    if (dataSet) {
        m_model = new dataset::DataSetModel(dataSet, this);
        connect(dataSet, &ClientDataSet::scrolled, this, &DataSetGrid::followDataSet);
        // Queued, so followDataSet() runs from the event loop, after the change that raised the
        // signal has finished.
        connect(dataSet, &ClientDataSet::dataChanged, this, &DataSetGrid::followDataSet, Qt::QueuedConnection);
        connect(dataSet, &ClientDataSet::stateChanged, this, [this] {
            remapColumns();
            followDataSet();
            verticalHeader()->viewport()->update();
        });
    }
    // m_dataSet must be set by now: the remapping calls the overridden sourceColumnOf(), which
    // asks the data set and not the model's headers. Field n is thereby taken to be model column
    // n.
    setSourceModel(m_model);
    followDataSet();
}

bool DataSetGrid::linkActive() const
{
    return m_dataSet && m_dataSet->isActive();
}

int DataSetGrid::sourceColumnOf(const QString& fieldName) const
{
    return m_dataSet && !fieldName.isEmpty() ? m_dataSet->fieldIndex(fieldName) : -1;
}

QVariant DataSetGrid::fieldValue(int row, const QString& fieldName) const
{
    const int index = sourceColumnOf(fieldName);
    return index < 0 || !linkActive() ? QVariant() : m_dataSet->valueAt(row, index);
}

GridFieldInfo DataSetGrid::fieldInfo(const GridColumn& column) const
{
    const int index = sourceColumnOf(column.fieldName());
    if (index < 0)
        return {};
    // A valid index implies a data set, so no null check is needed. The kind comes from the
    // field's definition and is known even without rows, unlike in the base.
    const dataset::FieldDef& f = m_dataSet->fields().at(index);
    GridFieldInfo info;
    switch (f.type) {
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32: info.kind = GridFieldInfo::Integer; break;
    case FieldType::Int64:
    case FieldType::AutoInc:
    case FieldType::Double:
    case FieldType::Money:
    case FieldType::Bcd: info.kind = GridFieldInfo::Numeric; break;
    case FieldType::Boolean: info.kind = GridFieldInfo::Boolean; break;
    case FieldType::Memo: info.kind = GridFieldInfo::Memo; break;
    default: info.kind = GridFieldInfo::Text; break;
    }
    info.canModify = !f.readOnly && !f.calculated;
    return info;
}

QVariant DataSetGrid::cellData(int row, int column, int role) const
{
    // The record being edited shows its edit buffer.
    if (linkActive() && row == m_dataSet->recNo() - 1
        && (m_dataSet->state() == DataSetState::Edit || m_dataSet->state() == DataSetState::Insert)) {
        const int field = sourceColumnOf(this->column(column).fieldName());
        if (field >= 0) {
            const QVariant v = m_dataSet->value(field);
            // A non-null blob other than a memo is displayed as the model shows it; the other
            // values come from the buffer.
            if (role == Qt::DisplayRole && !v.isNull() && m_dataSet->fields().at(field).isBlobLike()
                && m_dataSet->fields().at(field).type != FieldType::Memo)
                return DataGridBase::cellData(row, column, role);
            return v;
        }
    }
    return DataGridBase::cellData(row, column, role);
}

RowIndicator DataSetGrid::rowIndicator(int row) const
{
    const RowIndicator base = DataGridBase::rowIndicator(row);
    if (!linkActive() || row != m_dataSet->recNo() - 1)
        return base;
    if (m_dataSet->state() == DataSetState::Edit)
        return RowIndicator::Editing;
    if (m_dataSet->state() == DataSetState::Insert)
        return RowIndicator::Inserting;
    return base;
}

void DataSetGrid::scrollBoxMoved(int position)
{
    if (!linkActive() || m_dataSet->recordCount() == 0)
        return;
    // The box's travel spans all records: its top is the first record,
    // its bottom the last.
    const int last = m_dataSet->recordCount() - 1;
    const int travel = verticalScrollBar()->maximum() - verticalScrollBar()->minimum();
    const int offset = position - verticalScrollBar()->minimum();
    // With 101 records, a range of 0 to 50 and position 25, the target is 25 * 100 / 50 = row 50.
    // The product is 64-bit because 50000 * 50000 would already overflow an int. A bar without
    // travel gives row 0.
    const int target = travel > 0 ? std::clamp(int(qint64(offset) * last / travel), 0, last) : 0;
    if (target == m_dataSet->recNo() - 1)
        return;
    moveToRow(target);
    // When the data set refuses the move, recNo has not changed and no signal goes out.
    if (m_dataSet && m_dataSet->recNo() - 1 == target)
        emit scrolledData();
}

template <typename Action>
bool DataSetGrid::guarded(Action action)
{
    // The actions start in Qt event handlers, and exceptions must not pass through Qt's event
    // loop. A DataSetError is reported with its own message(), other standard exceptions with
    // what().
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        const auto* dataError = dynamic_cast<const dataset::DataSetError*>(&e);
        reportActionError(dataError ? dataError->message() : QString::fromUtf8(e.what()));
    }
    return false;
}

void DataSetGrid::reportActionError(const QString& message)
{
    emit actionFailed(message);
}

void DataSetGrid::moveToRow(int row)
{
    if (!linkActive() || row < 0 || row >= m_dataSet->recordCount())
        return;
    // The data set moves before the view, so when currentChanged() runs, recNo already matches and
    // no second move is tried.
    if (m_dataSet->recNo() != row + 1) {
        // Leaving a record posts its pending edit; a refusal keeps the row.
        if (!guarded([&] { m_dataSet->setRecNo(row + 1); }))
            return;
    }
    DataGridBase::moveToRow(row);
}

void DataSetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    DataGridBase::currentChanged(current, previous);
    if (m_syncing || !linkActive() || !current.isValid() || current.row() == previous.row())
        return;
    if (m_dataSet->recNo() == current.row() + 1)
        return;
    // While this is set, a followDataSet() call raised by setRecNo() returns at once. It is
    // cleared before the failure branch, which needs followDataSet() to bring the current cell
    // back to the record the data set kept.
    m_syncing = true;
    const bool moved = guarded([&] { m_dataSet->setRecNo(current.row() + 1); });
    m_syncing = false;
    if (moved)
        emit scrolledData();
    else
        followDataSet();
}

void DataSetGrid::followDataSet()
{
    if (m_syncing || !linkActive() || !model())
        return;
    const int row = m_dataSet->recNo() - 1;
    // A recNo of 0 gives row -1, and the view then stays where it is.
    if (row < 0 || row >= model()->rowCount())
        return;
    m_syncing = true;
    const int col = std::max(0, currentIndex().column());
    if (currentIndex().row() != row && col < model()->columnCount())
        setCurrentIndex(model()->index(row, col));
    m_syncing = false;
    viewport()->update();
}

void DataSetGrid::toggleCheckBox(int row, int column)
{
    const GridColumn& c = this->column(column);
    const int field = sourceColumnOf(c.fieldName());
    if (field < 0 || !linkActive())
        return;
    const bool boolean = fieldInfo(c).kind == GridFieldInfo::Boolean;
    guarded([&] {
        // The value is written to the current record, so the clicked row has to become that record
        // first. The check state is read after the move.
        if (m_dataSet->recNo() != row + 1)
            m_dataSet->setRecNo(row + 1);
        const bool checked = cellChecked(row, column);
        m_dataSet->setValue(field, boolean ? QVariant(!checked) : QVariant(checked ? 0 : 1));
    });
    viewport()->update();
}

void DataSetGrid::checkBoxClicked(int row, int column)
{
    if (!linkActive())
        return;
    const DataSetState state = m_dataSet->state();
    if (state == DataSetState::Edit || state == DataSetState::Insert) {
        toggleCheckBox(row, column);
        return;
    }
    if (!m_autoEdit)
        return;
    // Outside edit mode a click opens the record for editing. The value changes at once with
    // ImmediateToggle; otherwise the next click toggles it, as the state is then Edit.
    if (!guarded([&] {
            if (m_dataSet->recNo() != row + 1)
                m_dataSet->setRecNo(row + 1);
            m_dataSet->edit();
        }))
        return;
    if (this->column(column).ImmediateToggle())
        toggleCheckBox(row, column);
}

void DataSetGrid::sortByColumn(int column, TColumnSortOrderMod order)
{
    if (!linkActive())
        return;
    const QString field = this->column(column).fieldName();
    guarded([&] {
        if (order == csoNone || sourceColumnOf(field) < 0) {
            m_dataSet->setIndexFieldNames(QString());
        } else if (order == csoAsc) {
            m_dataSet->setIndexFieldNames(field);
        } else {
            // A descending sort uses a named index, added on first use and found by name later:
            // the field Price gives grid_desc_Price. The search keeps the same name from being
            // added twice.
            const QString name = QStringLiteral("grid_desc_") + field;
            bool exists = false;
            for (const dataset::IndexDef& index : m_dataSet->indexes())
                exists = exists || index.name == name;
            if (!exists)
                m_dataSet->addIndex({name, {field}, true, false, false});
            m_dataSet->setIndexName(name);
        }
    });
}

} // namespace prismara
