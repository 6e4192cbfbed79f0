/*
 * Exchanges messages and stream contents over a TCP socket. Each stream travels as Chunk messages
 * closed by an End, in the order of the value list, so sender and receiver must walk the same
 * slots in step. Sending reads a device or runs a producer and holds back while the socket is
 * behind; receiving writes to a temporary file or a sink. Errors that leave the wire in step are
 * kept apart from those that break it, and m_streamBytes counts the stream being read.
 */
#include "platform/rpc/FrameChannel.h"

#include "platform/rpc/RpcError.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <algorithm>
#include <exception>
#include <functional>

namespace prismara::rpc {

// The reader takes its limit from m_limits because the parameter has been moved from by then;
// m_limits must therefore be declared before m_reader.
FrameChannel::FrameChannel(QTcpSocket& socket, ChannelLimits limits)
    : m_socket(socket), m_limits(std::move(limits)), m_reader(m_limits.maxFrameBytes)
{
}

void FrameChannel::send(const Message& message)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        throw TransportError(QStringLiteral("Connection is closed"));
    const QByteArray frame = encodeFrame(encodeMessage(message));
    if (m_socket.write(frame) != frame.size())
        throw TransportError(QStringLiteral("Cannot send: %1").arg(m_socket.errorString()));
    // Hands over what the socket takes at once without waiting; the waiting for a slow peer is in
    // throttle().
    m_socket.flush();
}

void FrameChannel::readAvailable()
{
    if (m_socket.bytesAvailable() > 0)
        m_reader.append(m_socket.readAll());
}

std::optional<Message> FrameChannel::tryReceive()
{
    readAvailable();
    if (auto payload = m_reader.next())
        return decodeMessage(*payload);
    return std::nullopt;
}

Message FrameChannel::receive()
{
    for (;;) {
        // Tried before the state check, so messages that arrived ahead of a disconnect are still
        // delivered.
        if (auto message = tryReceive())
            return *message;
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw TransportError(QStringLiteral("Connection closed by the peer"));
        // The timeout limits silence, not the whole message: each arrival of data starts the wait
        // anew.
        if (!m_socket.waitForReadyRead(m_limits.ioTimeoutMs)) {
            // The wait can fail although bytes are there, for example when the peer sent and then
            // closed; they are read before giving up.
            if (m_socket.bytesAvailable() > 0)
                continue;
            if (m_socket.error() == QAbstractSocket::SocketTimeoutError
                && m_socket.state() == QAbstractSocket::ConnectedState)
                throw TransportError(QStringLiteral("No answer within %1 ms").arg(m_limits.ioTimeoutMs));
            throw TransportError(QStringLiteral("Connection closed by the peer"));
        }
    }
}

void FrameChannel::throttle()
{
    // Keep the socket's send buffer to a few chunks so a large stream never
    // sits in memory.
    while (m_socket.bytesToWrite() > 4 * m_limits.chunkBytes) {
        if (!m_socket.waitForBytesWritten(m_limits.ioTimeoutMs))
            throw TransportError(QStringLiteral("Cannot send: %1").arg(m_socket.errorString()));
    }
}

namespace {

// What a producer writes: gathered into chunks of the channel's size, each
// sent as soon as it is full. A failed send is remembered and every later
// write fails, so the producer stops at its next write.
class ChunkWriter : public QIODevice {
public:
    ChunkWriter(int chunkBytes, std::function<void(const QByteArray&)> sendChunk)
        : m_chunkBytes(chunkBytes), m_sendChunk(std::move(sendChunk))
    {
        m_pending.reserve(chunkBytes);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Sends what is left; rethrows a failed send.
    void finish()
    {
        if (!m_failure && !m_pending.isEmpty())
            sendPending();
        rethrowFailure();
    }

    void rethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_failure)
            return -1;
        qint64 done = 0;
        while (done < size) {
            // Takes what still fits in the chunk. With chunks of 10 bytes and 7 pending, a write
            // of 8 adds 3, sends the full chunk and keeps the other 5.
            const qint64 n = std::min<qint64>(size - done, m_chunkBytes - m_pending.size());
            m_pending.append(data + done, n);
            done += n;
            if (m_pending.size() >= m_chunkBytes && !sendPending())
                return -1;
        }
        return size;
    }

private:
    bool sendPending()
    {
        try {
            m_sendChunk(m_pending);
            // Empties the buffer but keeps its allocation for the next chunk.
            m_pending.resize(0);
            return true;
        } catch (const RpcError& e) {
            // The exception is stored instead of passing through the producer's code, which sees
            // an ordinary write error; finish() or rethrowFailure() raises it again.
            m_failure = std::current_exception();
            setErrorString(e.message());
            return false;
        }
    }

    int m_chunkBytes;
    std::function<void(const QByteArray&)> m_sendChunk;
    QByteArray m_pending;
    std::exception_ptr m_failure;
};

// Rethrows the stored exception to sort it by type, since an exception_ptr cannot be inspected
// directly.
QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RpcError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The stream failed");
    }
}

} // namespace

void FrameChannel::sendEnd(int slot)
{
    Message end;
    end.kind = Message::Kind::End;
    end.slot = slot;
    send(end);
}

void FrameChannel::sendDevice(int slot, QIODevice& device)
{
    QByteArray buffer(m_limits.chunkBytes, Qt::Uninitialized);
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = slot;
    for (;;) {
        const qint64 n = device.read(buffer.data(), buffer.size());
        if (n < 0)
            throw RpcError(QStringLiteral("Cannot read stream: %1").arg(device.errorString()));
        if (n == 0)
            break;
        // Refers to the buffer without copying. That holds because send() has encoded the bytes
        // into its own frame before the next read overwrites them.
        chunk.data = QByteArray::fromRawData(buffer.constData(), n);
        send(chunk);
        throttle();
    }
    sendEnd(slot);
}

QString FrameChannel::sendProduced(int slot, const StreamProducer& producer)
{
    ChunkWriter out(m_limits.chunkBytes, [this, slot](const QByteArray& data) {
        Message chunk;
        chunk.kind = Message::Kind::Chunk;
        chunk.slot = slot;
        chunk.data = data;
        send(chunk);
        throttle();
    });
    std::exception_ptr failure;
    try {
        producer(out);
        // Sends the last, partly filled chunk. It must come before the End, and it also throws
        // when the producer ignored a failed write.
        out.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    // A peer that went away ends the connection; the producer's own failure
    // ends only the call.
    out.rethrowFailure();
    // The End goes out only after a complete run, so the receiver never takes a partial stream for
    // a whole one.
    if (!failure) {
        sendEnd(slot);
        return {};
    }
    // Takes the place of the End, and receiveStreamPart raises its text on the other side. The
    // connection stays usable, so the text is returned instead of thrown.
    Message fault;
    fault.kind = Message::Kind::Failure;
    fault.error = exceptionText(failure);
    send(fault);
    return fault.error;
}

QString FrameChannel::sendStreams(const Values& values)
{
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() != ValueType::Stream)
            continue;
        if (const auto producer = values[slot].toStreamProducer()) {
            // The first failure ends the sending: the streams after it are not sent, and the
            // receiver does not wait for them. An empty return means that none failed.
            const QString failure = sendProduced(slot, *producer);
            if (!failure.isEmpty())
                return failure;
        } else if (const StreamPtr device = values[slot].toStream()) {
            sendDevice(slot, *device);
        }
    }
    return {};
}

Message FrameChannel::receiveStreamPart(int slot, bool answer)
{
    Message m = receive();
    // Tested before the slot, because a failure ends the whole answer whichever stream is being
    // read. Outside an answer the same message is refused as a protocol error below.
    if (answer && m.kind == Message::Kind::Failure)
        throw RpcError(m.error);
    if (m.slot != slot || (m.kind != Message::Kind::Chunk && m.kind != Message::Kind::End))
        throw ProtocolError(QStringLiteral("Expected the contents of stream %1").arg(slot));
    // The total runs over the chunks of one stream, so each caller sets m_streamBytes to 0 before
    // its first part.
    if (m.kind == Message::Kind::Chunk && (m_streamBytes += m.data.size()) > m_limits.maxStreamBytes)
        throw ProtocolError(QStringLiteral("Stream exceeds the limit of %1 bytes").arg(m_limits.maxStreamBytes));
    return m;
}

// The budget is taken by reference so that several streams draw on one allowance; a negative one
// means no such limit. With 100 left, chunks of 60 and 50 bring it to 40 and then -10, which
// throws before the second is written.
StreamPtr FrameChannel::receiveStream(int slot, qint64& budget, bool answer)
{
    const QString folder = m_limits.tempFolder.isEmpty() ? QDir::tempPath() : m_limits.tempFolder;
    auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("rpc-XXXXXX.tmp")));
    if (!file->open())
        throw RpcError(QStringLiteral("Cannot create a temporary file in %1").arg(folder));
    m_streamBytes = 0;
    for (;;) {
        const Message m = receiveStreamPart(slot, answer);
        if (m.kind == Message::Kind::End)
            break;
        if (budget >= 0 && (budget -= m.data.size()) < 0)
            throw ProtocolError(QStringLiteral("Streams exceed the limit of this session"));
        if (file->write(m.data) != m.data.size())
            throw RpcError(QStringLiteral("Cannot write temporary file: %1").arg(file->errorString()));
    }
    // Rewound so that the caller reads from the first byte. The temporary file is removed when its
    // last owner lets go of it.
    if (!file->flush() || !file->seek(0))
        throw RpcError(QStringLiteral("Cannot write temporary file: %1").arg(file->errorString()));
    return file;
}

std::exception_ptr FrameChannel::receiveIntoSink(int slot, const StreamSink& sink)
{
    // A sink that fails leaves the rest of the stream on the wire: it is read
    // past, so the connection stays in step, and the sink's error is handed
    // back (a failure the server sent is thrown and wins over it).
    std::exception_ptr sinkFailure;
    m_streamBytes = 0;
    for (;;) {
        const Message m = receiveStreamPart(slot, true);
        if (m.kind == Message::Kind::End)
            break;
        // Still loops to the End, but no longer calls a sink that has thrown.
        if (sinkFailure)
            continue;
        try {
            sink(m.data.constData(), m.data.size());
        } catch (...) {
            sinkFailure = std::current_exception();
        }
    }
    return sinkFailure;
}

void FrameChannel::receiveStreams(Values& values, qint64 budget)
{
    for (int slot = 0; slot < values.size(); ++slot) {
        // A stream value without a device marks contents still to come. The budget spans all
        // slots, while the limit per stream starts over for each.
        if (values[slot].type() == ValueType::Stream && !values[slot].toStream())
            values[slot] = Value::stream(receiveStream(slot, budget, false));
    }
}

void FrameChannel::receiveAnswerStreams(Values& values, const StreamSinks& sinks)
{
    // Once a stream fails, the ones after it never come: a sink's failure is
    // kept until every stream was read, a failure of the server ends at once.
    std::exception_ptr sinkFailure;
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() != ValueType::Stream || values[slot].toStream())
            continue;
        const auto sink = sinks.constFind(slot);
        if (sink == sinks.cend()) {
            // Lifts only the shared budget; the limit per stream still holds.
            qint64 unlimited = -1;
            values[slot] = Value::stream(receiveStream(slot, unlimited, true));
            continue;
        }
        const std::exception_ptr failure = receiveIntoSink(slot, *sink);
        // Keeps the first sink's error; later sinks still receive their streams.
        if (!sinkFailure)
            sinkFailure = failure;
        values[slot] = Value::stream(BytesStream({}));
    }
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
}

// Looks ahead without waiting or consuming, so each call starts again at the first unread frame.
// True means that reading the streams need not wait, either because all have arrived or because
// what is there will be refused. A frame over the limit throws from peek().
bool FrameChannel::streamsArrived(const Values& values, qint64 budget)
{
    QList<int> pending;
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() == ValueType::Stream && !values[slot].toStream())
            pending.append(slot);
    }
    if (pending.isEmpty())
        return true;
    // A peer that declares a frame above the budget is refused from its header.
    m_reader.setMaxFrameBytes(std::min(m_limits.maxFrameBytes, budget + 4096));
    readAvailable();
    qsizetype cursor = 0;
    qint64 total = 0;
    for (qsizetype i = 0; i < pending.size();) {
        const std::optional<QByteArray> payload = m_reader.peek(cursor);
        if (!payload)
            return false;
        const Message m = decodeMessage(*payload);
        if (m.slot != pending[i] || (m.kind != Message::Kind::Chunk && m.kind != Message::Kind::End))
            return true;  // the read that follows refuses it
        // Only an End moves on to the next stream. With slots 1 and 3 pending, the frames Chunk 1,
        // End 1, Chunk 3 still give false until End 3 is there.
        if (m.kind == Message::Kind::End)
            ++i;
        else if ((total += m.data.size()) > budget)
            return true;
    }
    return true;
}

// Reads past announced stream contents without storing them, so that the next receive() finds a
// message and not a leftover chunk. The budget covers all streams together, and refusal is the
// error text once it is exceeded. Unlike in receiveStream, a negative budget does not mean
// unlimited: the first chunk would throw.
void FrameChannel::discardStreams(const Values& values, qint64 budget, const QString& refusal)
{
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() != ValueType::Stream || values[slot].toStream())
            continue;
        for (;;) {
            const Message m = receive();
            if (m.slot != slot || (m.kind != Message::Kind::Chunk && m.kind != Message::Kind::End))
                throw ProtocolError(QStringLiteral("Expected the contents of stream %1").arg(slot));
            if (m.kind == Message::Kind::End)
                break;
            if ((budget -= m.data.size()) < 0)
                throw ProtocolError(refusal);
        }
    }
}

} // namespace prismara::rpc
