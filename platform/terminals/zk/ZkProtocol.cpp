/*
 * Converts packets, times and table records to the terminals' byte layouts and back, with no
 * socket and no state between calls. Numbers go low byte first through the small read and append
 * helpers, which the other functions build on. A request passes through EncodePacket and, over
 * TCP, TcpFrame; an answer passes through DecodePacket. The table decoders get only bytes and a
 * count, derive the record size from the two and throw TerminalError when it fits no known layout.
 */
#include "platform/terminals/zk/ZkProtocol.h"

#include "platform/terminals/TerminalError.h"

namespace prismara::terminals::zk {

// Checks no bounds: the caller makes sure that o + 1 lies inside the array. The bytes 34 12 (hex)
// give 0x1234. The casts to quint8 matter because char may be signed, and a byte such as 0xff
// would otherwise fill the upper bits.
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

// Adds the payload as 16-bit words, folds the carries back in and inverts the result. The checksum
// field must be zero in the input. The bytes 01 00 02 00 add up to 3 and give 0xfffc.
quint16 Checksum(const QByteArray& payload)
{
    quint64 sum = 0; // 32 bits would wrap for packets above 128 KB
    const int n = static_cast<int>(payload.size());
    for (int i = 0; i + 1 < n; i += 2)
        sum += ReadU16(payload, i);
    // The last byte of an odd length counts as a word whose high byte is zero.
    if (n % 2)
        sum += static_cast<quint8>(payload[n - 1]);
    // One fold can carry again (0x1ffff folds to 0x10000): terminals keep folding.
    while (sum > 0xffff)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xffff);
}

QByteArray EncodePacket(const Packet& p)
{
    QByteArray out;
    out.reserve(PacketHeaderSize + p.data.size());
    AppendU16(out, p.command);
    // Holds the place of the checksum. It has to be zero while the sum is taken and is filled in
    // afterwards.
    AppendU16(out, 0);
    AppendU16(out, p.session);
    AppendU16(out, p.reply);
    out += p.data;
    const quint16 sum = Checksum(out);
    out[2] = static_cast<char>(sum & 0xff);
    out[3] = static_cast<char>(sum >> 8);
    return out;
}

// A bad checksum still returns the packet and is reported only through checksumOk, so the caller
// has to look at it. For a payload shorter than the header the flag is not written, and a null
// pointer skips the check.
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
        // The sender computed the sum with these two bytes at zero, so they are cleared in a copy
        // before summing.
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
    // The length counts the payload alone, without the magic and the length field.
    AppendU32(out, static_cast<quint32>(payload.size()));
    out += payload;
    return out;
}

// Mixes the comm key with the session number, so the same key gives other bytes in another
// session. Key 1, session 0x0102 and ticks 1 give 0x80000102 after reversal and addition, 58 4A 53
// CF after the salt, 53 CF 58 4A after the swap and 52 CE 01 4B at the end.
QByteArray MakeCommKey(quint32 key, quint16 session, quint8 ticks)
{
    quint32 reversed = 0;
    // Reverses the order of the 32 bits: bit 0 ends up as bit 31.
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
    // The third byte is ticks itself, in place of the swapped byte, which is not used.
    out[2] = static_cast<char>(ticks);
    out[3] = static_cast<char>(static_cast<quint8>(swapped[3]) ^ ticks);
    return out;
}

// Counts days as if each month had 31, so the number is no real day count but still grows with the
// date. 2024-03-15 gives 24 * 372 + 2 * 31 + 14 = 9004 days, which at midnight is 777945600. The
// largest two-digit year passes the signed 32-bit range but fits the unsigned one.
quint32 EncodeTime(const ZkTime& t)
{
    const quint32 days = static_cast<quint32>((t.year % 100) * 12 * 31 + (t.month - 1) * 31 + t.day - 1);
    return days * 86400u + static_cast<quint32>((t.hour * 60 + t.minute) * 60 + t.second);
}

// Takes the parts off in the reverse order of EncodeTime. 9004 days leave 14 for day 15, then 290
// months leave 2 for March, and 24 gives 2024. The century is not stored, so 2000 is added.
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

namespace {

// A NUL-terminated text in a fixed-width field.
QString FixedText(const QByteArray& bytes, int offset, int width)
{
    const QByteArray field = bytes.mid(offset, width);
    // A text that fills its field has no NUL, and then the whole field is used.
    const int end = static_cast<int>(field.indexOf('\0'));
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

QByteArray FixedField(const QString& text, int width)
{
    // One byte is kept free, so the field ends in a NUL even when the text is too long: a width of
    // 24 holds at most 23 bytes.
    QByteArray bytes = text.toUtf8().left(width - 1);
    bytes.resize(width, '\0');
    return bytes;
}

bool KnownRecordSize(int size)
{
    return size == 8 || size == 16 || size == 40 || size == 49;
}

} // namespace

QByteArray EncodeAttendance(const Attendance& rec, int recordSize)
{
    QByteArray out;
    const quint32 time = EncodeTime(rec.time);
    switch (recordSize) {
    case 40:
    case 49:
        AppendU16(out, rec.userSn);
        out += FixedField(rec.userId, 24);
        out.append(static_cast<char>(rec.verifyMode));
        AppendU32(out, time);
        out.append(static_cast<char>(rec.inOutMode));
        // The fields above take 2 + 24 + 1 + 4 + 1 = 32 bytes, so 8 or 17 zero bytes fill up the
        // record.
        out += QByteArray(recordSize - 32, '\0');
        break;
    case 16:
        // This layout stores the id as a number; toUInt gives 0 for text that is not one.
        AppendU32(out, rec.userId.toUInt());
        AppendU32(out, time);
        out.append(static_cast<char>(rec.inOutMode));
        out.append(static_cast<char>(rec.verifyMode));
        out += QByteArray(6, '\0');
        break;
    case 8:
        AppendU16(out, rec.userSn);
        // Both modes share one byte, verify mode in the low four bits: verify 1 and in/out 4 give
        // 0x41.
        out.append(static_cast<char>((rec.verifyMode & 0x0f) | (rec.inOutMode << 4)));
        out.append('\0');
        AppendU32(out, time);
        break;
    default:
        throw TerminalError(QStringLiteral("Unknown attendance record size %1").arg(recordSize));
    }
    return out;
}

// The log does not name its layout, so the size is derived: 4000 bytes for 100 records give 40. An
// empty log gives 0 whatever the count, and a count of zero is caught before the division.
int AttendanceRecordSize(qsizetype total, int recordCount)
{
    if (total == 0)
        return 0;
    if (recordCount <= 0)
        throw TerminalError(QStringLiteral("The terminal sent an attendance log of %1 bytes but counts no records").arg(total));
    if (total % recordCount != 0)
        throw TerminalError(QStringLiteral("The terminal's attendance log of %1 bytes does not split into its %2 records")
                                .arg(total)
                                .arg(recordCount));
    const int size = static_cast<int>(total / recordCount);
    if (!KnownRecordSize(size))
        throw TerminalError(QStringLiteral("The terminal keeps attendance records of %1 bytes, a layout this program does not know").arg(size));
    return size;
}

QVector<Attendance> DecodeAttendanceBuffer(const QByteArray& buffer, int recordCount)
{
    QVector<Attendance> out;
    const int size = AttendanceRecordSize(buffer.size(), recordCount);
    if (size == 0)
        return out;
    const int n = static_cast<int>(buffer.size() / size);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int o = i * size;
        Attendance a;
        a.textId = size >= 40;
        // The offsets follow the order in EncodeAttendance: 2 + 24 puts the verify mode at 26, the
        // time at 27 and the in/out state at 31.
        if (size >= 40) {
            // 49-byte records are the 40-byte layout with more reserved bytes.
            a.userSn = ReadU16(buffer, o);
            a.userId = FixedText(buffer, o + 2, 24);
            a.verifyMode = static_cast<quint8>(buffer[o + 26]);
            a.time = DecodeTime(ReadU32(buffer, o + 27));
            a.inOutMode = static_cast<quint8>(buffer[o + 31]);
        } else if (size == 16) {
            // Byte 8 is the in/out state, byte 9 the verify mode (docs/platform.md says why).
            a.userId = QString::number(ReadU32(buffer, o));
            a.time = DecodeTime(ReadU32(buffer, o + 4));
            a.inOutMode = static_cast<quint8>(buffer[o + 8]);
            a.verifyMode = static_cast<quint8>(buffer[o + 9]);
        } else {
            // The internal user number; the caller maps it through the user table.
            a.userSn = ReadU16(buffer, o);
            // Undoes the packing of EncodeAttendance, so 0x41 gives verify mode 1 and in/out state
            // 4. userId stays empty in this layout.
            const quint8 modes = static_cast<quint8>(buffer[o + 2]);
            a.verifyMode = modes & 0x0f;
            a.inOutMode = modes >> 4;
            a.time = DecodeTime(ReadU32(buffer, o + 4));
        }
        out.append(a);
    }
    return out;
}

QVector<TerminalUser> DecodeUserBuffer(const QByteArray& buffer, int userCount)
{
    QVector<TerminalUser> out;
    if (buffer.isEmpty())
        return out;
    // The count is tested first, because the remainder of a division by zero is undefined.
    if (userCount <= 0 || buffer.size() % userCount != 0)
        throw TerminalError(QStringLiteral("The terminal's user table of %1 bytes does not split into its %2 users")
                                .arg(buffer.size())
                                .arg(userCount));
    const int size = static_cast<int>(buffer.size() / userCount);
    if (size != 72 && size != 28)
        throw TerminalError(QStringLiteral("The terminal keeps user records of %1 bytes, a layout this program does not know").arg(size));
    out.reserve(userCount);
    // The total is an exact multiple of size, so the last row is complete and the fixed offsets
    // stay inside the buffer.
    for (int o = 0; o < buffer.size(); o += size) {
        TerminalUser u;
        u.sn = ReadU16(buffer, o);
        if (size == 72) {
            u.name = FixedText(buffer, o + 11, 24);
            u.userId = FixedText(buffer, o + 48, 24);
        } else {
            u.name = FixedText(buffer, o + 8, 8);
            // The short layout keeps the id as a number, so its text has no leading zeros.
            u.userId = QString::number(ReadU32(buffer, o + 24));
        }
        out.append(u);
    }
    return out;
}

} // namespace prismara::terminals::zk
