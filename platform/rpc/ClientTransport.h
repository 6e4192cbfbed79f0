#pragma once

#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/Value.h"

#include <memory>

namespace prismara::rpc {

// One way to reach the server. `call` blocks the calling thread; callbacks
// among the parameters are run on that thread. A transport that receives
// streams while they come hands those with a sink to it (and leaves them
// empty); any other leaves them in temporary files for Connection to feed.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    virtual Values call(const QString& method, const Values& params, const StreamSinks& sinks = {}) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual QString sessionId() const { return {}; }
};

std::unique_ptr<ClientTransport> openTcpTransport(const ConnectionParams& params);
std::unique_ptr<ClientTransport> openHttpTransport(const ConnectionParams& params);

} // namespace prismara::rpc
