#include "platform/rpc/ClientTransport.h"

#include "platform/rpc/RpcError.h"

namespace prismara::rpc {

std::unique_ptr<ClientTransport> openHttpTransport(const ConnectionParams&)
{
    throw RpcError(QStringLiteral("HTTP transport not built yet"));
}

} // namespace prismara::rpc
