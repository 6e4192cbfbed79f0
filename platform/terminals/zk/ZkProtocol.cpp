#include "platform/terminals/zk/ZkProtocol.h"

#include "platform/terminals/TerminalError.h"

namespace prismara::terminals::zk {

quint16 ReadU16(const QByteArray& b, int o)
{
    return static_cast<quint16>(static_cast<quint8>(b[o]) | (static_cast<quint8>(b[o + 1]) << 8));
}

quint32 ReadU32(const QByteArray& b, int o)
{
    return static_cast<quint32>(ReadU16(b, o)) | (static_cast<quint32>(ReadU16(b, o + 2)) << 16);
}

void AppendU16(QByteArray& b, quint16 v)
{
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>(v >> 8));
}

void AppendU32(QByteArray& b, quint32 v)
{
    AppendU16(b, static_cast<quint16>(v & 0xffff));
    AppendU16(b, static_cast<quint16>(v >> 16));
}

quint16 Checksum(const QByteArray& payload)
{
    quint32 sum = 0;
    const int n = static_cast<int>(payload.size());
    for (int i = 0; i + 1 < n; i += 2)
        sum += ReadU16(payload, i);
    if (n % 2)
        sum += static_cast<quint8>(payload[n - 1]);
    sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xffff);
}

QByteArray EncodePacket(const Packet& p)
{
    QByteArray out;
    out.reserve(PacketHeaderSize + p.data.size());
    AppendU16(out, p.command);
    AppendU16(out, 0);
    AppendU16(out, p.session);
    AppendU16(out, p.reply);
    out += p.data;
    const quint16 sum = Checksum(out);
    out[2] = static_cast<char>(sum & 0xff);
    out[3] = static_cast<char>(sum >> 8);
    return out;
}

std::optional<Packet> DecodePacket(const QByteArray& payload, bool* checksumOk)
{
    if (payload.size() < PacketHeaderSize)
        return std::nullopt;
    Packet p;
    p.command = ReadU16(payload, 0);
    p.session = ReadU16(payload, 4);
    p.reply = ReadU16(payload, 6);
    p.data = payload.mid(PacketHeaderSize);
    if (checksumOk) {
        QByteArray zeroed = payload;
        zeroed[2] = 0;
        zeroed[3] = 0;
        *checksumOk = Checksum(zeroed) == ReadU16(payload, 2);
    }
    return p;
}

QByteArray TcpFrame(const QByteArray& payload)
{
    QByteArray out(TcpMagic, 4);
    AppendU32(out, static_cast<quint32>(payload.size()));
    out += payload;
    return out;
}

QByteArray MakeCommKey(quint32 key, quint16 session, quint8 ticks)
{
    quint32 reversed = 0;
    for (int i = 0; i < 32; ++i)
        reversed = (reversed << 1) | ((key >> i) & 1u);
    const quint32 k = reversed + session;
    QByteArray b;
    AppendU32(b, k);
    const char salt[4] = {'Z', 'K', 'S', 'O'};
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(b[i] ^ salt[i]);
    // swap the two 16-bit halves
    const QByteArray swapped = b.mid(2, 2) + b.left(2);
    QByteArray out(4, '\0');
    out[0] = static_cast<char>(static_cast<quint8>(swapped[0]) ^ ticks);
    out[1] = static_cast<char>(static_cast<quint8>(swapped[1]) ^ ticks);
    out[2] = static_cast<char>(ticks);
    out[3] = static_cast<char>(static_cast<quint8>(swapped[3]) ^ ticks);
    return out;
}

quint32 EncodeTime(const ZkTime& t)
{
    const quint32 days = static_cast<quint32>((t.year % 100) * 12 * 31 + (t.month - 1) * 31 + t.day - 1);
    return days * 86400u + static_cast<quint32>((t.hour * 60 + t.minute) * 60 + t.second);
}

ZkTime DecodeTime(quint32 v)
{
    ZkTime t;
    t.second = static_cast<int>(v % 60);
    v /= 60;
    t.minute = static_cast<int>(v % 60);
    v /= 60;
    t.hour = static_cast<int>(v % 24);
    v /= 24;
    t.day = static_cast<int>(v % 31) + 1;
    v /= 31;
    t.month = static_cast<int>(v % 12) + 1;
    v /= 12;
    t.year = static_cast<int>(v) + 2000;
    return t;
}

QByteArray EncodeAttendance(const Attendance& rec, int recordSize)
{
    QByteArray out;
    const quint32 time = EncodeTime(rec.time);
    switch (recordSize) {
    case 40: {
        AppendU16(out, 0); // internal serial number of the user
        QByteArray id = rec.userId.toUtf8().left(23);
        id.resize(24, '\0');
        out += id;
        out.append(static_cast<char>(rec.verifyMode));
        AppendU32(out, time);
        out.append(static_cast<char>(rec.inOutMode));
        out += QByteArray(8, '\0');
        break;
    }
    case 16:
        AppendU32(out, rec.userId.toUInt());
        AppendU32(out, time);
        out.append(static_cast<char>(rec.verifyMode));
        out.append(static_cast<char>(rec.inOutMode));
        out += QByteArray(6, '\0');
        break;
    case 8:
        AppendU16(out, static_cast<quint16>(rec.userId.toUInt()));
        out.append(static_cast<char>(rec.verifyMode));
        AppendU32(out, time);
        out.append(static_cast<char>(rec.inOutMode));
        break;
    default:
        throw TerminalError(QStringLiteral("Unknown attendance record size %1").arg(recordSize));
    }
    return out;
}

QVector<Attendance> DecodeAttendanceBuffer(const QByteArray& buffer, int recordCount)
{
    QVector<Attendance> out;
    if (buffer.isEmpty())
        return out;
    int size = 0;
    if (recordCount > 0 && buffer.size() % recordCount == 0)
        size = static_cast<int>(buffer.size() / recordCount);
    if (size != 40 && size != 16 && size != 8) {
        size = 0;
        for (const int guess : {40, 16, 8})
            if (buffer.size() % guess == 0) {
                size = guess;
                break;
            }
    }
    if (size == 0)
        throw TerminalError(QStringLiteral("The terminal sent an attendance log of %1 bytes that holds no whole records").arg(buffer.size()));
    const int n = static_cast<int>(buffer.size() / size);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int o = i * size;
        Attendance a;
        a.textId = size == 40;
        if (size == 40) {
            const QByteArray id = buffer.mid(o + 2, 24);
            const int end = id.indexOf('\0');
            a.userId = QString::fromUtf8(end < 0 ? id : id.left(end));
            a.verifyMode = static_cast<quint8>(buffer[o + 26]);
            a.time = DecodeTime(ReadU32(buffer, o + 27));
            a.inOutMode = static_cast<quint8>(buffer[o + 31]);
        } else if (size == 16) {
            a.userId = QString::number(ReadU32(buffer, o));
            a.time = DecodeTime(ReadU32(buffer, o + 4));
            a.verifyMode = static_cast<quint8>(buffer[o + 8]);
            a.inOutMode = static_cast<quint8>(buffer[o + 9]);
        } else {
            a.userId = QString::number(ReadU16(buffer, o));
            a.verifyMode = static_cast<quint8>(buffer[o + 2]);
            a.time = DecodeTime(ReadU32(buffer, o + 3));
            a.inOutMode = static_cast<quint8>(buffer[o + 7]);
        }
        out.append(a);
    }
    return out;
}

} // namespace prismara::terminals::zk
