/*
 * Puts a ClientDataSet behind Qt's table model interface. Signals from the dataset become a model
 * reset or a one-row change, display reads turn the stored value into something presentable, and
 * each cell edit runs a complete edit and post on the dataset. The dataset is held by a guarded
 * pointer, so the methods that read or edit check it first and a dataset that is gone shows as an
 * empty table.
 */
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/TemporalDisplay.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace prismara::dataset {

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), ds_(dataSet)
{
    connect(ds_, &ClientDataSet::dataChanged, this, &DataSetModel::reset);
    connect(ds_, &ClientDataSet::recordChanged, this, &DataSetModel::rowChanged);
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

void DataSetModel::rowChanged(int row)
{
    // A row outside the visible range, -1 included, is dropped, so no change is announced for an
    // invalid index.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !ds_ || !ds_->isActive() ? 0 : ds_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !ds_ ? 0 : ds_->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = ds_->valueAt(index.row(), index.column());
    // Editors get the stored value itself; a null stays null and skips the formatting below.
    if (role == Qt::EditRole || v.isNull())
        return v;
    const FieldDef& f = ds_->fields().at(index.column());
    switch (f.type) {
    case FieldType::Blob:
    case FieldType::Graphic:
        return QStringLiteral("(%1)").arg(f.type == FieldType::Graphic ? QStringLiteral("Graphic") : QStringLiteral("Blob"));
    case FieldType::Date:
        return DisplayDate(v.toDate());
    case FieldType::Time:
        return DisplayTime(v.toTime());
    case FieldType::DateTime:
        return DisplayDateTime(v.toDateTime());
    default:
        return v;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !ds_)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ds_->fieldCount() ? ds_->fields().at(section).name : QVariant();
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (ds_ && index.isValid()) {
        const FieldDef& def = ds_->fields().at(index.column());
        if (!def.readOnly && !def.calculated && !def.isBlobLike())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!ds_ || !index.isValid() || role != Qt::EditRole)
        return false;
    lastError_.clear();
    try {
        // Record numbers start at 1 and model rows at 0, so row 0 is record 1.
        ds_->setRecNo(index.row() + 1);
        ds_->edit();
        // Clearing a number or date cell means null, as an empty string converts to neither; a
        // text field keeps the empty string.
        ds_->setValue(index.column(), value.toString().isEmpty() && value.typeId() == QMetaType::QString
                                          && !ds_->fields().at(index.column()).isText()
                                      ? QVariant() : value);
        ds_->post();
        return true;
    } catch (const DataSetError& e) {
        // Only a DataSetError counts as a refused edit; other exceptions pass to the caller.
        lastError_ = e.message();
        ds_->cancel();
        return false;
    }
}

} // namespace prismara::dataset
