#pragma once

#include "platform/rpc/RpcServer.h"
#include "platform/rpc/Session.h"

#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <functional>

namespace prismara::rpc {

class HttpService;

// A listener that hands accepted descriptors to a function, so the socket can
// be made on the thread that will use it.
class DescriptorListener : public QTcpServer {
public:
    explicit DescriptorListener(std::function<void(qintptr)> onAccept) : m_onAccept(std::move(onAccept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onAccept(descriptor); }

private:
    std::function<void(qintptr)> m_onAccept;
};

// Lives on the server's listener thread: the listeners, the session table,
// the HTTP connections and the idle sweep.
class ServerCore : public QObject {
public:
    ServerCore(std::shared_ptr<const ServerRegistry> registry, const ServerConfig& config);
    ~ServerCore() override;

    // On the listener thread. Empty text when both listeners run.
    QString listen();
    void shutdown();

    const ServerRegistry& registry() const { return *m_registry; }
    const ServerConfig& config() const { return m_config; }
    const std::optional<QSslConfiguration>& tls() const { return m_tls; }

    std::shared_ptr<Session> findSession(const QString& id) const;
    std::shared_ptr<Session> newSession(Session::Transport transport, const QString& peer);
    void endSession(const QString& id);
    void log(const QString& line) const;

    std::atomic<quint16> tcpPort{0};
    std::atomic<quint16> httpPort{0};
    std::atomic<int> sessionCount{0};

private:
    void acceptTcp(qintptr descriptor);
    void sweepIdleSessions();

    std::shared_ptr<const ServerRegistry> m_registry;
    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    DescriptorListener* m_tcp = nullptr;
    HttpService* m_http = nullptr;
    QTimer* m_sweep;
    QHash<QString, std::shared_ptr<Session>> m_sessions;
};

} // namespace prismara::rpc
