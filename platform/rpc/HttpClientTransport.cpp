#include "platform/rpc/ClientTransport.h"

#include "platform/rpc/HttpHead.h"
#include "platform/rpc/JsonForm.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/SocketFactory.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

namespace prismara::rpc {

namespace {

// A small HTTP/1.1 client on one kept-alive socket, blocking on the calling
// thread: the POST .../datasnap/rpc form, with the session named by Pragma.
class HttpClientTransport : public ClientTransport {
public:
    explicit HttpClientTransport(const ConnectionParams& params) : m_params(params)
    {
        // Slashes at both ends are stripped so that exactly one joins each part: "/app/v1/" gives
        // "/app/v1/datasnap/rpc", an empty prefix "/datasnap/rpc". Slashes inside the prefix stay
        // unescaped.
        QString prefix = params.urlPath.trimmed();
        while (prefix.startsWith(QLatin1Char('/')))
            prefix.remove(0, 1);
        while (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        m_path = (prefix.isEmpty() ? QByteArray("/") : "/" + QUrl::toPercentEncoding(prefix, "/") + "/")
                 + "datasnap/rpc";
        reconnect();
        m_open = true;
    }

    ~HttpClientTransport() override { close(); }

    Values call(const QString& method, const Values& params, const StreamSinks&) override
    {
        if (!m_open)
            throw TransportError(QStringLiteral("The connection to the server is closed"));
        // The server may have closed an idle kept-alive connection; a zero
        // wait takes in a close that has arrived but not been seen.
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            m_socket->waitForReadyRead(0);
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            reconnect();
        // Built once, outside the retry loop, so a repeated request carries the same bytes. The
        // length counts the encoded bytes of the body, not characters.
        const QByteArray body = jsonRequestBody(method, params);
        QByteArray request = "POST " + m_path + " HTTP/1.1\r\nHost: " + m_params.host.toUtf8() + ':'
                             + QByteArray::number(m_params.port)
                             + "\r\nContent-Type: application/json\r\nAccept: application/json\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n";
        // Without an id the server starts a new session and names it in its answer.
        if (!m_session.isEmpty())
            request += "Pragma: dssession=" + m_session + "\r\n";
        request += "\r\n";
        request += body;
        for (bool retried = false;; retried = true) {
            // Read before send(), because a complete answer raises the count.
            const bool reused = m_answersOnSocket > 0;
            try {
                return send(request, params);
            } catch (const ProtocolError&) {
                // After a malformed answer the start of the next one is unknown, so the socket is
                // given up and the next call connects afresh.
                m_socket->abort();
                throw;
            } catch (const TransportError&) {
                // A timeout leaves m_closedByPeer false, so a request the server may still be
                // running is not sent twice. Bytes in m_buffer mean that an answer had begun.
                const bool closedBeforeAnyAnswer = m_closedByPeer && m_buffer.isEmpty();
                m_socket->abort();
                // The server closes a kept-alive connection it found idle
                // and serves any request already waiting, so one closed
                // under a request without a byte of answer never read it:
                // that request goes once more on a fresh connection.
                if (!reused || retried || !closedBeforeAnyAnswer)
                    throw;
                reconnect();
            }
        }
    }

    bool isOpen() const override { return m_open; }

    void close() override
    {
        // Cleared first, so that a later call() fails at once instead of reconnecting. The server
        // is not told that the session ends.
        m_open = false;
        if (m_socket)
            m_socket->abort();
    }

    QString sessionId() const override { return QString::fromLatin1(m_session); }

private:
    Values send(const QByteArray& request, const Values& params)
    {
        m_closedByPeer = false;
        m_socket->write(request);
        m_socket->flush();
        const auto [status, answer] = readResponse();
        // Here the parser runs only for the error it may throw. A body it cannot read, or one it
        // accepts, ends in an error with the status alone.
        if (status != 200) {
            try {
                parseJsonAnswer(answer, m_params.tempFolder);
            } catch (const ProtocolError&) {
                throw RpcError(QStringLiteral("The server answered HTTP %1").arg(status));
            }
            throw RpcError(QStringLiteral("The server answered HTTP %1").arg(status));
        }
        JsonAnswer parsed = parseJsonAnswer(answer, m_params.tempFolder);
        replayCallbacks(params, parsed.callbacks);
        return parsed.results;
    }

    void reconnect()
    {
        m_socket.reset(connectSocket(m_params.host, m_params.port, m_params.tls, m_params.trustedCertificate,
                                     m_params.connectTimeoutMs));
        // Bytes left from the old connection would otherwise be read as the start of the next
        // answer.
        m_buffer.clear();
        m_answersOnSocket = 0;
    }

    void waitForData()
    {
        // The timeout bounds one silence, not the whole answer: each arrival of data starts a new
        // wait.
        if (!m_socket->waitForReadyRead(m_params.callTimeoutMs)) {
            // Bytes that came together with a close are handed to the reader before the close is
            // reported.
            if (m_socket->bytesAvailable() > 0)
                return;
            m_closedByPeer = m_socket->state() != QAbstractSocket::ConnectedState;
            throw TransportError(m_socket->state() == QAbstractSocket::ConnectedState
                                     ? QStringLiteral("No answer within %1 ms").arg(m_params.callTimeoutMs)
                                     : QStringLiteral("Connection closed by the server"));
        }
    }

    // Returns the status and body of the next final answer. Both waits append to m_buffer, so a
    // head or body may come in pieces of any size.
    std::pair<int, QByteArray> readResponse()
    {
        for (;;) {
            m_buffer += m_socket->readAll();
            const std::optional<ParsedHead> parsed = parseHttpHead(m_buffer);
            if (!parsed) {
                waitForData();
                continue;
            }
            bool ok = false;
            const int status = parsed->head.second.toInt(&ok);
            if (!ok)
                throw ProtocolError(QStringLiteral("Malformed HTTP status"));
            // An interim "100 Continue" has no body; its head is dropped and the loop looks for
            // the real answer, which may already be in the buffer.
            if (status == 100) {
                m_buffer.remove(0, parsed->size);
                continue;
            }
            const qint64 length = parsed->head.contentLength();
            // With a head of 200 bytes and a length of 50, this waits until 250 bytes are held. An
            // answer without Content-Length counts as having no body.
            while (m_buffer.size() - parsed->size < length) {
                waitForData();
                m_buffer += m_socket->readAll();
            }
            const QByteArray body = m_buffer.mid(parsed->size, length);
            m_buffer.remove(0, parsed->size + length);
            const QByteArray session = sessionIdFromPragma(parsed->head.header("Pragma"));
            if (!session.isEmpty())
                m_session = session;
            ++m_answersOnSocket;
            // Leaves the connected state, so the next call() reconnects before it writes.
            if (parsed->head.header("Connection").compare("close", Qt::CaseInsensitive) == 0)
                m_socket->disconnectFromHost();
            return {status, body};
        }
    }

    // The server listed its callback calls in the answer; they reach the
    // caller's callback objects now, in order, on this thread.
    static void replayCallbacks(const Values& params, const QJsonArray& calls)
    {
        for (const QJsonValue& call : calls) {
            // A missing or non-numeric index becomes -1 and is skipped, as is one that names no
            // callback parameter. What execute() returns is dropped, since the server has already
            // gone on with null.
            const int ordinal = call.toObject().value(QStringLiteral("param")).toInt(-1);
            if (ordinal < 0 || ordinal >= params.size() || params[ordinal].type() != ValueType::Callback)
                continue;
            if (const CallbackPtr callback = params[ordinal].toCallback())
                callback->execute(call.toObject().value(QStringLiteral("value")));
        }
    }

    ConnectionParams m_params;
    QByteArray m_path;
    std::unique_ptr<QTcpSocket> m_socket;
    // Bytes received but not yet consumed; they belong to the current socket only.
    QByteArray m_buffer;
    QByteArray m_session;
    int m_answersOnSocket = 0;    // answers read on the current socket
    bool m_closedByPeer = false;  // the last wait ended with the socket closed
    bool m_open = false;
};

} // namespace

// Connects before it returns, so an exception from connecting reaches the caller here and not at
// the first call.
std::unique_ptr<ClientTransport> openHttpTransport(const ConnectionParams& params)
{
    return std::make_unique<HttpClientTransport>(params);
}

} // namespace prismara::rpc
