#pragma once

#include "platform/rpc/HttpHead.h"
#include "platform/rpc/Relay.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <memory>

class QTcpSocket;
class QFile;
class QTimer;

namespace prismara::rpc {

class ServerCore;
class DescriptorListener;
class Session;

// The HTTP transport, on the listener thread: parses requests, finds or
// makes the session named by "Pragma: dssession=<id>", runs the call on the
// session's thread and writes the answer when it comes back. Every
// connection has a deadline (head, body, idle); bodies above a small size
// wait in a temporary file.
class HttpService : public QObject {
public:
    explicit HttpService(ServerCore& core);
    ~HttpService() override;

    QString listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    // A held transport keeps its port and takes no connection.
    void setHeld(bool held);
    // Accepts no more connections; the open ones go on.
    void stopListening();
    void close();

private:
    struct Connection;
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray sessionId;
    };

    struct Body {
        QByteArray bytes;            // for a file body: its mapped contents
        std::shared_ptr<QFile> file; // keeps the mapping alive
    };

    void accept(qintptr descriptor);
    void onReadyRead(Connection* c);
    // False while more of the body is to come.
    bool collectBody(Connection* c, qint64 length);
    void handleRequest(Connection* c, const HttpHead& head, const Body& body);
    void dispatch(Connection* c, std::shared_ptr<Session> session, const QString& method, const Body& body,
                  const QStringList& pathParams, bool jsonForm);
    qint64 bodyLimit(const HttpHead& head) const;
    void dropLate();
    void respond(quint64 connectionId, const Response& response);
    void writeResponse(Connection* c, const Response& response);
    void drop(Connection* c);

    ServerCore& m_core;
    DescriptorListener* m_listener = nullptr;
    QHash<quint64, Connection*> m_connections;
    QTimer* m_deadlines = nullptr;
    quint64 m_nextId = 1;
    std::shared_ptr<Relay<HttpService>> m_relay;
};

} // namespace prismara::rpc
