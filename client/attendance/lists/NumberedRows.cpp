/*
 * Changes are made in the local dataset first and then sent to the server as a delta; when the
 * sending fails, the dataset is rolled back before a retry or a rethrow.
 */
#include "client/attendance/lists/NumberedRows.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "platform/dataset/ClientDataSet.h"

#include <stdexcept>

namespace prismara {

namespace {
// How often an add asks for a new key after another client took the last.
constexpr int kAddAttempts = 5;

void UndoPending(dataset::ClientDataSet& dataSet)
{
    // An edit not yet posted is dropped first, then the posted changes that the server has not
    // accepted.
    if (dataSet.state() != dataset::DataSetState::Browse)
        dataSet.cancel();
    dataSet.cancelUpdates();
}
} // namespace

int AddNumberedRow(dataset::ClientDataSet& dataSet, const QString& provider, const QString& table,
                   const QString& keyField, const QString& scope, const std::function<void()>& fill)
{
    for (int attempt = 1;; ++attempt) {
        const int key = MethodAdminClient().Get_Next_ID(table, keyField, scope);
        if (key <= 0)
            throw std::runtime_error(MethodAdminClient().ErrorMessage().toStdString());
        dataSet.append();
        dataSet.setValue(keyField, key);
        fill();
        try {
            ApplyRemoteDelta(dataSet, provider);
            RefreshRemoteDataSet(dataSet);
            dataSet.locate(keyField, {key});
            return key;
        } catch (...) {
            UndoPending(dataSet);
            // The filter finds rows already holding this key: scope "List_Id=3", key field Item_Id
            // and key 7 give "List_Id=3 and Item_Id=7".
            QString taken = keyField + u'=' + QString::number(key);
            if (!scope.isEmpty())
                taken = scope + QStringLiteral(" and ") + taken;
            // With no such row the apply failed for another reason, so a new key would not help
            // and the original error goes on. The fifth failure is raised too. Otherwise the loop
            // starts over and calls fill again, so fill must bear being repeated.
            if (CountRows(table, taken) == 0 || attempt == kAddAttempts)
                throw;
        }
    }
}

void UpdateCurrentRow(dataset::ClientDataSet& dataSet, const QString& provider, const std::function<void()>& change)
{
    dataSet.edit();
    change();
    try {
        ApplyRemoteDelta(dataSet, provider);
    } catch (...) {
        UndoPending(dataSet);
        throw;
    }
}

} // namespace prismara
