#pragma once
#include <QAbstractTableModel>
#include <QPointer>

namespace prismara::dataset {

class ClientDataSet;

// Shows a dataset's visible rows (in index order, filtered) in item views.
// Edits go through the dataset: move to the row, Edit, set the value, Post;
// a refused value leaves the row unchanged and lastError() says why.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return ds_; }
    QString lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reset();
    void rowChanged(int row);

    QPointer<ClientDataSet> ds_;
    QString lastError_;
};

} // namespace prismara::dataset
