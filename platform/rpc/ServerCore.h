#pragma once

#include "platform/rpc/RpcServer.h"
#include "platform/rpc/Relay.h"
#include "platform/rpc/Session.h"
#include "platform/rpc/WorkerPool.h"

#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <functional>

namespace prismara::rpc {

class HttpService;
class PeerWatch;

// A listener that hands accepted descriptors to a function, so the socket can
// be made on the thread that will use it. Out of descriptors, it accepts and
// closes what waits (with a descriptor kept in reserve for that), pauses a
// moment and tries again, instead of spinning or stopping for good.
class DescriptorListener : public QTcpServer {
public:
    // `onShortage` hears when accepting fails for want of descriptors.
    DescriptorListener(std::function<void(qintptr)> onAccept, std::function<void()> onShortage);
    ~DescriptorListener() override;
    // A held listener keeps its port but takes no connection.
    void setHeld(bool held);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onAcceptError(QAbstractSocket::SocketError error);
    void refuseWaiting();

    std::function<void(qintptr)> m_onAccept;
    std::function<void()> m_onShortage;
    int m_reserve = -1;
    bool m_held = false;
};

// Lives on the server's listener thread: the listeners, the session table,
// the HTTP connections and the idle sweep. Sessions run on the worker pools:
// when the registry tracks logins, each starts on the gate pool and moves to
// the work pool once signed in; otherwise it starts on the work pool.
class ServerCore : public QObject {
public:
    ServerCore(std::shared_ptr<const ServerRegistry> registry, const ServerConfig& config);
    ~ServerCore() override;

    // On the listener thread. Empty text when both listeners run.
    QString listen();
    void shutdown();
    // Held listeners keep their ports and take no connection.
    void setHeld(bool held);

    const ServerRegistry& registry() const { return *m_registry; }
    const std::shared_ptr<const ServerRegistry>& sharedRegistry() const { return m_registry; }
    const ServerConfig& config() const { return m_config; }
    const std::optional<QSslConfiguration>& tls() const { return m_tls; }

    std::shared_ptr<Session> findSession(const QString& id) const;
    // Null when the anonymous caps are reached or no thread is left; the
    // caller refuses the connection.
    std::shared_ptr<Session> newSession(Session::Transport transport, const QString& peer);
    bool isAnonymous(Session& session) const { return m_registry->isAnonymous(session); }
    void endSession(const QString& id);
    void log(const QString& line) const;

    std::atomic<quint16> tcpPort{0};
    std::atomic<quint16> httpPort{0};
    std::atomic<int> sessionCount{0};
    // Calls still running when the last stop gave up waiting on them.
    std::atomic<int> callsLeftRunning{0};

private:
    void acceptTcp(qintptr descriptor);
    void sweepIdleSessions();
    bool isExpired(Session& session) const;
    bool anonymousCapReached(const QString& peer) const;
    void logOnce(bool& flag, bool now, const QString& line);

public:
    // Logs the start and the end of a shortage once each.
    void noteShortage(bool now);

private:

    std::shared_ptr<const ServerRegistry> m_registry;
    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    DescriptorListener* m_tcp = nullptr;
    HttpService* m_http = nullptr;
    QTimer* m_sweep;
    PeerWatch* m_peerWatch;
    QHash<QString, std::shared_ptr<Session>> m_sessions;
    WorkerPool m_gate;
    // Shared with the sessions' lane pickers, which may outlive the core.
    std::shared_ptr<WorkerPool> m_work;
    std::shared_ptr<Relay<ServerCore>> m_relay;
    bool m_shutDown = false;
    bool m_short = false;
    bool m_capReached = false;
};

} // namespace prismara::rpc
