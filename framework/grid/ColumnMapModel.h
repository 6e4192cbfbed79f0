#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

namespace prismara {

// Shows chosen columns of a source model in the grid's own column order; a
// grid column whose field is missing maps to -1 and shows nothing. Rows are
// the source's rows one for one. Structural changes of the source reset it.
class ColumnMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ColumnMapModel(QObject* parent = nullptr);

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }
    void setMapping(const QVector<int>& sourceColumns);
    int sourceColumn(int column) const { return m_map.value(column, -1); }
    QModelIndex toSource(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void resetFromSource();

    QPointer<QAbstractItemModel> m_source;
    QVector<int> m_map;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace prismara
