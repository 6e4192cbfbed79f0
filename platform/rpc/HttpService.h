#pragma once

#include "platform/rpc/HttpHead.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

class QTcpSocket;

namespace prismara::rpc {

class ServerCore;
class DescriptorListener;
class Session;

// The HTTP transport, on the listener thread: parses requests, finds or
// makes the session named by "Pragma: dssession=<id>", runs the call on the
// session's thread and writes the answer when it comes back.
class HttpService : public QObject {
public:
    explicit HttpService(ServerCore& core);
    ~HttpService() override;

    QString listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    void close();

private:
    struct Connection;
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray sessionId;
    };

    void accept(qintptr descriptor);
    void onReadyRead(Connection* c);
    void handleRequest(Connection* c, const HttpHead& head, const QByteArray& body);
    void dispatch(Connection* c, std::shared_ptr<Session> session, const QString& method, const QByteArray& body,
                  const QStringList& pathParams, bool jsonForm);
    void respond(quint64 connectionId, const Response& response);
    void writeResponse(Connection* c, const Response& response);
    void drop(Connection* c);

    ServerCore& m_core;
    DescriptorListener* m_listener = nullptr;
    QHash<quint64, Connection*> m_connections;
    quint64 m_nextId = 1;
};

} // namespace prismara::rpc
