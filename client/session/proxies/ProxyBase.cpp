#include "client/session/proxies/ProxyBase.h"
#include "framework/core/Language.h"
#include "platform/rpc/RpcError.h"

namespace prismara {

TDSAdminClient::TDSAdminClient(rpc::Connection* connection, QString className)
    : connection_(connection), className_(std::move(className))
{
    if (!connection_)
        throw rpc::RpcError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

TDSAdminClient::~TDSAdminClient() = default;

const rpc::Values& TDSAdminClient::run(const char* method, const rpc::Values& inputs)
{
    const QString name = QString::fromLatin1(method);
    std::unique_ptr<rpc::Command>& slot = commands_[name];
    if (!slot) {
        slot = std::make_unique<rpc::Command>(*connection_);
        slot->prepare(className_ + u'.' + name);
    }
    for (int i = 0; i < inputs.size(); ++i)
        slot->setParam(i, inputs[i]);
    // Uploads and callbacks belong to this call only: release them after it.
    struct Release {
        rpc::Command& command;
        const rpc::Values& inputs;
        ~Release()
        {
            for (int i = 0; i < inputs.size(); ++i)
                if (inputs[i].type() == rpc::ValueType::Stream || inputs[i].type() == rpc::ValueType::Callback)
                    command.setParam(i, rpc::Value());
        }
    } release{*slot, inputs};
    try {
        slot->execute();
    } catch (const rpc::TransportError& e) {
        // The server ends after a restore and its service starts it again:
        // the operator learns why the call failed and what to do.
        throw rpc::TransportError(
            LangText(QStringLiteral("انقطع الاتصال بالخادم؛ قد يكون الخادم يعيد التشغيل. أعد الدخول بعد قليل."),
                     QStringLiteral("The connection to the server was lost; the server may be restarting. "
                                    "Log in again in a moment."))
            + u'\n' + e.message());
    }
    return slot->results();
}

} // namespace prismara
