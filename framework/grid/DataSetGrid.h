#pragma once
#include "framework/grid/DataGridBase.h"

#include "platform/dataset/ClientDataSet.h"

#include <QPointer>

namespace prismara::dataset {
class DataSetModel;
} // namespace prismara::dataset

namespace prismara {

// A data grid over a client dataset: the grid's current row is the
// dataset's current record (each follows the other), field kinds come from
// the field definitions, a check-box click follows the dataset's edit rules,
// and a title click sorts through the dataset's index. The data-aware grids
// of the framework build on it.
class DataSetGrid : public DataGridBase {
    Q_OBJECT
public:
    explicit DataSetGrid(QWidget* parent = nullptr);
    ~DataSetGrid() override;

    void setDataSet(dataset::ClientDataSet* dataSet);
    dataset::ClientDataSet* dataSet() const { return m_dataSet; }
    // The dataset is open (the data link is active).
    bool linkActive() const;

    // A click in a check-box cell of a record in browse state starts
    // editing (and toggles at once with ImmediateToggle) when on.
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // The value of a field in a row, without moving the current record.
    QVariant fieldValue(int row, const QString& fieldName) const;

    int sourceColumnOf(const QString& fieldName) const override;
    GridFieldInfo fieldInfo(const GridColumn& column) const override;
    void moveToRow(int row) override;
    QVariant cellData(int row, int column, int role) const override;
    // The current record's mark shows an edit or an insert in progress.
    RowIndicator rowIndicator(int row) const override;

signals:
    // The grid moved the dataset to another record.
    void scrolledData();
    // A dataset action of the grid failed; the text says why.
    void actionFailed(const QString& message);

protected:
    void toggleCheckBox(int row, int column) override;
    void checkBoxClicked(int row, int column) override;
    void sortByColumn(int column, TColumnSortOrderMod order) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Reports a failed dataset action; the base emits actionFailed.
    virtual void reportActionError(const QString& message);

private:
    void followDataSet();
    // Dragging the vertical scroll box moves to the matching record.
    void scrollBoxMoved(int position);
    template <typename Action>
    bool guarded(Action action);

    QPointer<dataset::ClientDataSet> m_dataSet;
    dataset::DataSetModel* m_model = nullptr;
    bool m_autoEdit = true;
    bool m_syncing = false;
};

} // namespace prismara
