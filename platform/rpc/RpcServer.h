#pragma once

#include "platform/rpc/FrameChannel.h"
#include "platform/rpc/ServerRegistry.h"

#include <QHostAddress>
#include <QString>
#include <memory>
#include <optional>

namespace prismara::rpc {

struct ServerConfig {
    QHostAddress address = QHostAddress::Any;
    std::optional<quint16> tcpPort;   // absent: no TCP transport; 0: any free port
    std::optional<quint16> httpPort;  // absent: no HTTP transport; 0: any free port
    QString certificateFile;          // TLS on both transports when both files are set
    QString privateKeyFile;
    int sessionIdleTimeoutMs = 1200000;  // HTTP sessions
    qint64 maxHttpBodyBytes = qint64(256) * 1024 * 1024;
    // Limits for peers that have not logged in (see ServerRegistry::setSignedInCheck).
    int anonymousIdleTimeoutMs = 60000;      // TCP and HTTP sessions
    int maxAnonymousSessions = 2000;
    int maxAnonymousSessionsPerAddress = 200;
    qint64 anonymousHttpBodyBytes = 1024 * 1024;
    // HTTP bodies above this size wait in a temporary file, not in memory.
    qint64 httpMemoryBodyBytes = 1024 * 1024;
    int httpHeadTimeoutMs = 30000;           // from a request's first byte to its blank line
    int httpBodyTimeoutMs = 600000;          // for the whole body (anonymous: the head time)
    int httpIdleTimeoutMs = 120000;          // a kept-alive connection with no request
    // On stop, running calls get this long before their connections are cut.
    int shutdownGraceMs = 10000;
    // Worker threads shared by signed-in sessions; an idle session holds none.
    int maxWorkerThreads = 64;
    // How many of them one user's sessions may occupy (0: half of them).
    int workerThreadsPerUser = 0;
    // When the registry tracks logins: the threads on which every session
    // starts and makes its calls until it has signed in (0: two per core, at
    // least 16; they mostly wait). One user's long calls never run there.
    int loginWorkerThreads = 0;
    ChannelLimits limits;             // frames, streams, I/O timeout, temp folder
    LogSink log;                      // "ServerError..." lines; called from any thread
    // Called a few times a second on the listener thread while the server
    // runs (the server's own looks at running work).
    std::function<void()> watch;
    // Bind the ports at start (so a port in use shows at once) but take no
    // connection until acceptCalls(): peers wait in the queue meanwhile.
    bool holdUntilAccepting = false;
};

class ServerCore;

// The remote-method server: TCP and HTTP listeners on a thread of their own,
// sessions on bounded pools of worker threads: a gate pool for calls before
// login, a work pool for signed-in sessions. Out of descriptors it refuses
// new connections, out of threads it shares the ones it has (logged once),
// and keeps serving the sessions it has.
class RpcServer {
public:
    RpcServer(std::shared_ptr<const ServerRegistry> registry, ServerConfig config);
    ~RpcServer();

    // Starts listening; raises RpcError (port in use, unreadable certificate).
    void start();
    // Starts taking the connections a held start left waiting.
    void acceptCalls();
    // Closes the listeners and ends every session: running calls get
    // shutdownGraceMs, then their connections are cut.
    void stop();

    bool isRunning() const { return m_core != nullptr; }
    quint16 tcpPort() const;
    quint16 httpPort() const;
    int sessionCount() const;
    // Calls the last stop left running because they outlasted its bound.
    int callsLeftRunning() const { return m_callsLeftRunning; }

private:
    std::shared_ptr<const ServerRegistry> m_registry;
    ServerConfig m_config;
    class QThread* m_thread = nullptr;
    ServerCore* m_core = nullptr;
    int m_callsLeftRunning = 0;
};

} // namespace prismara::rpc
