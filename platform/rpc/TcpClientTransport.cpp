/*
 * Carries out a client's calls over one blocking TCP or TLS connection. Each call sends its
 * message and parameter streams, then reads messages until an answer or a failure ends it, serving
 * the server's callback requests in between. Nothing in the loop matches a message to a call, so
 * one call must end before the next starts. Errors of the link or the protocol close the
 * connection; a failure reported by the server does not.
 */
#include "platform/rpc/ClientTransport.h"

#include "platform/rpc/FrameChannel.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/SocketFactory.h"

#include <QTcpSocket>

namespace prismara::rpc {

namespace {

class TcpClientTransport : public ClientTransport {
public:
    // Connects right away, so a failed connection raises here and no object is made.
    explicit TcpClientTransport(const ConnectionParams& params)
        : m_socket(connectSocket(params.host, params.port, params.tls, params.trustedCertificate,
                                 params.connectTimeoutMs)),
          m_channel(*m_socket, limitsFor(params))
    {
    }

    ~TcpClientTransport() override { close(); }

    Values call(const QString& method, const Values& params, const StreamSinks& sinks) override
    {
        if (!isOpen())
            throw TransportError(QStringLiteral("The connection to the server is closed"));
        try {
            // A server failure leaves as a plain RpcError, past both handlers, and the connection
            // stays open. After the two errors caught below the position in the byte stream is no
            // longer known, so the connection cannot be reused.
            return exchange(method, params, sinks);
        } catch (const ProtocolError&) {
            close();
            throw;
        } catch (const TransportError&) {
            close();
            throw;
        }
    }

    bool isOpen() const override
    {
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    }

    void close() override
    {
        if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
            m_socket->disconnectFromHost();
            // With nothing left to write the socket may already be disconnected; otherwise this
            // waits up to one second for pending bytes to go out.
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                m_socket->waitForDisconnected(1000);
        }
    }

private:
    static ChannelLimits limitsFor(const ConnectionParams& params)
    {
        ChannelLimits limits;
        limits.ioTimeoutMs = params.callTimeoutMs;
        limits.tempFolder = params.tempFolder;
        return limits;
    }

    Values exchange(const QString& method, const Values& params, const StreamSinks& sinks)
    {
        Message call;
        call.kind = Message::Kind::Call;
        call.method = method;
        call.values = params;
        m_channel.send(call);
        m_channel.sendStreams(params);
        // A method that uses its callback twice gives CallbackRequest, CallbackRequest, Answer:
        // two turns that reply and a third that returns.
        for (;;) {
            Message m = m_channel.receive();
            switch (m.kind) {
            case Message::Kind::CallbackRequest:
                answerCallback(params, m);
                break;
            case Message::Kind::Answer:
                // The result streams follow the answer on the same connection, so they must be
                // read before the next call can use it.
                m_channel.receiveAnswerStreams(m.values, sinks);
                return m.values;
            case Message::Kind::Failure:
                throw RpcError(m.error);
            default:
                throw ProtocolError(QStringLiteral("Unexpected message from the server"));
            }
        }
    }

    // Replies even when it has no callback to run or the callback throws, because the server's
    // method is blocked until a reply comes. With three parameters, slot 3 is past the end and
    // gets the error text. The server raises that text inside the waiting method.
    void answerCallback(const Values& params, const Message& request)
    {
        Message reply;
        reply.kind = Message::Kind::CallbackReply;
        const CallbackPtr callback = request.slot < params.size() && params[request.slot].type() == ValueType::Callback
                                         ? params[request.slot].toCallback()
                                         : nullptr;
        if (!callback) {
            reply.error = QStringLiteral("No callback at parameter %1").arg(request.slot);
        } else {
            try {
                reply.json = callback->execute(request.json);
            } catch (const std::exception& e) {
                reply.error = QString::fromUtf8(e.what());
            }
        }
        m_channel.send(reply);
    }

    // Declared before the channel, which refers to it: members are built in this order and
    // destroyed in reverse.
    std::unique_ptr<QTcpSocket> m_socket;
    FrameChannel m_channel;
};

} // namespace

std::unique_ptr<ClientTransport> openTcpTransport(const ConnectionParams& params)
{
    return std::make_unique<TcpClientTransport>(params);
}

} // namespace prismara::rpc
