#pragma once
// A stand-in for a server of another version: the real server always answers
// its own version, so the mismatch needs a peer of its own. It speaks the
// real protocol on loopback and answers the calls before a login.
#include "platform/rpc/RpcServer.h"

#include <QString>
#include <atomic>
#include <memory>

namespace prismara::testing {

class OtherVersionServer {
public:
    explicit OtherVersionServer(const QString& version);
    ~OtherVersionServer();

    int loginAttempts() const { return *attempts_; }
    // Points the client INI section Connection at this server.
    void writeClientIni() const;

private:
    std::unique_ptr<rpc::RpcServer> server_;
    std::shared_ptr<std::atomic<int>> attempts_;
};

} // namespace prismara::testing
