#include "platform/rpc/FrameChannel.h"

#include "platform/rpc/RpcError.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <algorithm>

namespace prismara::rpc {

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
        if (auto message = tryReceive())
            return *message;
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw TransportError(QStringLiteral("Connection closed by the peer"));
        if (!m_socket.waitForReadyRead(m_limits.ioTimeoutMs)) {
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

void FrameChannel::sendStreams(const Values& values)
{
    QByteArray buffer(m_limits.chunkBytes, Qt::Uninitialized);
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() != ValueType::Stream)
            continue;
        const StreamPtr device = values[slot].toStream();
        if (!device)
            continue;
        Message chunk;
        chunk.kind = Message::Kind::Chunk;
        chunk.slot = slot;
        for (;;) {
            const qint64 n = device->read(buffer.data(), buffer.size());
            if (n < 0)
                throw RpcError(QStringLiteral("Cannot read stream: %1").arg(device->errorString()));
            if (n == 0)
                break;
            chunk.data = QByteArray::fromRawData(buffer.constData(), n);
            send(chunk);
            throttle();
        }
        Message end;
        end.kind = Message::Kind::End;
        end.slot = slot;
        send(end);
    }
}

StreamPtr FrameChannel::receiveStream(int slot, qint64& budget)
{
    const QString folder = m_limits.tempFolder.isEmpty() ? QDir::tempPath() : m_limits.tempFolder;
    auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("rpc-XXXXXX.tmp")));
    if (!file->open())
        throw RpcError(QStringLiteral("Cannot create a temporary file in %1").arg(folder));
    qint64 total = 0;
    for (;;) {
        const Message m = receive();
        if (m.slot != slot || (m.kind != Message::Kind::Chunk && m.kind != Message::Kind::End))
            throw ProtocolError(QStringLiteral("Expected the contents of stream %1").arg(slot));
        if (m.kind == Message::Kind::End)
            break;
        total += m.data.size();
        if (total > m_limits.maxStreamBytes)
            throw ProtocolError(QStringLiteral("Stream exceeds the limit of %1 bytes").arg(m_limits.maxStreamBytes));
        if (budget >= 0 && (budget -= m.data.size()) < 0)
            throw ProtocolError(QStringLiteral("Streams exceed the limit of this session"));
        if (file->write(m.data) != m.data.size())
            throw RpcError(QStringLiteral("Cannot write temporary file: %1").arg(file->errorString()));
    }
    if (!file->flush() || !file->seek(0))
        throw RpcError(QStringLiteral("Cannot write temporary file: %1").arg(file->errorString()));
    return file;
}

void FrameChannel::receiveStreams(Values& values, qint64 budget)
{
    for (int slot = 0; slot < values.size(); ++slot) {
        if (values[slot].type() == ValueType::Stream && !values[slot].toStream())
            values[slot] = Value::stream(receiveStream(slot, budget));
    }
}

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
        if (m.kind == Message::Kind::End)
            ++i;
        else if ((total += m.data.size()) > budget)
            return true;
    }
    return true;
}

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
