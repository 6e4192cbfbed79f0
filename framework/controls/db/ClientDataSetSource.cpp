/*
 * Adapts a client dataset to the interface the data-aware controls use. Questions about state,
 * fields and values get a neutral answer when there is no dataset, while commands go through ds(),
 * which throws instead. The dataset's signals are passed on as the two notices controls listen to.
 * Refreshing and applying are left to functions set from outside.
 */
#include "framework/controls/db/ClientDataSetSource.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

namespace prismara {

using dataset::ClientDataSet;
using dataset::DataSetState;
using dataset::FieldType;

// The dataset is not owned: the QPointer turns null when it is deleted, and the source then
// reports Inactive. A null dataset is accepted from the start.
ClientDataSetSource::ClientDataSetSource(ClientDataSet* dataSet, QObject* parent)
    : Tx11DataSource(parent), dataSet_(dataSet)
{
    if (!dataSet)
        return;
    connect(dataSet, &ClientDataSet::stateChanged, this, [this] { emit stateChanged(); });
    connect(dataSet, &ClientDataSet::dataChanged, this, [this] { emit dataChanged(); });
    // A changed field and a move to another record both reach the controls as dataChanged, so they
    // reread their values in either case.
    connect(dataSet, &ClientDataSet::recordChanged, this, [this] { emit dataChanged(); });
    connect(dataSet, &ClientDataSet::scrolled, this, [this] { emit dataChanged(); });
}

ClientDataSet& ClientDataSetSource::ds() const
{
    if (!dataSet_)
        throw dataset::DataSetError(QStringLiteral("The data source has no dataset."));
    return *dataSet_;
}

TxDataState ClientDataSetSource::state() const
{
    if (!dataSet_)
        return TxDataState::Inactive;
    switch (dataSet_->state()) {
    case DataSetState::Inactive: return TxDataState::Inactive;
    case DataSetState::Browse: return TxDataState::Browse;
    case DataSetState::Edit: return TxDataState::Edit;
    case DataSetState::Insert: return TxDataState::Insert;
    }
    return TxDataState::Inactive;
}

// The active check comes before the dataset is asked, so a closed one counts as empty, with 0
// records.
bool ClientDataSetSource::isEmpty() const { return !dataSet_ || !dataSet_->isActive() || dataSet_->isEmpty(); }
int ClientDataSetSource::recordCount() const { return dataSet_ && dataSet_->isActive() ? dataSet_->recordCount() : 0; }
// Does not ask whether the dataset is active, unlike value().
bool ClientDataSetSource::hasField(const QString& name) const { return dataSet_ && dataSet_->fieldIndex(name) >= 0; }

bool ClientDataSetSource::isLargeInteger(const QString& name) const
{
    // hasField also covers a missing dataset, so the pointer is not followed when null.
    return hasField(name) && dataSet_->fieldDef(name).type == FieldType::Int64;
}

TxFieldKind ClientDataSetSource::fieldKind(const QString& name) const
{
    if (!hasField(name))
        return TxFieldKind::Other;
    // Money and Bcd count as Float and AutoInc as Integer; types not listed become Other.
    switch (dataSet_->fieldDef(name).type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        return TxFieldKind::Text;
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::AutoInc:
        return TxFieldKind::Integer;
    case FieldType::Double:
    case FieldType::Money:
    case FieldType::Bcd:
        return TxFieldKind::Float;
    case FieldType::Boolean:
        return TxFieldKind::Boolean;
    default:
        return TxFieldKind::Other;
    }
}

QVariant ClientDataSetSource::value(const QString& name) const
{
    // The invalid QVariant returned here becomes empty text in displayText.
    if (!dataSet_ || !dataSet_->isActive() || !hasField(name))
        return {};
    return dataSet_->value(name);
}

// No state is checked here or in the commands below; what the dataset throws goes on to the
// caller.
void ClientDataSetSource::setValue(const QString& name, const QVariant& value) { ds().setValue(name, value); }
void ClientDataSetSource::first() { ds().first(); }
void ClientDataSetSource::prior() { ds().prior(); }
void ClientDataSetSource::next() { ds().next(); }
void ClientDataSetSource::last() { ds().last(); }
void ClientDataSetSource::append() { ds().append(); }
void ClientDataSetSource::edit() { ds().edit(); }
void ClientDataSetSource::post() { ds().post(); }
void ClientDataSetSource::cancel() { ds().cancel(); }
void ClientDataSetSource::deleteRecord() { ds().deleteRecord(); }

void ClientDataSetSource::refresh()
{
    // Without a refresh function this does nothing, even when there is no dataset; with one, a
    // missing dataset throws.
    if (refresh_)
        refresh_(ds());
}

bool ClientDataSetSource::locate(const QString& field, const QVariant& value)
{
    return ds().locate(field, {value});
}

void ClientDataSetSource::applyUpdates()
{
    // Fetched first, so a missing dataset throws even when no apply function is set.
    ClientDataSet& set = ds();
    // An open record is posted first so that its edits are part of what is applied. If post
    // throws, apply_ does not run.
    if (set.state() == DataSetState::Edit || set.state() == DataSetState::Insert)
        set.post();
    if (apply_)
        apply_(set);
}

} // namespace prismara
