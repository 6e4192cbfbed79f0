// Outsiders who never log in: each row is what one does, then the server
// must still serve a logged-in client at once, hold no more than a small
// amount for the outsider, and leave no file behind.
#include "TestServer.h"

#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

// One limit shared by connecting, being cut off and being served. The server timeouts set in these
// tests are 400 ms or less, which leaves ample room on a slow machine.
constexpr int kBoundMs = 5000;

// Uses EXPECT because ASSERT returns without a value and so cannot be used in a function that
// returns one. After a failed connect the caller still gets a socket, just not a connected one.
std::unique_ptr<QTcpSocket> rawSocket(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(kBoundMs));
    return socket;
}

// Keeps sending stream chunks for a slot until the server closes the
// connection or `total` bytes are out; the bytes sent.
qint64 floodStream(QTcpSocket& socket, int slot, qint64 total)
{
    // The frame is encoded once and written again and again, since every chunk for a slot looks
    // the same. The result counts payload handed to the socket, without frame overhead, so it can
    // run slightly ahead of what the server has received.
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = slot;
    chunk.data = QByteArray(256 * 1024, 'x');
    const QByteArray frame = frameOf(chunk);
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (sent < total && clock.elapsed() < 20000 && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write(frame);
        sent += chunk.data.size();
        // Holds back once more than 1 MiB is queued, about four frames. Without this QTcpSocket
        // would buffer the entire flood in memory, and the count would reach the total however
        // little the server accepted.
        while (socket.bytesToWrite() > 1024 * 1024 && socket.state() == QAbstractSocket::ConnectedState
               && clock.elapsed() < 20000)
            socket.waitForBytesWritten(200);
    }
    // A stalled server also ends the loop, after 20 seconds, with less than the total sent. A
    // short count therefore does not prove a close; callers check that with closedWithin().
    return sent;
}

// True when the server closes the connection within the time.
bool closedWithin(QTcpSocket& socket, int ms)
{
    // No event loop runs here, so the socket notices a close only inside the wait call. Data that
    // arrives meanwhile is read and dropped.
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < ms) {
        socket.waitForReadyRead(50);
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// The logged-in client answers, and quickly.
void expectServing(Connection& client)
{
    // The time is measured around the call, so a server that answers only after working through an
    // outsider's data fails too.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
    EXPECT_LT(clock.elapsed(), kBoundMs);
}

// Logs in before the outsider connects, so the session already exists when the pressure starts.
std::unique_ptr<Connection> loggedIn(TestServer& server, Wire wire)
{
    auto client = server.connect(wire);
    client->call(QStringLiteral("TTest.Login"), {Value::text(QStringLiteral("admin"))});
    return client;
}

// Every server in these tests demands a login; the optional function adjusts just the limits that
// a test is about.
ServerOptions guarded(std::function<void(ServerConfig&)> configure = {})
{
    ServerOptions options;
    options.requireLogin = true;
    options.configure = std::move(configure);
    return options;
}

// Only fills the callback parameter when a call is encoded by hand. The raw socket that sends it
// has no code to run execute(), so the server's request stays unanswered.
class SilentCallback : public Callback {
public:
    QJsonValue execute(const QJsonValue&) override { return {}; }
};

struct StreamFlood {
    const char* name;
    QString method;  // refused, unknown, or open to anonymous peers
};

TEST(HostilePeerTest, AnonymousStreamsAreNeverStoredBeyondASmallBudget)
{
    TestServer server(guarded());
    auto client = loggedIn(server, Wire::Tcp);
    const StreamFlood rows[] = {
        {"unknown method", QStringLiteral("TNope.Upload")},
        {"method refused by the guard", QStringLiteral("TTest.Upload")},
        {"open method over the anonymous budget", QStringLiteral("TTest.PublicUpload")},
    };
    // 256 MiB, or 1024 chunks of 256 KiB: far more than a peer without a login may get the server
    // to take.
    const qint64 flood = qint64(256) * 1024 * 1024;
    for (const StreamFlood& row : rows) {
        SCOPED_TRACE(row.name);
        auto socket = rawSocket(server.port(Wire::Tcp));
        // A chunk names its stream by the parameter's position. TTest.Upload takes a text first,
        // so its stream is slot 1; the other two methods have theirs at slot 0. The buffers stay
        // empty because floodStream() supplies the data.
        const bool upload = row.method == QLatin1String("TTest.Upload");
        const Values values = upload
                                  ? Values{Value::text(QStringLiteral("x")), Value::stream(std::make_shared<QBuffer>())}
                                  : Values{Value::stream(std::make_shared<QBuffer>())};
        socket->write(frameOf(callMessage(row.method, values)));
        const qint64 sent = floodStream(*socket, upload ? 1 : 0, flood);
        // Both checks are needed: the first shows that the stream was cut short, the second that
        // the connection was really closed and not merely stalled.
        EXPECT_LT(sent, flood) << "the server took the whole stream";
        EXPECT_TRUE(closedWithin(*socket, kBoundMs));
        EXPECT_TRUE(filesIn(server.tempFolder()).isEmpty()) << filesIn(server.tempFolder()).join(' ').toStdString();
        expectServing(*client);
    }
}

TEST(HostilePeerTest, ARefusedCallWithASmallStreamGetsItsErrorAndTheConnectionGoesOn)
{
    TestServer server(guarded());
    auto socket = rawSocket(server.port(Wire::Tcp));
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = 0;
    chunk.data = QByteArray(1000, 'a');
    Message end;
    end.kind = Message::Kind::End;
    end.slot = 0;
    // Both calls go out in one write, before any answer is read. The server has to discard the
    // chunk and end of the refused call to find the start of the second one.
    socket->write(frameOf(callMessage(QStringLiteral("TNope.Upload"), {Value::stream(std::make_shared<QBuffer>())}))
                  + frameOf(chunk) + frameOf(end)
                  + frameOf(callMessage(QStringLiteral("TTest.PublicUpload"), {Value::stream(std::make_shared<QBuffer>())}))
                  + frameOf(chunk) + frameOf(end));
    FrameReader reader;
    QList<Message> answers;
    QElapsedTimer clock;
    clock.start();
    // Stops at two answers, after 200 ms of silence, or when the connection closes; the count
    // check below then reports what is missing.
    while (answers.size() < 2 && clock.elapsed() < kBoundMs && socket->waitForReadyRead(200)) {
        reader.append(socket->readAll());
        // One read may bring both answers or only part of one, so the reader keeps the bytes and
        // is drained after each read.
        while (auto frame = reader.next())
            answers.append(decodeMessage(*frame));
    }
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].kind, Message::Kind::Failure);
    EXPECT_TRUE(answers[0].error.contains(QLatin1String("not found"))) << answers[0].error.toStdString();
    EXPECT_EQ(answers[1].kind, Message::Kind::Answer);
    ASSERT_EQ(answers[1].values.size(), 1);
    // Exactly the 1000 bytes of the second stream: had the refused call's chunk been added, this
    // would be 2000.
    EXPECT_EQ(answers[1].values[0].toInt32(), 1000);
}

struct HttpAbuse {
    const char* name;
    QByteArray bytes;        // what the outsider sends, then it stays silent
    QByteArray answerStart;  // empty: the server just closes
};

TEST(HostilePeerTest, HttpHeadsAndBodiesAreBoundedInSizeAndTime)
{
    // Short timeouts let the rows that go silent finish well inside kBoundMs.
    TestServer server(guarded([](ServerConfig& c) {
        c.httpHeadTimeoutMs = 400;
        c.httpIdleTimeoutMs = 400;
    }));
    auto client = loggedIn(server, Wire::Http);
    const QByteArray post = "POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\n";
    // The first row announces 250 MiB but sends 4096 bytes, so the refusal must come from the
    // header alone. The unfinished body delivers 10 of its 1000 bytes, and the last row sends
    // nothing at all.
    const HttpAbuse rows[] = {
        {"huge anonymous body", post + "Content-Length: 262144000\r\n\r\n" + QByteArray(4096, '{'), "HTTP/1.1 413"},
        {"two Content-Length headers", post + "Content-Length: 2\r\nContent-Length: 40\r\n\r\n{}", "HTTP/1.1 400"},
        {"body that never finishes", post + "Content-Length: 1000\r\n\r\n{\"method\":", {}},
        {"head that never finishes", "POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\nX-Slow: a", {}},
        {"connection that says nothing", {}, {}},
    };
    for (const HttpAbuse& row : rows) {
        SCOPED_TRACE(row.name);
        auto socket = rawSocket(server.port(Wire::Http));
        socket->write(row.bytes);
        socket->flush();
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < kBoundMs) {
            socket->waitForReadyRead(50);
            answer += socket->readAll();
        }
        // Bytes that arrive together with the close are still in the socket's buffer after the
        // loop, so it is read once more.
        answer += socket->readAll();
        EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState) << "left open";
        // Every array starts with an empty one, so for the rows without an expected answer the
        // close is what counts.
        EXPECT_TRUE(answer.startsWith(row.answerStart)) << answer.left(80).toStdString();
        EXPECT_TRUE(filesIn(server.tempFolder()).isEmpty());
        expectServing(*client);
    }
}

// Unlike the rows above, this peer does not fall silent after its head: a server that waits for
// quiet before closing would never get rid of it.
TEST(HostilePeerTest, APeerThatGoesOnSendingARefusedBodyIsAnsweredOnceAndCutOff)
{
    TestServer server(guarded([](ServerConfig& c) { c.httpHeadTimeoutMs = 400; }));
    auto client = loggedIn(server, Wire::Http);
    auto socket = rawSocket(server.port(Wire::Http));
    socket->write("POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 262144000\r\n\r\n");
    const QByteArray block(64 * 1024, '[');
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < kBoundMs) {
        socket->write(block);
        // Waits briefly so that the blocks really leave and a close is noticed; without it the
        // loop would only fill the local buffer.
        socket->waitForBytesWritten(20);
        answer += socket->readAll();
    }
    answer += socket->readAll();
    EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState) << "left open";
    // The answer itself may be lost to the reset that the rest of the body
    // causes; it is never repeated.
    EXPECT_LE(answer.count("HTTP/1.1 413"), 1);
    expectServing(*client);
}

TEST(HostilePeerTest, ALargeBodyOfALoggedInSessionWaitsInAFileAndIsRemoved)
{
    // The body carries 3 MiB, 48 times the 64 KiB that may stay in memory, so it has to take the
    // path through a file.
    TestServer server(guarded([](ServerConfig& c) { c.httpMemoryBodyBytes = 64 * 1024; }));
    auto client = loggedIn(server, Wire::Http);
    const QByteArray bytes(3 * 1024 * 1024, 'b');
    const Values out = client->call(QStringLiteral("TTest.Echo"),
                                    {Value::text(QStringLiteral("t")), Value::int32(1), Value::int16(2),
                                     Value::real(3.5), Value::boolean(true), Value::bytes(bytes)});
    ASSERT_GE(out.size(), 6);
    // The byte block is the sixth parameter and comes back at the same index. Comparing all of it
    // shows that nothing was lost or cut on the way through the file.
    EXPECT_EQ(out[5].toBytes(), bytes);
    EXPECT_TRUE(filesIn(server.tempFolder()).isEmpty());
}

TEST(HostilePeerTest, AnonymousSessionsExpireAndAreCappedPerAddress)
{
    // The cap applies per address and all clients here connect from the local host, so the two
    // logged-in ones also show that they are not held to the anonymous limits.
    TestServer server(guarded([](ServerConfig& c) {
        c.anonymousIdleTimeoutMs = 300;
        c.maxAnonymousSessionsPerAddress = 4;
    }));
    auto tcpClient = loggedIn(server, Wire::Tcp);
    auto httpClient = loggedIn(server, Wire::Http);

    // Past the cap, new anonymous connections are closed at once.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(rawSocket(server.port(Wire::Tcp)));
    // The pause and up to 8 × 20 ms of waiting below add up to about 260 ms, under the 300 ms idle
    // limit. Connections found closed at this point thus fell to the cap and not to their age.
    QThread::msleep(100);
    int open = 0;
    for (auto& socket : idle) {
        // The wait lets the socket notice a close; without it state() would still report the old
        // connection.
        socket->waitForReadyRead(20);
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    EXPECT_LE(open, 4);
    // The rest expire after the anonymous idle time; logged-in ones stay.
    for (auto& socket : idle)
        EXPECT_TRUE(closedWithin(*socket, kBoundMs));
    expectServing(*tcpClient);
    expectServing(*httpClient);
    QElapsedTimer clock;
    clock.start();
    // A closed socket and the removal of its session need not coincide, so the count is polled
    // until only the two logged-in clients remain.
    while (server.server().sessionCount() > 2 && clock.elapsed() < kBoundMs)
        QThread::msleep(20);
    EXPECT_EQ(server.server().sessionCount(), 2);
}

TEST(HostilePeerTest, StopEndsWithinItsBoundEvenWithStuckPeers)
{
    // The grace period is 300 ms and stop() is allowed 3000, so the check catches a stop that
    // hangs on a peer without depending on exact timing.
    TestServer server(guarded([](ServerConfig& c) { c.shutdownGraceMs = 300; }));
    // A client that never answers a callback.
    auto callback = rawSocket(server.port(Wire::Tcp));
    callback->write(frameOf(callMessage(QStringLiteral("TTest.Login"), {Value::text(QStringLiteral("u"))})));
    callback->write(frameOf(callMessage(QStringLiteral("TTest.Progress"),
                                        {Value::int32(3), Value::callback(std::make_shared<SilentCallback>())})));
    // A logged-in upload that stops halfway.
    auto upload = rawSocket(server.port(Wire::Tcp));
    upload->write(frameOf(callMessage(QStringLiteral("TTest.Login"), {Value::text(QStringLiteral("u"))})));
    upload->write(frameOf(callMessage(QStringLiteral("TTest.Upload"),
                                      {Value::text(QStringLiteral("x")), Value::stream(std::make_shared<QBuffer>())})));
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = 1;
    chunk.data = QByteArray(1000, 'u');
    // One chunk and no end message: the upload stays open and its data incomplete when the server
    // is stopped.
    upload->write(frameOf(chunk));
    callback->flush();
    upload->flush();
    // Gives the server time to start both calls. If stop() ran sooner, it might find nothing stuck
    // and the test would prove little.
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    server.server().stop();
    EXPECT_LT(clock.elapsed(), 3000);
    // The half-received upload must leave no file either, although its call never finished
    // normally.
    EXPECT_TRUE(filesIn(server.tempFolder()).isEmpty());
}

} // namespace
