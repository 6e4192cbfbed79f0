#pragma once
#include "platform/rpc/Value.h"

#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Names of the provider calls of the session's dataset providers.
inline constexpr const char kProviderOpen[] = "Provider.Open";
inline constexpr const char kProviderApply[] = "Provider.Apply";

// Binds the dataset to the named provider of this session with the SQL and,
// when asked, opens it. Reports its own errors ("Error: " + message) and
// raises nothing; the dataset stays as the failed step left it.
void OpenRemoteDataSet(dataset::ClientDataSet& dataSet, const QString& providerName, const QString& sql, bool open);

// The provider a dataset was bound to by OpenRemoteDataSet (empty if none).
QString RemoteProviderOf(const dataset::ClientDataSet& dataSet);

// Runs a call whose one result is a dataset packet and loads the packet into
// the dataset while it arrives (a Stream, or Bytes from older servers). On
// any failure the dataset is left closed and the error thrown; an answer
// without a packet throws `noDataText`.
void LoadPacketCall(dataset::ClientDataSet& dataSet, const QString& method, const rpc::Values& params,
                    const QString& noDataText);

// Reloads the dataset's rows from its provider. Throws on failure.
void RefreshRemoteDataSet(dataset::ClientDataSet& dataSet);

// Sends the pending changes of the dataset to its provider in one
// transaction, then refreshes the provider. Throws with the server's text
// when the server refuses any row; the changes then stay pending.
void ApplyRemoteDelta(dataset::ClientDataSet& dataSet, const QString& providerName);

// ApplyRemoteDelta that reports instead of throwing: on failure the error is
// shown (when showErr), always logged, the pending changes are cancelled and
// the result is false.
bool ApplyRemoteUpdates(dataset::ClientDataSet& dataSet, const QString& providerName, bool showErr);

// Rows of the table that meet the criteria (both texts as they are).
int CountRows(const QString& tableName, const QString& criteria);

// Runs SQL text on the server; shows the server's error text on failure.
bool ExecRemoteSQL(const QString& sql);

} // namespace prismara
