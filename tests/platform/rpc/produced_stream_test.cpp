// Streams a method writes while they are sent: whole through a sink or a
// file, failures part way, and a client too slow or gone.
#include "TestServer.h"

#include "platform/rpc/FrameChannel.h"
#include "platform/rpc/RpcError.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

// Each TEST_P below runs once over TCP and once over HTTP, and what a test may expect of a sink
// depends on the wire.
class ProducedStream : public SharedServerTest {
protected:
    // HTTP carries the stream as base64 inside JSON: a smaller one proves it.
    qint32 bigSize() const { return GetParam() == Wire::Tcp ? 30 * 1024 * 1024 + 11 : 300 * 1024 + 7; }
    // The stream is value 1 of the result, behind its size in value 0, so a sink for it is keyed
    // 1. A failAt of -1 lets the stream run to its end.
    static Values produce(Connection& c, qint32 size, qint32 failAt, const StreamSinks& sinks = {})
    {
        return c.call(QStringLiteral("TTest.Produce"), {Value::int32(size), Value::int32(failAt)}, sinks);
    }
};

TEST_P(ProducedStream, ArrivesWholeThroughASinkOrAFile)
{
    auto connection = connect();
    const qint32 size = bigSize();

    // Hashing the pieces in the order they arrive catches swapped or altered ones, which the byte
    // count alone would let through.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    qint64 received = 0;
    int pieces = 0;
    const Values sunk = produce(*connection, size, -1, {{1, [&](const char* data, qsizetype n) {
                                                             hash.addData(QByteArrayView(data, n));
                                                             received += n;
                                                             ++pieces;
                                                         }}});
    EXPECT_EQ(sunk[0].toInt32(), size);
    EXPECT_EQ(received, size);
    EXPECT_EQ(hash.result().toHex(), patternHash(size));
    if (GetParam() == Wire::Tcp)
        EXPECT_GT(pieces, 100);  // handed over as it came, not at the end
    ASSERT_EQ(sunk[1].type(), ValueType::Stream);
    // The value is still a stream, but the sink has had its bytes, so reading it gives nothing
    // rather than a second copy.
    EXPECT_EQ(sunk[1].readAllStream(), QByteArray());

    // Without a sink it lands in a temporary file, as every stream did.
    const Values filed = produce(*connection, size, -1);
    const StreamPtr file = filed[1].toStream();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), size);
    EXPECT_EQ(deviceHash(*file), patternHash(size));
}

TEST_P(ProducedStream, AFailurePartWayFailsTheCallAndTheSessionGoesOn)
{
    auto connection = connect();
    // The instance id is compared again after each failure, to show that the session was kept and
    // not replaced by a new one.
    const qint32 id = connection->call(QStringLiteral("TTest.InstanceId"), {})[0].toInt32();
    const qint32 size = bigSize();
    const qint32 failAt = size / 2;
    qint64 received = 0;
    const StreamSink counter = [&](const char*, qsizetype n) { received += n; };
    for (const bool withSink : {true, false}) {
        received = 0;
        try {
            produce(*connection, size, failAt, withSink ? StreamSinks{{1, counter}} : StreamSinks{});
            ADD_FAILURE() << "a stream that failed part way was taken as whole";
        } catch (const RpcError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The rows ran out part way"));
        }
        if (withSink && GetParam() == Wire::Tcp) {
            // Part of it had gone out before the failure.
            EXPECT_GT(received, 0);
            // Pieces handed over are not taken back when the call fails, so the owner of a sink
            // has to discard them. With failAt at 31457291 / 2 = 15728645, it can have had at most
            // that many bytes.
            EXPECT_LE(received, failAt);
        }
        // The same session answers the next call.
        EXPECT_EQ(connection->call(QStringLiteral("TTest.InstanceId"), {})[0].toInt32(), id);
    }
    EXPECT_TRUE(s_server->logLines().join(u'\n').contains(QStringLiteral("The rows ran out part way")));
    const Values whole = produce(*connection, 1000, -1);
    EXPECT_EQ(whole[1].readAllStream().size(), 1000);
}

TEST_P(ProducedStream, ASinkThatFailsFailsTheCallAndTheConnectionStaysInStep)
{
    auto connection = connect();
    int calls = 0;
    // The sink throws on its first piece. Its own exception must come out of the call, and it must
    // not be called again for whatever is still to come.
    EXPECT_THROW(produce(*connection, bigSize(), -1, {{1, [&](const char*, qsizetype) {
                                                           ++calls;
                                                           throw std::runtime_error("malformed");
                                                       }}}),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
    // Bytes left over from the abandoned stream would be taken for part of this reply, and the
    // hash would differ.
    const Values next = produce(*connection, 5000, -1);
    EXPECT_EQ(deviceHash(*next[1].toStream()), patternHash(5000));
}

INSTANTIATE_TEST_SUITE_P(Wires, ProducedStream, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

// A client on the bare protocol, to read slowly or not at all.
class RawClient {
public:
    explicit RawClient(quint16 port) : m_channel(m_socket, ChannelLimits{})
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // A fatal assertion returns from its function and cannot be used in a constructor, so a
        // failed connection is only recorded here.
        EXPECT_TRUE(m_socket.waitForConnected(5000));
    }
    // Only sends: the reply stays unread until receive() is called, which is how a test stalls the
    // server.
    void callProduce(qint32 size)
    {
        m_channel.send(callMessage(QStringLiteral("TTest.Produce"), {Value::int32(size), Value::int32(-1)}));
    }
    Message receive() { return m_channel.receive(); }
    void abort() { m_socket.abort(); }

private:
    // Must stay declared before the channel, which is built on it: members are constructed in this
    // order and destroyed in reverse.
    QTcpSocket m_socket;
    FrameChannel m_channel;
};

// Waits until the producers' written bytes stop growing.
qint64 writtenOnceSettled()
{
    qint64 last = -1;
    for (int i = 0; i < 50; ++i) {
        const qint64 now = producerStats().written;
        if (now == last)
            return now;
        last = now;
        QThread::msleep(200);
    }
    // After 50 rounds, about 10 seconds, the last reading is returned even if the count still
    // grows, and the caller's limit has to catch that.
    return last;
}

TEST(ProducedStreamOverTcp, AReaderThatStopsHoldsTheProducerBack)
{
    TestServer server;
    const qint32 size = 120 * 1024 * 1024;
    // The counters may already hold the bytes of earlier streams, so only differences from this
    // reading are compared.
    const qint64 before = producerStats().written;
    RawClient client(server.port(Wire::Tcp));
    client.callProduce(size);
    // Nothing is read: the producer waits once the socket buffers are full,
    // with a few chunks in hand, instead of producing the whole stream.
    const qint64 ahead = writtenOnceSettled() - before;
    // A producer that had not begun would look settled too, so zero has to be ruled out.
    EXPECT_GT(ahead, 0);
    EXPECT_LT(ahead, 32 * 1024 * 1024);

    ASSERT_EQ(client.receive().kind, Message::Kind::Answer);
    qint64 received = 0;
    for (;;) {
        const Message m = client.receive();
        if (m.kind == Message::Kind::End)
            break;
        ASSERT_EQ(m.kind, Message::Kind::Chunk);
        received += m.data.size();
    }
    EXPECT_EQ(received, size);
    // The pause neither lost bytes nor had any produced twice.
    EXPECT_EQ(producerStats().written - before, size);
}

TEST(ProducedStreamOverTcp, AClientThatGoesAwayStopsTheProducerAndFreesTheServer)
{
    TestServer server;
    const qint32 size = 120 * 1024 * 1024;
    const ProducerStats before = producerStats();
    {
        RawClient client(server.port(Wire::Tcp));
        client.callProduce(size);
        // Reading the answer and one chunk first makes sure that the producer is at work when the
        // connection drops.
        ASSERT_EQ(client.receive().kind, Message::Kind::Answer);
        ASSERT_EQ(client.receive().kind, Message::Kind::Chunk);
        client.abort();
    }
    const QDeadlineTimer deadline(20000);
    while (producerStats().broken == before.broken && !deadline.hasExpired())
        QThread::msleep(20);
    const ProducerStats after = producerStats();
    EXPECT_EQ(after.broken, before.broken + 1);
    EXPECT_EQ(after.ended, before.ended + 1);
    // The producer was stopped part way and did not run through the remaining bytes with nobody to
    // take them.
    EXPECT_LT(after.written - before.written, size);

    // The server goes on serving.
    auto connection = server.connect(Wire::Tcp);
    EXPECT_EQ(connection->call(QStringLiteral("TTest.Produce"), {Value::int32(2000), Value::int32(-1)})[1]
                  .readAllStream()
                  .size(),
              2000);
}

} // namespace
