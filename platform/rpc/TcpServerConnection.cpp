#include "platform/rpc/TcpServerConnection.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"
#include "platform/rpc/WorkerPool.h"

#include <QTcpSocket>
#include <QThread>
#include <sys/socket.h>

namespace prismara::rpc {

namespace {

// The server's stand-in for a client callback object: each call goes to the
// client as a message, and the client's answer comes back on the same
// connection while the method waits. Usable only during its own call.
class WireCallback : public Callback {
public:
    WireCallback(FrameChannel& channel, int slot) : m_channel(&channel), m_slot(slot) {}

    QJsonValue execute(const QJsonValue& value) override
    {
        if (!m_channel)
            throw RpcError(QStringLiteral("A callback was used after its call ended"));
        try {
            Message request;
            request.kind = Message::Kind::CallbackRequest;
            request.slot = m_slot;
            request.json = value;
            m_channel->send(request);
            const Message reply = m_channel->receive();
            if (reply.kind != Message::Kind::CallbackReply)
                throw ProtocolError(QStringLiteral("Expected a callback reply"));
            if (!reply.error.isNull())
                throw RpcError(reply.error);
            return reply.json;
        } catch (const ProtocolError& e) {
            m_broken = e.message();
            throw;
        } catch (const TransportError& e) {
            m_broken = e.message();
            throw;
        }
    }

    void detach() { m_channel = nullptr; }
    const QString& broken() const { return m_broken; }

private:
    FrameChannel* m_channel;
    int m_slot;
    QString m_broken;
};

// Moves queued on this thread and not yet carried out. A thread hands every
// socket that has data to its handler in one go, ahead of queued work; with
// logins there waiting for their turn to check a password, a signed-in
// session's move (and so its next call) could wait behind all of them.
thread_local int tMovesWaiting = 0;

} // namespace

TcpServerConnection::TcpServerConnection(Session& session, const ServerRegistry& registry, QTcpSocket* socket,
                                         const ChannelLimits& limits, LogSink log, std::function<void()> onClosed)
    : m_session(session),
      m_registry(registry),
      m_socket(socket),
      m_channel(*socket, limits),
      m_log(std::move(log)),
      m_onClosed(std::move(onClosed))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpServerConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpServerConnection::closeConnection);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            closeConnection();
    });
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TcpServerConnection::onReadyRead, Qt::QueuedConnection);
    // Shutting the descriptor down wakes a call blocked on this peer.
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor >= 0)
        m_session.setInterrupt([descriptor] { ::shutdown(int(descriptor), SHUT_RDWR); });
    // The peer watch looks at it while a call runs.
    m_session.callCancel().setPeerDescriptor(descriptor);
}

TcpServerConnection::~TcpServerConnection()
{
    if (m_moveQueued)
        --tMovesWaiting;  // the queued move dies with the connection
    m_session.setInterrupt({});
    m_session.callCancel().setPeerDescriptor(-1);
    m_socket->disconnect(this);
    m_socket->abort();
}

void TcpServerConnection::onReadyRead()
{
    if (m_inCall || m_closed || m_moving)
        return;
    if (tMovesWaiting > 0) {
        // Read once the moves queued before have run.
        QMetaObject::invokeMethod(this, &TcpServerConnection::onReadyRead, Qt::QueuedConnection);
        return;
    }
    try {
        while (!m_closed) {
            if (!m_waiting) {
                m_waiting = m_channel.tryReceive();
                if (!m_waiting)
                    break;
            }
            if (!readyToRun(*m_waiting))
                break;
            const Message message = std::move(*m_waiting);
            m_waiting.reset();
            handle(message);
            m_channel.resetFrameLimit();
            if (moveWhenSignedIn())
                break;
        }
    } catch (const ProtocolError& e) {
        fail(e.message());
    } catch (const RpcError&) {
        closeConnection();
    }
}

bool TcpServerConnection::readyToRun(const Message& call)
{
    // A logged-in peer's streams (up to gigabytes) are received during the
    // call; an anonymous one's fit in a small budget and must not hold the
    // thread other sessions share while it trickles them.
    if (call.kind != Message::Kind::Call || !m_registry.isAnonymous(m_session))
        return true;
    return m_channel.streamsArrived(call.values, m_channel.limits().anonymousStreamBytes);
}

void TcpServerConnection::handle(const Message& message)
{
    if (message.kind != Message::Kind::Call)
        throw ProtocolError(QStringLiteral("Expected a call"));

    m_inCall = true;
    m_session.setBusy(true);
    m_session.touch();
    // Until the last stream is out: a produced stream runs its query then.
    const CallCancel::CallScope callScope(m_session);
    Values params = message.values;
    QList<std::shared_ptr<WireCallback>> callbacks;
    Message answer;
    Values results;
    try {
        // The method, the guard and the parameter kinds are checked before a
        // byte of the call's streams is taken: a refused call's streams are
        // read past unstored, and only up to a small budget.
        const MethodInfo* method = nullptr;
        try {
            if (m_session.isStopping())
                throw RpcError(StoppingText());
            method = &m_registry.resolve(m_session, message.method);
            ServerRegistry::conform(*method, params);
        } catch (const RpcError& e) {
            m_channel.discardStreams(params, m_channel.limits().anonymousStreamBytes, e.message());
            throw;
        }
        const bool anonymous = m_registry.isAnonymous(m_session);
        m_channel.receiveStreams(params, anonymous ? m_channel.limits().anonymousStreamBytes : -1);
        for (int slot = 0; slot < params.size(); ++slot) {
            if (params[slot].type() == ValueType::Callback) {
                callbacks.append(std::make_shared<WireCallback>(m_channel, slot));
                params[slot] = Value::callback(callbacks.last());
            }
        }
        results = m_registry.execute(m_session, *method, std::move(params), m_log);
        answer.kind = Message::Kind::Answer;
        answer.values = results;
    } catch (const ProtocolError&) {
        m_inCall = false;
        m_session.setBusy(false);
        throw;
    } catch (const TransportError&) {
        m_inCall = false;
        m_session.setBusy(false);
        throw;
    } catch (const RpcError& e) {
        answer.kind = Message::Kind::Failure;
        answer.error = e.message();
    }
    QString broken;
    for (const auto& callback : callbacks) {
        callback->detach();
        if (broken.isEmpty())
            broken = callback->broken();
    }
    // Produced streams run their work (a query) while they are sent: the call
    // stays busy, and no other message is taken, until the last one is out.
    struct EndCall {
        TcpServerConnection& c;
        ~EndCall()
        {
            c.m_inCall = false;
            c.m_session.setBusy(false);
            c.m_session.touch();
        }
    } endCall{*this};
    if (!broken.isEmpty())
        throw ProtocolError(broken);
    m_channel.send(answer);
    if (answer.kind != Message::Kind::Answer)
        return;
    const QString failure = m_channel.sendStreams(results);
    if (!failure.isEmpty() && m_log)
        m_log(QStringLiteral("ServerError") + failure);
}

bool TcpServerConnection::moveWhenSignedIn()
{
    if (m_closed || !m_session.onGateLane() || m_registry.isAnonymous(m_session))
        return false;
    // Not from inside the reading loop: the move runs once it has unwound.
    m_moving = true;
    m_moveQueued = true;
    ++tMovesWaiting;
    QMetaObject::invokeMethod(this, &TcpServerConnection::moveToWorkLane, Qt::QueuedConnection);
    return true;
}

void TcpServerConnection::moveToWorkLane()
{
    m_moveQueued = false;
    --tMovesWaiting;
    const LaneChoice choice = m_closed ? LaneChoice{} : m_session.pickLane();
    if (!choice.lane) {
        // No work lane to be had: the session stays here for now.
        m_moving = false;
        QMetaObject::invokeMethod(this, &TcpServerConnection::onReadyRead, Qt::QueuedConnection);
        return;
    }
    m_session.moveTo(choice, [this](QThread* to) {
        m_moving = false;
        moveToThread(to);
        // Bytes that came meanwhile (a call sent right behind the login)
        // are read there; the socket signals only for new ones.
        QMetaObject::invokeMethod(this, &TcpServerConnection::onReadyRead, Qt::QueuedConnection);
    });
}

void TcpServerConnection::fail(const QString& reason)
{
    if (m_log)
        m_log(QStringLiteral("ServerError") + reason);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        try {
            Message failure;
            failure.kind = Message::Kind::Failure;
            failure.error = reason;
            m_channel.send(failure);
            m_socket->waitForBytesWritten(1000);
        } catch (const RpcError&) {
        }
    }
    closeConnection();
}

void TcpServerConnection::closeConnection()
{
    if (m_closed)
        return;
    m_closed = true;
    m_session.setInterrupt({});
    m_session.callCancel().setPeerDescriptor(-1);
    m_socket->disconnectFromHost();
    if (m_onClosed)
        m_onClosed();
}

} // namespace prismara::rpc
