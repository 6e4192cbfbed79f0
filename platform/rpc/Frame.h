#pragma once

#include <QByteArray>
#include <optional>

namespace prismara::rpc {

// Frames on the TCP transport: a 4-byte big-endian length, then that many
// bytes of one CBOR message.
inline constexpr qint64 kDefaultMaxFrameBytes = 16 * 1024 * 1024;
inline constexpr int kFrameHeaderBytes = 4;

QByteArray encodeFrame(const QByteArray& payload);

// Cuts a byte stream into frames. A length above the limit (or zero) raises
// ProtocolError before anything is allocated for it.
class FrameReader {
public:
    explicit FrameReader(qint64 maxFrameBytes = kDefaultMaxFrameBytes);

    void append(const QByteArray& bytes);
    std::optional<QByteArray> next();
    qint64 bufferedBytes() const { return m_buffer.size() - m_offset; }
    // A frame that has arrived, read without taking it: `cursor` counts
    // bytes from the next frame (0 for it) and moves past the frame read;
    // nullopt while the frame at `cursor` is incomplete.
    std::optional<QByteArray> peek(qsizetype& cursor) const;
    void setMaxFrameBytes(qint64 bytes) { m_maxFrameBytes = bytes; }
    qint64 maxFrameBytes() const { return m_maxFrameBytes; }

private:
    // The length of the frame at `at`, checked; 0 while its header is incomplete.
    quint32 frameLength(qsizetype at) const;

    qint64 m_maxFrameBytes;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};

} // namespace prismara::rpc
