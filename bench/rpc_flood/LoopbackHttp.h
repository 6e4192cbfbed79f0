#pragma once
// An HTTP session with the server from a chosen loopback address
// (127.0.0.x), so one machine can play many client addresses: the server
// counts login attempts per address. Blocking, for one thread.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <memory>

class QTcpSocket;

namespace prismara::bench {

class LoopbackHttpSession {
public:
    struct Answer {
        int status = 0;  // 0: no answer (connection failed or closed)
        QByteArray body;
    };

    LoopbackHttpSession(const QString& fromAddress, quint16 port);
    ~LoopbackHttpSession();

    // POST /datasnap/rpc in the session (the first starts it); reconnects
    // when the server closed the kept-alive connection.
    Answer post(const QByteArray& json, int timeoutMs = 30000);

private:
    QHostAddress from_;
    quint16 port_;
    QByteArray sessionId_;
    std::unique_ptr<QTcpSocket> socket_;
};

// The JSON body of a Login_User call.
QByteArray LoginUserBody(const QString& name, const QString& password);

} // namespace prismara::bench
