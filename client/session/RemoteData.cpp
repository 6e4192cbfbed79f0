#include "client/session/RemoteData.h"

#include "client/session/DataModule.h"
#include "common/wire/WireText.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"

#include <QFile>
#include <QWidget>

namespace prismara {

namespace {

const char* const kProviderProperty = "prismaraProvider";

QString MessageOf(const std::exception& e)
{
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

// The packet comes as a stream in a temporary file (older servers send Bytes).
// The file is removed as soon as the rows are read.
void LoadPacket(dataset::ClientDataSet& dataSet, const rpc::Value& packet, const QString& providerName)
{
    if (packet.type() == rpc::ValueType::Bytes)
        return dataset::decodeDataSet(dataSet, packet.toBytes());
    const rpc::StreamPtr stream = packet.toStream();
    if (!stream)
        throw rpc::RpcError(QStringLiteral("The server sent no data for provider ") + providerName);
    struct RemoveFile {
        QIODevice& device;
        ~RemoveFile()
        {
            device.close();
            if (auto* file = qobject_cast<QFile*>(&device))
                file->remove();
        }
    } removeFile{*stream};
    dataset::decodeDataSet(dataSet, stream.get());
}

void LoadFromProvider(dataset::ClientDataSet& dataSet, const QString& providerName)
{
    const rpc::Values answer = client::DM().Conn.call(QString::fromLatin1(kProviderOpen),
                                              {rpc::Value::text(providerName), rpc::Value::bytes({})});
    if (answer.isEmpty())
        throw rpc::RpcError(QStringLiteral("The server sent no data for provider ") + providerName);
    LoadPacket(dataSet, answer.last(), providerName);
}

} // namespace

void OpenRemoteDataSet(dataset::ClientDataSet& dataSet, const QString& providerName, const QString& sql, bool open)
{
    try {
        dataSet.close();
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
    if (dataSet.state() == dataset::DataSetState::Edit || dataSet.state() == dataset::DataSetState::Insert)
        dataSet.post();
    if (dataSet.changeCount() > 0) {
        client::DM().Conn.call(QString::fromLatin1(kProviderApply),
                               {rpc::Value::text(providerName),
                                rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(dataSet.delta())))});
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
    const bool ok = MethodAdminClient().Exec(EncodeSqlText(sql));
    if (!ok)
        ShowError(MethodAdminClient().ErrorMessage());
    return ok;
}

} // namespace prismara
