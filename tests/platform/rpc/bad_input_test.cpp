// Bad bytes on the TCP transport end that connection with an error, never
// the server.
#include "TestServer.h"

#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/RpcError.h"

#include <QCborMap>
#include <QCborValue>
#include <QBuffer>
#include <QCborArray>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

// Builds the four-byte big-endian length that precedes a payload: 5 becomes 00 00 00 05. It is
// kept apart from the payload so that a case can announce a length that does not match what
// follows.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// The framing is correct here, so a refusal comes from the content alone.
QByteArray cborFrame(const QCborValue& value)
{
    return encodeFrame(value.toCbor());
}

struct BadInput {
    const char* name;
    QByteArray bytes;
    bool expectErrorMessage;  // false: the server just closes (nothing to answer)
};

TEST(BadInputTest, EachIsRefusedAndTheServerKeepsServing)
{
    ServerOptions options;
    // A limit of 1 MiB puts the announced length 0xFFFFFFF0 far above it, while the deep nesting
    // case, at 200001 bytes, stays below and reaches the decoder.
    options.maxFrameBytes = 1024 * 1024;
    TestServer server(options);
    // Opened before any bad input and used after each case, to show that an existing session is
    // not disturbed.
    auto healthy = server.connect(Wire::Tcp);

    // In CBOR 0x81 opens an array of one element, so this is 200000 arrays inside each other
    // around a single zero.
    const QByteArray deepNesting = QByteArray(200000, '\x81') + QByteArray(1, '\x00');
    const BadInput cases[] = {
        {"garbage payload", lengthPrefix(5) + "hello", true},
        {"oversized length", lengthPrefix(0xFFFFFFF0u) + "abc", true},
        {"zero length", lengthPrefix(0), true},
        {"not a map", cborFrame(QCborValue(42)), true},
        {"map without type", cborFrame(QCborMap{{QStringLiteral("m"), QStringLiteral("x")}}), true},
        {"unknown type", cborFrame(QCborMap{{QStringLiteral("t"), QStringLiteral("zap")}}), true},
        {"chunk outside a call",
         cborFrame(QCborMap{{QStringLiteral("t"), QStringLiteral("chunk")}, {QStringLiteral("s"), 0},
                            {QStringLiteral("d"), QByteArray("x")}}),
         true},
        {"call with a bad value",
         cborFrame(QCborMap{{QStringLiteral("t"), QStringLiteral("call")}, {QStringLiteral("m"), QStringLiteral("TTest.InstanceId")},
                            {QStringLiteral("p"), QCborArray{QCborArray{99, 1}}}}),
         true},
        {"deep nesting", lengthPrefix(quint32(deepNesting.size())) + deepNesting, true},
        {"huge declared byte string", lengthPrefix(9) + QByteArray("\x5b\x00\x00\x00\xff\xff\xff\xff\x00", 9), true},
        {"truncated frame", lengthPrefix(100) + "0123456789", false},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port(Wire::Tcp));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.bytes);
        socket.flush();
        // The server is still waiting for the other 90 of 100 announced bytes, so the client has
        // to hang up to end this case.
        if (!c.expectErrorMessage)
            socket.disconnectFromHost();
        // Everything the server sends until it closes.
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        // Bytes that came in together with the close can still sit in the socket's buffer after
        // the loop.
        answer += socket.readAll();
        if (c.expectErrorMessage) {
            // The loop also ends after five seconds of silence; this check tells a real close from
            // such a timeout.
            EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState) << "connection left open";
            FrameReader reader;
            reader.append(answer);
            const auto frame = reader.next();
            // An assertion, not an expectation, since the next line reads the frame.
            ASSERT_TRUE(frame.has_value());
            const Message m = decodeMessage(*frame);
            EXPECT_EQ(m.kind, Message::Kind::Failure);
            EXPECT_FALSE(m.error.isEmpty());
        }
        EXPECT_EQ(healthy->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
    }
    // A fresh client is served too.
    EXPECT_EQ(server.connect(Wire::Tcp)->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
}

TEST(BadInputTest, AStreamThatStopsHalfwayEndsOnlyThatSession)
{
    TestServer server;
    auto healthy = server.connect(Wire::Tcp);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port(Wire::Tcp));
    ASSERT_TRUE(socket.waitForConnected(5000));
    const Message call = callMessage(QStringLiteral("TTest.Upload"),
                                     {Value::text(QStringLiteral("x")), Value::stream(std::make_shared<QBuffer>())});
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    // Slot 1 is the stream's position in the parameter list, after the text in slot 0.
    chunk.slot = 1;
    chunk.data = QByteArray(1000, 'a');
    socket.write(frameOf(call) + frameOf(chunk));
    // abort() throws away whatever is still unsent, so the bytes must leave first or the server
    // might see no upload at all.
    socket.waitForBytesWritten(5000);
    socket.abort();
    // No further chunk follows, so the upload is broken off after 1000 bytes, and another session
    // must still get its answer.
    EXPECT_EQ(healthy->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
}

} // namespace
