#include "platform/rpc/HttpService.h"

#include "platform/rpc/JsonForm.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/ServerCore.h"
#include "platform/rpc/SocketFactory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <sys/socket.h>

namespace prismara::rpc {

struct HttpService::Connection {
    quint64 id = 0;
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool busy = false;          // a request is running on a session thread
    bool continueSent = false;  // "100 Continue" already written for this request
    bool keepAlive = true;
    bool closing = false;       // the last answer is out; what still comes is dropped
    bool inHead = false;        // the first bytes of a request have come
    std::optional<HttpHead> head;  // read; its body is coming
    QDeadlineTimer deadline;    // the connection is dropped past it, unless busy
    std::shared_ptr<QTemporaryFile> bodyFile;  // a large body, as it arrives
    std::weak_ptr<Session> caller;  // the session of the request running
    quint64 ticket = 0;             // and its call (CallCancel)
};

namespace {

// Calls that the server makes to a callback during an HTTP call: listed in
// the answer for the client to replay; the server gets null back.
class ListedCallback : public Callback {
public:
    ListedCallback(QJsonArray& list, int ordinal) : m_list(list), m_ordinal(ordinal) {}
    QJsonValue execute(const QJsonValue& value) override
    {
        m_list.append(QJsonObject{{QStringLiteral("param"), m_ordinal}, {QStringLiteral("value"), value}});
        return QJsonValue::Null;
    }

private:
    QJsonArray& m_list;
    int m_ordinal;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 503: return "Service Unavailable";
    case 431: return "Request Header Fields Too Large";
    default: return "Internal Server Error";
    }
}

// The path after "datasnap/", split into decoded segments; nullopt when the
// path has no "datasnap/" part. Anything before it (a URL path that a proxy
// kept) is ignored.
std::optional<QStringList> datasnapSegments(const QByteArray& target)
{
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const qsizetype at = path.indexOf("/datasnap/");
    if (at < 0)
        return std::nullopt;
    QStringList segments;
    for (const QByteArray& raw : path.mid(at + 10).split('/')) {
        if (!raw.isEmpty())
            segments.append(QUrl::fromPercentEncoding(raw));
    }
    return segments;
}

// True when bytes wait in the kernel for the socket, not yet seen by Qt.
bool hasPendingInput(QTcpSocket& socket)
{
    if (socket.bytesAvailable() > 0)
        return true;
    const qintptr descriptor = socket.socketDescriptor();
    char byte = 0;
    return descriptor >= 0 && ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

} // namespace

HttpService::HttpService(ServerCore& core)
    : QObject(&core), m_core(core), m_deadlines(new QTimer(this)), m_relay(std::make_shared<Relay<HttpService>>(this))
{
    const ServerConfig& config = m_core.config();
    const int shortest = std::min({config.httpHeadTimeoutMs, config.httpBodyTimeoutMs, config.httpIdleTimeoutMs});
    m_deadlines->start(std::clamp(shortest / 4, 20, 1000));
    connect(m_deadlines, &QTimer::timeout, this, &HttpService::dropLate);
}

HttpService::~HttpService()
{
    m_relay->cut();
    close();
}

QString HttpService::listen(const QHostAddress& address, quint16 port)
{
    m_listener = new DescriptorListener([this](qintptr d) { accept(d); }, [this] { m_core.noteShortage(true); });
    m_listener->setParent(this);
    if (!m_listener->listen(address, port))
        return QStringLiteral("Cannot listen on HTTP port %1: %2").arg(port).arg(m_listener->errorString());
    return {};
}

quint16 HttpService::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void HttpService::setHeld(bool held)
{
    if (m_listener)
        m_listener->setHeld(held);
}

void HttpService::stopListening()
{
    if (m_listener)
        m_listener->close();
}

void HttpService::dropLate()
{
    QList<Connection*> late;
    for (Connection* c : std::as_const(m_connections)) {
        if (c->busy || !c->deadline.hasExpired())
            continue;
        // An idle connection whose next request is already on its way is
        // served, not cut under a client that has just sent it.
        if (!c->inHead && !c->closing && hasPendingInput(*c->socket))
            continue;
        late.append(c);
    }
    for (Connection* c : late)
        drop(c);
}

void HttpService::close()
{
    stopListening();
    const auto connections = m_connections;
    for (Connection* c : connections)
        drop(c);
}

void HttpService::accept(qintptr descriptor)
{
    QTcpSocket* socket = acceptSocket(descriptor, m_core.tls());
    if (!socket)
        return;
    auto* c = new Connection;
    c->id = m_nextId++;
    c->socket = socket;
    c->deadline = QDeadlineTimer(m_core.config().httpIdleTimeoutMs);
    socket->setParent(this);
    // A peer that sends while its request runs waits on the kernel's buffer,
    // not on ours.
    socket->setReadBufferSize(kMaxHttpHeadBytes);
    m_connections.insert(c->id, c);
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id = c->id] {
        Connection* gone = m_connections.value(id);
        if (!gone)
            return;
        // Nobody is left to answer: the request's statement stops.
        if (const auto session = gone->caller.lock(); session && gone->busy)
            session->callCancel().cancel(gone->ticket);
        drop(gone);
    });
}

void HttpService::drop(Connection* c)
{
    m_connections.remove(c->id);
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}

void HttpService::onReadyRead(Connection* c)
{
    if (c->busy)
        return;  // the next request waits until this one is answered
    if (c->closing) {
        c->socket->skip(c->socket->bytesAvailable());
        return;
    }
    c->buffer += c->socket->readAll();
    const ServerConfig& config = m_core.config();
    if (!c->inHead && !c->buffer.isEmpty()) {
        c->inHead = true;
        c->deadline = QDeadlineTimer(config.httpHeadTimeoutMs);
    }
    try {
        if (!c->head) {
            const std::optional<ParsedHead> parsed = parseHttpHead(c->buffer);
            if (!parsed)
                return;
            const HttpHead& head = parsed->head;
            if (head.hasHeader("Transfer-Encoding")) {
                c->keepAlive = false;
                writeResponse(c, {411, jsonErrorBody(QStringLiteral("Send the body with a Content-Length")), {}});
                return;
            }
            const qint64 length = head.contentLength();
            const qint64 limit = bodyLimit(head);
            if (length > limit) {
                c->keepAlive = false;
                writeResponse(c, {413, jsonErrorBody(QStringLiteral("The request body is too large")), {}});
                return;
            }
            const bool anonymous = limit < config.maxHttpBodyBytes;
            c->deadline = QDeadlineTimer(anonymous ? config.httpHeadTimeoutMs : config.httpBodyTimeoutMs);
            if (length > config.httpMemoryBodyBytes) {
                const QString folder = config.limits.tempFolder.isEmpty() ? QDir::tempPath() : config.limits.tempFolder;
                c->bodyFile = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("http-XXXXXX.tmp")));
                if (!c->bodyFile->open()) {
                    c->bodyFile.reset();
                    c->keepAlive = false;
                    writeResponse(c, {500, jsonErrorBody(QStringLiteral("Cannot store the request body")), {}});
                    return;
                }
            }
            c->head = head;
            c->buffer.remove(0, parsed->size);
        }
        const HttpHead head = *c->head;
        const qint64 length = head.contentLength();
        if (!collectBody(c, length)) {
            if (!c->continueSent && head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
                c->continueSent = true;
                c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        Body body;
        if (c->bodyFile) {
            body.file = std::move(c->bodyFile);
            uchar* mapped = length > 0 ? body.file->map(0, length) : nullptr;
            if (length > 0 && !mapped)
                throw RpcError(QStringLiteral("Cannot read the stored request body"));
            body.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), length);
        } else {
            body.bytes = c->buffer.left(length);
            c->buffer.remove(0, length);
        }
        c->continueSent = false;
        c->inHead = false;
        c->head.reset();
        const QByteArray connection = head.header("Connection");
        c->keepAlive = head.third == "HTTP/1.1" ? connection.compare("close", Qt::CaseInsensitive) != 0
                                                : connection.compare("keep-alive", Qt::CaseInsensitive) == 0;
        handleRequest(c, head, body);
    } catch (const ProtocolError& e) {
        c->keepAlive = false;
        writeResponse(c, {e.message().contains(QLatin1String("too long")) ? 431 : 400, jsonErrorBody(e.message()), {}});
    } catch (const RpcError& e) {
        c->keepAlive = false;
        writeResponse(c, {500, jsonErrorBody(e.message()), {}});
    }
}

bool HttpService::collectBody(Connection* c, qint64 length)
{
    if (!c->bodyFile)
        return c->buffer.size() >= length;
    const qint64 missing = length - c->bodyFile->size();
    const QByteArray part = c->buffer.left(missing);
    if (c->bodyFile->write(part) != part.size())
        throw RpcError(QStringLiteral("Cannot store the request body"));
    c->buffer.remove(0, part.size());
    return c->bodyFile->size() >= length;
}

qint64 HttpService::bodyLimit(const HttpHead& head) const
{
    // Only a session that has logged in may send a large body.
    const QByteArray id = sessionIdFromPragma(head.header("Pragma"));
    const std::shared_ptr<Session> session = id.isEmpty() ? nullptr : m_core.findSession(QString::fromLatin1(id));
    const ServerConfig& config = m_core.config();
    if (!session || m_core.isAnonymous(*session))
        return std::min(config.anonymousHttpBodyBytes, config.maxHttpBodyBytes);
    return config.maxHttpBodyBytes;
}

void HttpService::handleRequest(Connection* c, const HttpHead& head, const Body& body)
{
    const std::optional<QStringList> segments = datasnapSegments(head.second);
    const bool rpc = segments && segments->size() == 1 && segments->first() == QLatin1String("rpc");
    const bool rest = segments && segments->size() >= 3 && segments->first() == QLatin1String("rest");
    if (!rpc && !rest) {
        writeResponse(c, {404, jsonErrorBody(QStringLiteral("Not found")), {}});
        return;
    }
    if ((rpc && head.first != "POST") || (rest && head.first != "GET")) {
        writeResponse(c, {405, jsonErrorBody(QStringLiteral("Use POST for rpc and GET for rest")), {}});
        return;
    }

    std::shared_ptr<Session> session;
    const QByteArray requested = sessionIdFromPragma(head.header("Pragma"));
    if (requested.isEmpty()) {
        session = m_core.newSession(Session::Transport::Http, c->socket->peerAddress().toString());
        if (!session) {
            c->keepAlive = false;
            writeResponse(c, {503, jsonErrorBody(QStringLiteral("The server is busy; try again later")), {}});
            return;
        }
    } else {
        session = m_core.findSession(QString::fromLatin1(requested));
        if (!session || session->transport() != Session::Transport::Http) {
            writeResponse(c, {404, jsonErrorBody(QStringLiteral("Session %1 not found or expired")
                                                     .arg(QString::fromLatin1(requested.left(64)))), {}});
            return;
        }
    }
    if (rpc) {
        dispatch(c, session, QString(), body, {}, true);
    } else {
        const QString method = segments->at(1) + QLatin1Char('.') + segments->at(2);
        dispatch(c, session, method, {}, segments->mid(3), false);
    }
}

void HttpService::dispatch(Connection* c, std::shared_ptr<Session> session, const QString& restMethod,
                           const Body& body, const QStringList& pathParams, bool jsonForm)
{
    c->busy = true;
    c->deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    session->setBusy(true);
    session->touch();
    c->caller = session;
    c->ticket = session->callCancel().issueTicket();
    const quint64 connectionId = c->id;
    // The job holds only what outlives the service: a call left running past
    // a stop finishes without it.
    const ServerConfig& config = m_core.config();
    // A request that finds the session moved by the one before it follows.
    Session::run(session, [relay = m_relay, registry = m_core.sharedRegistry(), log = config.log,
                           tempFolder = config.limits.tempFolder, session, connectionId, ticket = c->ticket,
                           restMethod, body, pathParams, jsonForm] {
        // A stop past its grace, or the request's connection closing,
        // cancels the call's statement (CallCancel.h).
        std::optional<CallCancel::CallScope> callScope;
        callScope.emplace(*session, ticket);
        Response response;
        response.sessionId = session->id().toLatin1();
        QJsonArray callbacks;
        try {
            if (session->isStopping())
                throw RpcError(StoppingText());
            QString name = restMethod;
            QJsonArray params;
            if (jsonForm) {
                const JsonRequest request = parseJsonRequest(body.bytes);
                name = request.method;
                params = request.params;
            }
            const MethodInfo& method = registry->resolve(*session, name);
            const Values values =
                jsonForm ? valuesFromJson(method, params,
                                          [&callbacks](int i) { return std::make_shared<ListedCallback>(callbacks, i); },
                                          tempFolder)
                         : valuesFromPath(method, pathParams);
            Values results = registry->execute(*session, method, values, log);
            // The answer's length comes first here: a produced stream is run
            // into a file before the answer is made.
            try {
                materializeStreams(results, tempFolder);
            } catch (const std::exception& e) {
                if (log)
                    log(QStringLiteral("ServerError") + QString::fromUtf8(e.what()));
                throw;
            }
            response.body = jsonAnswerBody(results, callbacks);
        } catch (const ProtocolError& e) {
            response.status = 400;
            response.body = jsonErrorBody(e.message());
        } catch (const RpcError& e) {
            response.status = 500;
            response.body = jsonErrorBody(e.message());
        } catch (const std::exception& e) {
            response.status = 500;
            response.body = jsonErrorBody(QString::fromUtf8(e.what()));
        }
        // The call is over before its answer can bring the next request,
        // which may start on another thread (after the move below): ending
        // the scope later would name no call running while that one runs,
        // and its connection closing would not cancel it.
        callScope.reset();
        // Signed in, the session's next calls run on a work lane.
        if (session->onGateLane())
            session->moveTo(session->pickLane());
        session->touch();
        session->setBusy(false);
        relay->post([connectionId, response](HttpService& service) { service.respond(connectionId, response); });
    });
}

void HttpService::respond(quint64 connectionId, const Response& response)
{
    Connection* c = m_connections.value(connectionId);
    if (!c)
        return;
    c->busy = false;
    c->deadline = QDeadlineTimer(m_core.config().httpIdleTimeoutMs);
    writeResponse(c, response);
    if (m_connections.contains(connectionId) && c->keepAlive && (!c->buffer.isEmpty() || c->socket->bytesAvailable() > 0))
        onReadyRead(c);
}

void HttpService::writeResponse(Connection* c, const Response& response)
{
    QByteArray out;
    out.reserve(response.body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: application/json; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.sessionId.isEmpty())
        out += "Pragma: dssession=" + response.sessionId + "\r\n";
    out += c->keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += response.body;
    c->socket->write(out);
    c->socket->flush();
    if (!c->keepAlive) {
        // A peer that goes on sending (the rest of a refused body) is read
        // past, not kept, and cut off after the head time.
        c->closing = true;
        c->buffer.clear();
        c->head.reset();
        c->bodyFile.reset();
        c->deadline = QDeadlineTimer(m_core.config().httpHeadTimeoutMs);
        c->socket->disconnectFromHost();
    }
}

} // namespace prismara::rpc
