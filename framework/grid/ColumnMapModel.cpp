/*
 * Presents chosen columns of another table model in a chosen order, while rows pass through
 * unchanged. The map gives the source column for each column shown here; reads, writes, flags and
 * horizontal headers are translated through it and forwarded, so no cell values are kept. Changes
 * in the source return by signal: changed data is passed on as a range of rows, and changes of
 * structure become a full reset.
 */
#include "framework/grid/ColumnMapModel.h"

namespace prismara {

ColumnMapModel::ColumnMapModel(QObject* parent) : QAbstractTableModel(parent) {}

void ColumnMapModel::setSource(QAbstractItemModel* source)
{
    beginResetModel();
    // The old source's connections are cut first; otherwise a replaced model that lives on would
    // keep resetting this one.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this, &ColumnMapModel::sourceDataChanged);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::rowsMoved, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::columnsInserted, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QAbstractItemModel::columnsRemoved, this, &ColumnMapModel::resetFromSource);
        m_connections << connect(source, &QObject::destroyed, this, &ColumnMapModel::resetFromSource);
    }
    endResetModel();
}

// With {2, 0}, column 0 here shows source column 2 and column 1 shows source column 0. An equal
// map returns early, which spares views a reset and the loss of their selection.
void ColumnMapModel::setMapping(const QVector<int>& sourceColumns)
{
    if (sourceColumns == m_map)
        return;
    beginResetModel();
    m_map = sourceColumns;
    endResetModel();
}

QModelIndex ColumnMapModel::toSource(const QModelIndex& index) const
{
    if (!m_source || !index.isValid())
        return {};
    const int col = sourceColumn(index.column());
    // A negative source column gives an invalid index, which data turns into an empty value and
    // setData into a refusal.
    return col < 0 ? QModelIndex() : m_source->index(index.row(), col);
}

int ColumnMapModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows, as Qt expects of table models.
    return (m_source && !parent.isValid()) ? m_source->rowCount() : 0;
}

int ColumnMapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QVariant ColumnMapModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex src = toSource(index);
    return src.isValid() ? m_source->data(src, role) : QVariant();
}

bool ColumnMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex src = toSource(index);
    return src.isValid() && m_source->setData(src, value, role);
}

Qt::ItemFlags ColumnMapModel::flags(const QModelIndex& index) const
{
    const QModelIndex src = toSource(index);
    // A cell without a source is enabled but can be neither selected nor edited.
    return src.isValid() ? m_source->flags(src) : Qt::ItemIsEnabled;
}

QVariant ColumnMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    // Rows are not mapped, so a row's section goes to the source as it is; only column sections
    // need translating.
    if (orientation == Qt::Vertical)
        return m_source->headerData(section, orientation, role);
    const int col = sourceColumn(section);
    return col < 0 ? QVariant() : m_source->headerData(col, orientation, role);
}

void ColumnMapModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // With an empty map the last column below would be -1, which makes no valid index.
    if (m_map.isEmpty())
        return;
    // Reported across all mapped columns, because neighbouring source columns may lie apart here:
    // a change in rows 3 to 5 of one source column is announced for rows 3 to 5 in full width.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), int(m_map.size()) - 1));
}

// The source has already changed when this runs, so the pair only announces that old indexes are
// void. Views then read everything again and drop their selection.
void ColumnMapModel::resetFromSource()
{
    beginResetModel();
    endResetModel();
}

} // namespace prismara
