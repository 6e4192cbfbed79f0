#pragma once
// The remote-method container: the registry of the two server classes
// (each session gets its own TMethodAdmin and TUserSecurity), the login
// guard, and the server with its TCP and HTTP transports.
#include "platform/rpc/RpcServer.h"
#include "platform/rpc/ServerRegistry.h"
#include "server/app/ServerPorts.h"

#include <memory>

namespace prismara {

// The registry every session of the program serves: TUserSecurity,
// TMethodAdmin (with the dataset built-ins) and the login guard.
std::shared_ptr<rpc::ServerRegistry> BuildServerRegistry();

class TServerContainer {
public:
    TServerContainer();
    ~TServerContainer();
    TServerContainer(const TServerContainer&) = delete;
    TServerContainer& operator=(const TServerContainer&) = delete;

    // Ports, address and TLS files; HTTP port 0 means no HTTP transport.
    void SetEndpoint(const ServerEndpoint& endpoint);
    const ServerEndpoint& Endpoint() const { return endpoint_; }

    // Binds the transports' ports; raises rpc::RpcError (port in use,
    // unreadable certificate). Peers wait until AcceptCalls().
    void Start();
    // Takes calls: once the database is open and its first administrator exists.
    void AcceptCalls();
    // Ends every session and closes the transports.
    void Stop();
    bool Running() const;
    // Calls the last Stop() left running because they outlasted its bound.
    int CallsLeftRunning() const { return leftRunning_; }
    rpc::RpcServer* Server() const { return server_.get(); }
    const std::shared_ptr<rpc::ServerRegistry>& Registry() const { return registry_; }

private:
    std::shared_ptr<rpc::ServerRegistry> registry_;
    ServerEndpoint endpoint_;
    std::unique_ptr<rpc::RpcServer> server_;
    int leftRunning_ = 0;
};

// "Could not bind socket. Address and port are already in use", in the
// interface language: the information box, or the log and standard error
// where no box may open.
void ShowServerStartError();
QString ServerStartErrorText();

} // namespace prismara
