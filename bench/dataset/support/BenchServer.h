#pragma once
// The real server on loopback for a benchmark: the program's data module on
// a database of the engine (made with the creation script, as a new database
// is), TMethodAdmin registered, TCP and HTTP on free ports. Clients log in
// through "Bench.SetUser", a call only benchmarks register, which stores the
// user's row with every right and makes the session his.
#include "bench/dataset/support/BenchEngine.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcServer.h"

#include <QTemporaryDir>
#include <memory>

namespace prismara::bench {

class BenchServer {
public:
    // Throws std::runtime_error when the database cannot be prepared.
    explicit BenchServer(const BenchDatabase& database);
    // The same on a database made elsewhere (another process owns its removal).
    BenchServer(Engine engine, const ConnectionParams& params);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // A new connection (so a new session) logged in with every right.
    std::unique_ptr<rpc::Connection> openClient(rpc::ConnectionParams::Protocol protocol) const;
    // Runs a script on the data module's connection of the calling thread.
    void sql(const QString& script) const;
    QString tempFolder() const { return appDir_.path() + QStringLiteral("/Temp"); }
    quint16 tcpPort() const;

private:
    QTemporaryDir appDir_;
    std::unique_ptr<rpc::RpcServer> server_;
};

// A connection to a bench server on loopback, logged in with every right.
std::unique_ptr<rpc::Connection> OpenBenchClient(rpc::ConnectionParams::Protocol protocol, quint16 port,
                                                 const QString& tempFolder);

} // namespace prismara::bench
