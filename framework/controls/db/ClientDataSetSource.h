#pragma once
#include "framework/controls/db/Tx11DataSource.h"

#include <QPointer>
#include <functional>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Binds the data-aware controls to a client dataset: state, fields,
// navigation, editing and locate go straight to the dataset; applyUpdates
// runs the function the client session supplies (it sends the delta to the
// dataset's provider and throws with the server's text on a refusal).
//
// Not a Q_OBJECT of its own, so the framework library needs no link to the
// dataset library unless a program uses this adapter.
class ClientDataSetSource : public Tx11DataSource {
public:
    using ApplyFunction = std::function<void(dataset::ClientDataSet&)>;

    explicit ClientDataSetSource(dataset::ClientDataSet* dataSet, QObject* parent = nullptr);

    dataset::ClientDataSet* DataSet() const { return dataSet_; }
    void setApplyFunction(ApplyFunction apply) { apply_ = std::move(apply); }
    void setRefreshFunction(ApplyFunction refresh) { refresh_ = std::move(refresh); }

    TxDataState state() const override;
    bool isEmpty() const override;
    int recordCount() const override;
    bool hasField(const QString& name) const override;
    TxFieldKind fieldKind(const QString& name) const override;
    bool isLargeInteger(const QString& name) const override;
    QVariant value(const QString& name) const override;
    void setValue(const QString& name, const QVariant& value) override;
    void first() override;
    void prior() override;
    void next() override;
    void last() override;
    void append() override;
    void edit() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    void refresh() override;
    bool locate(const QString& field, const QVariant& value) override;
    bool isClientDataSet() const override { return true; }
    void applyUpdates() override;

private:
    dataset::ClientDataSet& ds() const;

    QPointer<dataset::ClientDataSet> dataSet_;
    ApplyFunction apply_;
    ApplyFunction refresh_;
};

} // namespace prismara
