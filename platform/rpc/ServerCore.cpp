#include "platform/rpc/ServerCore.h"

#include "platform/rpc/HttpService.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/SocketFactory.h"
#include "platform/rpc/TcpServerConnection.h"

#include <QPointer>
#include <QTcpSocket>
#include <algorithm>

namespace prismara::rpc {

ServerCore::ServerCore(std::shared_ptr<const ServerRegistry> registry, const ServerConfig& config)
    : m_registry(std::move(registry)), m_config(config), m_sweep(new QTimer(this))
{
    connect(m_sweep, &QTimer::timeout, this, &ServerCore::sweepIdleSessions);
}

ServerCore::~ServerCore()
{
    shutdown();
}

QString ServerCore::listen()
{
    try {
        if (!m_config.certificateFile.isEmpty() || !m_config.privateKeyFile.isEmpty())
            m_tls = loadServerTls(m_config.certificateFile, m_config.privateKeyFile);
    } catch (const RpcError& e) {
        return e.message();
    }
    if (m_config.tcpPort) {
        m_tcp = new DescriptorListener([this](qintptr d) { acceptTcp(d); });
        m_tcp->setParent(this);
        if (!m_tcp->listen(m_config.address, *m_config.tcpPort))
            return QStringLiteral("Cannot listen on TCP port %1: %2").arg(*m_config.tcpPort).arg(m_tcp->errorString());
        tcpPort = m_tcp->serverPort();
    }
    if (m_config.httpPort) {
        m_http = new HttpService(*this);
        const QString error = m_http->listen(m_config.address, *m_config.httpPort);
        if (!error.isEmpty())
            return error;
        httpPort = m_http->port();
    }
    const int interval = std::clamp(m_config.sessionIdleTimeoutMs / 4, 20, 5000);
    m_sweep->start(interval);
    return {};
}

void ServerCore::shutdown()
{
    m_sweep->stop();
    if (m_tcp)
        m_tcp->close();
    const auto sessions = m_sessions;
    m_sessions.clear();
    for (const auto& session : sessions)
        session->shutdown();
    sessionCount = 0;
    // After the session threads, which may still post answers to it.
    if (m_http)
        m_http->close();
}

std::shared_ptr<Session> ServerCore::findSession(const QString& id) const
{
    return m_sessions.value(id);
}

std::shared_ptr<Session> ServerCore::newSession(Session::Transport transport, const QString& peer)
{
    auto session = std::make_shared<Session>(transport, peer);
    m_sessions.insert(session->id(), session);
    sessionCount = int(m_sessions.size());
    return session;
}

void ServerCore::endSession(const QString& id)
{
    const std::shared_ptr<Session> session = m_sessions.take(id);
    sessionCount = int(m_sessions.size());
    if (session)
        session->shutdown();
}

void ServerCore::log(const QString& line) const
{
    if (m_config.log)
        m_config.log(line);
}

void ServerCore::acceptTcp(qintptr descriptor)
{
    const std::shared_ptr<Session> session = newSession(Session::Transport::Tcp, QString());
    const QString id = session->id();
    QPointer<ServerCore> self(this);
    Session* raw = session.get();
    // The socket is made on the session's thread, which does all its I/O.
    session->post([this, self, raw, id, descriptor] {
        QTcpSocket* socket = acceptSocket(descriptor, m_tls);
        auto onClosed = [self, id] {
            if (self)
                QMetaObject::invokeMethod(self.data(), [self, id] { if (self) self->endSession(id); },
                                          Qt::QueuedConnection);
        };
        if (!socket) {
            onClosed();
            return;
        }
        auto* connection = new TcpServerConnection(*raw, *m_registry, socket, m_config.limits, m_config.log, onClosed);
        raw->addCleanup([connection] { delete connection; });
    });
}

void ServerCore::sweepIdleSessions()
{
    QStringList expired;
    for (const auto& session : std::as_const(m_sessions)) {
        if (session->transport() == Session::Transport::Http && !session->isBusy()
            && session->idleMs() >= m_config.sessionIdleTimeoutMs)
            expired.append(session->id());
    }
    for (const QString& id : expired)
        endSession(id);
}

} // namespace prismara::rpc
