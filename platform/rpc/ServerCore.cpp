#include "platform/rpc/ServerCore.h"

#include "platform/rpc/HttpService.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/SocketFactory.h"
#include "platform/rpc/TcpServerConnection.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace prismara::rpc {

namespace {

QString peerOfDescriptor(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString();
}

} // namespace

bool hasSpareDescriptors(int count)
{
    QList<int> probes;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        probes.append(fd);
    }
    for (const int fd : probes)
        ::close(fd);
    return probes.size() == count;
}

DescriptorListener::DescriptorListener(std::function<void(qintptr)> onAccept, std::function<void()> onShortage)
    : m_onAccept(std::move(onAccept)),
      m_onShortage(std::move(onShortage)),
      m_reserve(::open("/dev/null", O_RDONLY | O_CLOEXEC))
{
    connect(this, &QTcpServer::acceptError, this, &DescriptorListener::onAcceptError);
}

DescriptorListener::~DescriptorListener()
{
    if (m_reserve >= 0)
        ::close(m_reserve);
}

void DescriptorListener::incomingConnection(qintptr descriptor)
{
    m_onAccept(descriptor);
}

void DescriptorListener::onAcceptError(QAbstractSocket::SocketError error)
{
    // Qt pauses accepting after an error other than a passing one.
    if (error == QAbstractSocket::SocketResourceError) {
        if (m_onShortage)
            m_onShortage();
        refuseWaiting();
    }
    QTimer::singleShot(250, this, [this] {
        if (isListening())
            resumeAccepting();
    });
}

void DescriptorListener::refuseWaiting()
{
    // The reserve descriptor frees one slot: each waiting peer is accepted
    // into it and closed at once, so it hears a refusal instead of hanging.
    if (m_reserve >= 0)
        ::close(m_reserve);
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        ::close(fd);
    }
    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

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
        m_tcp = new DescriptorListener([this](qintptr d) { acceptTcp(d); }, [this] { noteShortage(true); });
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
    const int interval =
        std::clamp(std::min(m_config.sessionIdleTimeoutMs, m_config.anonymousIdleTimeoutMs) / 4, 20, 5000);
    m_sweep->start(interval);
    return {};
}

void ServerCore::shutdown()
{
    m_sweep->stop();
    if (m_tcp)
        m_tcp->close();
    if (m_http)
        m_http->stopListening();
    // Running calls get the grace time; then their connections are cut, so a
    // call waiting on a peer (a callback, an upload) ends at once.
    const QDeadlineTimer grace(m_config.shutdownGraceMs);
    auto running = [this] {
        return std::any_of(m_sessions.cbegin(), m_sessions.cend(), [](const auto& s) { return s->isBusy(); });
    };
    while (running() && !grace.hasExpired())
        QThread::msleep(20);
    for (const auto& session : std::as_const(m_sessions))
        session->interrupt();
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
    if (anonymousCapReached(peer)) {
        sweepIdleSessions();
        if (anonymousCapReached(peer)) {
            logOnce(m_capReached, true, QStringLiteral("ServerErrorToo many sessions without a login: refusing new ones"));
            return nullptr;
        }
    }
    logOnce(m_capReached, false, {});
    // A session thread needs descriptors of its own (its event loop's
    // wake-up); without them the session is refused rather than the thread
    // failing half-made.
    if (!hasSpareDescriptors(8)) {
        noteShortage(true);
        return nullptr;
    }
    auto session = std::make_shared<Session>(transport, peer);
    if (!session->started()) {
        noteShortage(true);
        return nullptr;
    }
    noteShortage(false);
    m_sessions.insert(session->id(), session);
    sessionCount = int(m_sessions.size());
    return session;
}

bool ServerCore::anonymousCapReached(const QString& peer) const
{
    int total = 0;
    int fromPeer = 0;
    for (const auto& session : std::as_const(m_sessions)) {
        if (!m_registry->isAnonymous(*session))
            continue;
        ++total;
        if (!peer.isEmpty() && session->peerAddress() == peer)
            ++fromPeer;
    }
    return total >= m_config.maxAnonymousSessions || fromPeer >= m_config.maxAnonymousSessionsPerAddress;
}

void ServerCore::noteShortage(bool now)
{
    logOnce(m_short, now,
            now ? QStringLiteral("ServerErrorOut of file handles or threads: refusing new connections")
                : QStringLiteral("Accepting connections again"));
}

void ServerCore::logOnce(bool& flag, bool now, const QString& line)
{
    if (flag != now && !line.isEmpty())
        log(line);
    flag = now;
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
    const std::shared_ptr<Session> session = newSession(Session::Transport::Tcp, peerOfDescriptor(descriptor));
    if (!session) {
        ::close(int(descriptor));
        return;
    }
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

bool ServerCore::isExpired(Session& session) const
{
    if (session.isBusy())
        return false;
    if (m_registry->isAnonymous(session))
        return session.idleMs() >= m_config.anonymousIdleTimeoutMs;
    return session.transport() == Session::Transport::Http && session.idleMs() >= m_config.sessionIdleTimeoutMs;
}

void ServerCore::sweepIdleSessions()
{
    QStringList expired;
    for (const auto& session : std::as_const(m_sessions)) {
        if (isExpired(*session))
            expired.append(session->id());
    }
    for (const QString& id : expired)
        endSession(id);
}

} // namespace prismara::rpc
