/*
 * Connects client datasets to named providers on the server. Opening registers the SQL under a
 * provider name and notes that name on the dataset; loading and refreshing then fetch a packet by
 * that name alone. Edits go back as a delta, which is merged locally once the server has taken it.
 * Loading and applying throw on failure, while OpenRemoteDataSet and ApplyRemoteUpdates catch
 * standard exceptions and report them.
 */
#include "client/session/RemoteData.h"

#include "client/session/DataModule.h"
#include "common/wire/WireText.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"

#include <QWidget>

namespace prismara {

namespace {

// Name of the dynamic property that carries the provider name on the dataset object, written by
// OpenRemoteDataSet and read by RemoteProviderOf.
const char* const kProviderProperty = "prismaraProvider";

QString MessageOf(const std::exception& e)
{
    // An RpcError hands over its message as a QString; for other exceptions what() is read as
    // UTF-8.
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

void LoadFromProvider(dataset::ClientDataSet& dataSet, const QString& providerName)
{
    LoadPacketCall(dataSet, QString::fromLatin1(kProviderOpen),
                   {rpc::Value::text(providerName), rpc::Value::bytes({})},
                   QStringLiteral("The server sent no data for provider ") + providerName);
}

} // namespace

void LoadPacketCall(dataset::ClientDataSet& dataSet, const QString& method, const rpc::Values& params,
                    const QString& noDataText)
{
    try {
        dataset::PacketLoader loader(dataSet);
        // The rows are decoded while they come (TCP) instead of from a file
        // after the call.
        const rpc::Values answer = client::DM().Conn.call(
            method, params, {{0, [&loader](const char* data, qsizetype size) { loader.feed(data, size); }}});
        // With a Stream answer the rows have already passed through the handler for result 0
        // during the call. A Bytes answer holds the packet whole and is fed here in one piece.
        // Both ways end in the same finish().
        const rpc::Value packet = answer.value(0);
        if (packet.type() == rpc::ValueType::Bytes) {
            const QByteArray bytes = packet.toBytes();
            loader.feed(bytes.constData(), bytes.size());
        } else if (packet.type() != rpc::ValueType::Stream) {
            throw rpc::RpcError(noDataText);
        }
        loader.finish();
    } catch (...) {
        // A failure can come after part of the rows was loaded; closing keeps callers from working
        // on half a result.
        dataSet.close();
        throw;
    }
}

void OpenRemoteDataSet(dataset::ClientDataSet& dataSet, const QString& providerName, const QString& sql, bool open)
{
    try {
        dataSet.close();
        // The name is stored before the server is asked, so the dataset remembers its provider
        // even when the next step fails or when open is false. RefreshRemoteDataSet can then load
        // it later.
        dataSet.setProperty(kProviderProperty, providerName);
        MethodAdminClient().SetProviderSQLEncr(EncodeNameText(providerName), EncodeSqlText(sql), QString());
        if (open)
            LoadFromProvider(dataSet, providerName);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
}

QString RemoteProviderOf(const dataset::ClientDataSet& dataSet)
{
    return dataSet.property(kProviderProperty).toString();
}

void RefreshRemoteDataSet(dataset::ClientDataSet& dataSet)
{
    LoadFromProvider(dataSet, RemoteProviderOf(dataSet));
}

void ApplyRemoteDelta(dataset::ClientDataSet& dataSet, const QString& providerName)
{
    // A record still being edited is not yet in the change log; posting it first makes it count in
    // changeCount() and travel with the delta.
    if (dataSet.state() == dataset::DataSetState::Edit || dataSet.state() == dataset::DataSetState::Insert)
        dataSet.post();
    if (dataSet.changeCount() > 0) {
        client::DM().Conn.call(QString::fromLatin1(kProviderApply),
                               {rpc::Value::text(providerName),
                                rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(dataSet.delta())))});
        // Runs after the call has returned. If the call throws, this line is skipped and the
        // change log is kept.
        dataSet.mergeChangeLog();
    }
    MethodAdminClient().RefreshProvider(providerName);
}

bool ApplyRemoteUpdates(dataset::ClientDataSet& dataSet, const QString& providerName, bool showErr)
{
    try {
        ApplyRemoteDelta(dataSet, providerName);
        if (auto* form = qobject_cast<QWidget*>(dataSet.parent()))
            form->setVisible(true);
        return true;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Error: ") + MessageOf(e);
        if (showErr)
            ShowError(text);
        WriteLogLine(text);
        // A second failure while cancelling is swallowed, so the caller still gets false and not
        // an exception.
        try {
            dataSet.cancelUpdates();
        } catch (...) {
        }
        return false;
    }
}

int CountRows(const QString& tableName, const QString& criteria)
{
    return MethodAdminClient().DCount(tableName, criteria);
}

bool ExecRemoteSQL(const QString& sql)
{
    // False means the server answered but refused the SQL, and its text is then fetched with a
    // second call. A failed call throws and passes through to the caller.
    const bool ok = MethodAdminClient().Exec(EncodeSqlText(sql));
    if (!ok)
        ShowError(MethodAdminClient().ErrorMessage());
    return ok;
}

} // namespace prismara
