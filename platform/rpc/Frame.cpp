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
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    if (m_buffer.isEmpty())
        m_buffer = bytes;
    else
        m_buffer.append(bytes);
}

std::optional<QByteArray> FrameReader::next()
{
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < kFrameHeaderBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (length == 0)
        throw ProtocolError(QStringLiteral("Empty frame"));
    if (qint64(length) > m_maxFrameBytes)
        throw ProtocolError(QStringLiteral("Frame of %1 bytes exceeds the limit of %2 bytes")
                                .arg(length)
                                .arg(m_maxFrameBytes));
    if (available - kFrameHeaderBytes < qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(m_offset + kFrameHeaderBytes, length);
    m_offset += kFrameHeaderBytes + length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return payload;
}

} // namespace prismara::rpc
