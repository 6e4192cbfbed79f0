// The client's side of a kept-alive connection that the server closes as
// idle at the moment the next request goes out.
#include "platform/rpc/ClientTransport.h"
#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/RpcError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace prismara::rpc;

namespace {

const QByteArray kAnswer = R"({"result":[],"types":[]})";

QByteArray Ok()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(kAnswer.size()) + "\r\n\r\n" + kAnswer;
}

// Waits until a whole request (head and body) has arrived; empty on timeout.
QByteArray ReadRequest(QTcpSocket& socket)
{
    QByteArray bytes;
    while (socket.waitForReadyRead(5000)) {
        bytes += socket.readAll();
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            continue;
        const qsizetype at = bytes.toLower().indexOf("content-length:");
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        const qsizetype length = bytes.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
        if (bytes.size() >= headEnd + 4 + length)
            return bytes;
    }
    return {};
}

// A scripted peer on its own thread. On the first connection it answers
// `answersBeforeClose` requests, then closes when the next request's first
// bytes arrive, as a server whose idle timer fired just then; it answers
// every request of any later connection and counts them.
class ClosingPeer {
public:
    explicit ClosingPeer(int answersBeforeClose)
    {
        std::promise<quint16> port;
        auto portReady = port.get_future();
        worker_ = std::thread([this, answersBeforeClose, &port] {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost);
            port.set_value(listener.serverPort());
            if (!listener.waitForNewConnection(5000))
                return;
            std::unique_ptr<QTcpSocket> first(listener.nextPendingConnection());
            for (int i = 0; i < answersBeforeClose; ++i) {
                if (ReadRequest(*first).isEmpty())
                    return;
                first->write(Ok());
                first->waitForBytesWritten(5000);
            }
            if (!first->waitForReadyRead(5000))
                return;
            first->abort();   // that request is never read
            while (listener.waitForNewConnection(1000)) {
                std::unique_ptr<QTcpSocket> next(listener.nextPendingConnection());
                ++laterConnections;
                if (!ReadRequest(*next).isEmpty()) {
                    next->write(Ok());
                    next->waitForBytesWritten(5000);
                }
                next->waitForDisconnected(1000);
            }
        });
        port_ = portReady.get();
    }
    ~ClosingPeer() { worker_.join(); }

    quint16 port() const { return port_; }
    std::atomic<int> laterConnections{0};

private:
    std::thread worker_;
    quint16 port_ = 0;
};

ConnectionParams ParamsFor(quint16 port)
{
    ConnectionParams params;
    params.protocol = ConnectionParams::Protocol::Http;
    params.host = QStringLiteral("127.0.0.1");
    params.port = port;
    params.connectTimeoutMs = 2000;
    params.callTimeoutMs = 5000;
    return params;
}

} // namespace

TEST(HttpKeepAlive, ARequestCutByAnIdleCloseGoesOnceMoreOnAFreshConnection)
{
    ClosingPeer peer(1);
    auto client = openHttpTransport(ParamsFor(peer.port()));
    EXPECT_NO_THROW(client->call(QStringLiteral("T.First"), {}));
    EXPECT_NO_THROW(client->call(QStringLiteral("T.Second"), {}));
    client->close();
    EXPECT_EQ(peer.laterConnections.load(), 1);
}

TEST(HttpKeepAlive, AConnectionClosedUnderItsFirstRequestIsAnErrorNotARetry)
{
    // Nothing says the server did not read a request sent on a new
    // connection, so it is never sent twice.
    ClosingPeer peer(0);
    auto client = openHttpTransport(ParamsFor(peer.port()));
    EXPECT_THROW(client->call(QStringLiteral("T.First"), {}), TransportError);
    client->close();
    EXPECT_EQ(peer.laterConnections.load(), 0);
}
