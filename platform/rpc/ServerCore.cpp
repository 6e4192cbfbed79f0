#include "platform/rpc/ServerCore.h"

#include "platform/rpc/HttpService.h"
#include "platform/rpc/PeerWatch.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/SocketFactory.h"
#include "platform/rpc/TcpServerConnection.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QCoreApplication>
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

void DescriptorListener::setHeld(bool held)
{
    m_held = held;
    if (held)
        pauseAccepting();
    else if (isListening())
        resumeAccepting();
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
        if (isListening() && !m_held)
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
    : m_registry(std::move(registry)),
      m_config(config),
      m_sweep(new QTimer(this)),
      m_peerWatch(new PeerWatch(this, [this] { return m_sessions.values(); }, config.watch)),
      m_gate(config.loginWorkerThreads > 0 ? config.loginWorkerThreads : std::max(16, 2 * QThread::idealThreadCount()),
             0, QStringLiteral("rpc-login")),
      m_work(std::make_shared<WorkerPool>(
          config.maxWorkerThreads,
          config.workerThreadsPerUser > 0 ? config.workerThreadsPerUser : std::max(1, config.maxWorkerThreads / 2))),
      m_relay(std::make_shared<Relay<ServerCore>>(this))
{
    connect(m_sweep, &QTimer::timeout, this, &ServerCore::sweepIdleSessions);
}

ServerCore::~ServerCore()
{
    m_relay->cut();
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
    if (m_config.holdUntilAccepting)
        setHeld(true);
    const int interval =
        std::clamp(std::min(m_config.sessionIdleTimeoutMs, m_config.anonymousIdleTimeoutMs) / 4, 20, 5000);
    m_sweep->start(interval);
    m_peerWatch->start();
    return {};
}

void ServerCore::setHeld(bool held)
{
    if (m_tcp)
        m_tcp->setHeld(held);
    if (m_http)
        m_http->setHeld(held);
}

void ServerCore::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_sweep->stop();
    m_peerWatch->stop();
    if (m_tcp)
        m_tcp->close();
    if (m_http)
        m_http->stopListening();
    // No call starts any more (it is answered as refused, not run), so the
    // running ones end and answer. They get the grace time; then their
    // connections are cut, so a call waiting on a peer (a callback, an
    // upload) ends at once.
    // The grace and the unwinding of cut calls together stay within the bound.
    const int unwindMs = std::clamp(m_config.shutdownGraceMs / 5, 200, 2000);
    const QDeadlineTimer grace(std::max(0, m_config.shutdownGraceMs - unwindMs));
    auto running = [this] {
        return std::any_of(m_sessions.cbegin(), m_sessions.cend(), [](const auto& s) { return s->isBusy(); });
    };
    for (const auto& session : std::as_const(m_sessions))
        session->setStopping();
    // The answers of HTTP calls come back to this thread: they are written
    // while the others finish.
    while (running() && !grace.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    // A statement still running (a long query) is cancelled with its call.
    for (const auto& session : std::as_const(m_sessions)) {
        session->interrupt();
        if (session->isBusy())
            session->callCancel().cancel();
    }
    const auto sessions = m_sessions;
    m_sessions.clear();
    sessionCount = 0;
    for (const auto& session : sessions)
        Session::close(session);
    // Cut calls unwind at once; a method that goes on past that (a long
    // query of an HTTP call) is left to finish on its own rather than hold
    // the stop.
    // The gate first: a session's end queued there may follow the session to
    // its work thread, which must still run it.
    const QDeadlineTimer unwind(unwindMs);
    int left = m_gate.stop(unwind);
    left += m_work->stop(unwind);
    callsLeftRunning = left;
    if (left > 0)
        log(QStringLiteral("ServerError%1 call(s) still running at stop were left behind").arg(left));
    // After the session threads, which may still post answers to it: those
    // answers are written first.
    QCoreApplication::processEvents();
    if (m_http)
        m_http->close();
}

std::shared_ptr<Session> ServerCore::findSession(const QString& id) const
{
    return m_sessions.value(id);
}

std::shared_ptr<Session> ServerCore::newSession(Session::Transport transport, const QString& peer)
{
    if (m_shutDown)
        return nullptr;
    if (anonymousCapReached(peer)) {
        sweepIdleSessions();
        if (anonymousCapReached(peer)) {
            logOnce(m_capReached, true, QStringLiteral("ServerErrorToo many sessions without a login: refusing new ones"));
            return nullptr;
        }
    }
    logOnce(m_capReached, false, {});
    // Almost out of descriptors, new peers are refused, so the sessions
    // already open keep what they need (stream files, database files).
    if (!hasSpareDescriptors(8)) {
        noteShortage(true);
        return nullptr;
    }
    bool shortOfThreads = false;
    const bool gated = m_registry->tracksSignIn();
    std::shared_ptr<WorkerLane> lane = gated ? m_gate.assign({}, &shortOfThreads) : m_work->assign({}, &shortOfThreads);
    if (!lane) {
        noteShortage(true);
        return nullptr;
    }
    // Out of threads the new session shares a lane: served, only slower.
    noteShortage(shortOfThreads);
    auto session = std::make_shared<Session>(transport, peer, std::move(lane));
    if (gated) {
        session->setLanePicker([pool = m_work, registry = m_registry](Session& s) {
            if (registry->isAnonymous(s))
                return LaneChoice{};
            const QString owner = registry->ownerOf(s);
            return LaneChoice{pool->assign(owner), owner};
        });
    }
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
    Session::close(session);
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
    Session* raw = session.get();
    // The socket is made on the session's thread, which does all its I/O.
    // The job holds only what outlives the core.
    session->post([relay = m_relay, registry = m_registry, tls = m_tls, limits = m_config.limits,
                   log = m_config.log, raw, id, descriptor] {
        QTcpSocket* socket = acceptSocket(descriptor, tls);
        auto onClosed = [relay, id] { relay->post([id](ServerCore& core) { core.endSession(id); }); };
        if (!socket) {
            onClosed();
            return;
        }
        auto* connection = new TcpServerConnection(*raw, *registry, socket, limits, log, onClosed);
        // The registry lives as long as the connection that reads it.
        raw->addCleanup([connection, registry] { delete connection; });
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
