/*
 * Puts a length header before each outgoing payload and cuts incoming bytes back into payloads.
 * FrameReader collects bytes in append(), and next() is a peek() at the first unread frame
 * followed by moving m_offset past it, so both apply the same length checks.
 */
#include "platform/rpc/Frame.h"

#include "platform/rpc/RpcError.h"

#include <QtEndian>

namespace prismara::rpc {

QByteArray encodeFrame(const QByteArray& payload)
{
    QByteArray frame;
    frame.reserve(kFrameHeaderBytes + payload.size());
    char header[kFrameHeaderBytes];
    qToBigEndian<quint32>(quint32(payload.size()), header);
    frame.append(header, kFrameHeaderBytes);
    frame.append(payload);
    return frame;
}

FrameReader::FrameReader(qint64 maxFrameBytes) : m_maxFrameBytes(maxFrameBytes) {}

void FrameReader::append(const QByteArray& bytes)
{
    // Drop consumed bytes before growing, so the buffer stays near one frame.
    if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset > 64 * 1024)) {
        // Removing from the front moves the remaining bytes, so it waits until all are consumed or
        // over 64 KiB are.
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    if (m_buffer.isEmpty())
        m_buffer = bytes;
    else
        m_buffer.append(bytes);
}

quint32 FrameReader::frameLength(qsizetype at) const
{
    if (m_buffer.size() - at < kFrameHeaderBytes)
        return 0;
    // The limit is checked on the header alone, before the payload has arrived.
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + at);
    if (length == 0)
        throw ProtocolError(QStringLiteral("Empty frame"));
    if (qint64(length) > m_maxFrameBytes)
        throw ProtocolError(QStringLiteral("Frame of %1 bytes exceeds the limit of %2 bytes")
                                .arg(length)
                                .arg(m_maxFrameBytes));
    return length;
}

std::optional<QByteArray> FrameReader::peek(qsizetype& cursor) const
{
    const qsizetype at = m_offset + cursor;
    const quint32 length = frameLength(at);
    if (length == 0 || m_buffer.size() - at - kFrameHeaderBytes < qsizetype(length))
        return std::nullopt;
    // A 10-byte payload moves the cursor from 0 to 14. An incomplete frame leaves it unchanged.
    cursor += kFrameHeaderBytes + length;
    return m_buffer.mid(at + kFrameHeaderBytes, length);
}

std::optional<QByteArray> FrameReader::next()
{
    qsizetype cursor = 0;
    std::optional<QByteArray> payload = peek(cursor);
    if (!payload)
        return std::nullopt;
    // Only the offset moves; the bytes stay until the buffer is used up or append() drops them.
    m_offset += cursor;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return payload;
}

} // namespace prismara::rpc
