/*
 * Builds and reads the byte layouts of the simulated device: packets, their checksum and frame,
 * the key proof, and the attendance and user records. The little-endian Put and Get helpers
 * underlie the rest. Packet makes the checksummed payload and Framed puts the start bytes and
 * length before it. All functions work only on their arguments and keep no state.
 */
#include "tests/support/zksim/SimWire.h"

namespace prismara::zksim::wire {

// Writes the low byte first, so 0x1234 becomes 34 12; bits above the sixteenth are dropped.
void PutU16(QByteArray& out, quint32 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void PutU32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xff));
}

quint32 GetU16(const QByteArray& bytes, int offset)
{
    // The quint8 casts stop bytes from 0x80 up being sign-extended. The caller must make sure
    // offset + 1 lies inside the array.
    return static_cast<quint8>(bytes[offset]) | static_cast<quint32>(static_cast<quint8>(bytes[offset + 1])) << 8;
}

quint32 GetU32(const QByteArray& bytes, int offset)
{
    return GetU16(bytes, offset) | GetU16(bytes, offset + 2) << 16;
}

quint16 Sum16(const QByteArray& payload)
{
    // Add word by word, wrapping each carry around at once.
    quint32 sum = 0;
    for (qsizetype i = 0; i < payload.size(); i += 2) {
        sum += static_cast<quint8>(payload[i]);
        if (i + 1 < payload.size())
            sum += static_cast<quint32>(static_cast<quint8>(payload[i + 1])) << 8;
        // Subtracting 0xffff drops the carry and adds it back as 1: 0xffff + 2 gives 0x10001,
        // which becomes 2. An odd last byte counts as a low byte.
        if (sum > 0xffff)
            sum -= 0xffff;
    }
    return static_cast<quint16>(0xffff - sum);
}

QByteArray Packet(quint16 command, quint16 session, quint16 reply, const QByteArray& data)
{
    QByteArray out;
    PutU16(out, command);
    // The checksum field is zero while the sum is taken, then bytes 2 and 3 receive the result;
    // SumMatches blanks the same bytes before comparing.
    PutU16(out, 0);
    PutU16(out, session);
    PutU16(out, reply);
    out += data;
    const quint16 sum = Sum16(out);
    out[2] = static_cast<char>(sum & 0xff);
    out[3] = static_cast<char>(sum >> 8);
    return out;
}

QByteArray Framed(const QByteArray& payload)
{
    QByteArray out = QByteArray::fromHex("5050827d");
    // The length counts the payload alone, without these eight leading bytes.
    PutU32(out, static_cast<quint32>(payload.size()));
    return out + payload;
}

bool SumMatches(const QByteArray& payload)
{
    // Works on a copy, so the payload keeps its own sum for the comparison. It must hold at least
    // four bytes.
    QByteArray blank = payload;
    blank[2] = 0;
    blank[3] = 0;
    return Sum16(blank) == GetU16(payload, 2);
}

quint32 Seconds(const Clock& c)
{
    // Every month counts as 31 days, so this is no true calendar count: 1 February 2000 at
    // midnight gives 31 days, or 2678400. Years before 2000 do not fit.
    const quint32 days = static_cast<quint32>(((c.year - 2000) * 12 + c.month - 1) * 31 + c.day - 1);
    return ((days * 24 + static_cast<quint32>(c.hour)) * 60 + static_cast<quint32>(c.minute)) * 60 + static_cast<quint32>(c.second);
}

QByteArray KeyProof(quint32 key, quint16 session, quint8 ticks)
{
    // The key's bits mirrored, plus the session, xor "ZKSO", the 16-bit
    // halves swapped, then xor the ticks except the third byte, which is the ticks.
    quint32 mirrored = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (key & (1u << bit))
            mirrored |= 1u << (31 - bit);
    QByteArray b;
    // The addition wraps at 32 bits. With key 1, session 0 and ticks 0x32 the bytes are 00 00 00
    // 80, then 5a 4b 53 cf after the xor, 53 cf 5a 4b after the swap, and 61 fd 32 79 at the end.
    PutU32(b, mirrored + session);
    const char zkso[] = "ZKSO";
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(b[i] ^ zkso[i]);
    const QByteArray swapped = b.mid(2) + b.left(2);
    QByteArray out(4, '\0');
    out[0] = static_cast<char>(swapped[0] ^ static_cast<char>(ticks));
    out[1] = static_cast<char>(swapped[1] ^ static_cast<char>(ticks));
    out[2] = static_cast<char>(ticks);
    out[3] = static_cast<char>(swapped[3] ^ static_cast<char>(ticks));
    return out;
}

namespace {

QByteArray Text(const QString& text, int width)
{
    // Cuts to width - 1 bytes so a zero always ends the field: "Alexander" in width 8 becomes
    // "Alexand" and one zero. The cut counts UTF-8 bytes, not characters.
    QByteArray bytes = text.toUtf8().left(width - 1);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

} // namespace

QByteArray AttendanceRecord(const Record& r, int size)
{
    QByteArray out;
    const quint32 when = Seconds(r.at);
    if (size == 8) {
        // ZEM500-era layout: the internal number, modes in one byte, a spare byte, the time.
        PutU16(out, r.sn);
        // State takes the high four bits and verify the low four, so state 1 with verify 15 gives
        // 0x1f.
        out.append(static_cast<char>((r.state << 4) | (r.verify & 0x0f)));
        out.append('\0');
        PutU32(out, when);
    } else if (size == 16) {
        // This layout holds the id as a number, so an id that is not a plain number becomes 0.
        PutU32(out, r.userId.toUInt());
        PutU32(out, when);
        out.append(static_cast<char>(r.state));
        out.append(static_cast<char>(r.verify));
        out.append(QByteArray(6, '\0'));
    } else {
        // 40 bytes as published; 49-byte firmware adds nine reserved bytes.
        PutU16(out, r.sn);
        out += Text(r.userId, 24);
        out.append(static_cast<char>(r.verify));
        PutU32(out, when);
        out.append(static_cast<char>(r.state));
        out += QByteArray::fromHex("00000000ff000000");
        if (size == 49)
            out.append(QByteArray(9, '\0'));
    }
    return out;
}

QByteArray UserRecord(const User& u, int size)
{
    QByteArray out;
    PutU16(out, u.sn);
    out.append('\0'); // privilege: a common user, enabled
    // Size 72 selects the wide layout with a text id. Any other size gets the 28-byte one, where
    // the name keeps at most seven bytes and the id must be numeric.
    if (size == 72) {
        out += Text(QString(), 8); // password
        out += Text(u.name, 24);
        PutU32(out, 0); // card
        out.append('\0');
        out += Text(QStringLiteral("1"), 8); // group
        out += Text(u.userId, 24);
    } else {
        out += Text(QString(), 5);
        out += Text(u.name, 8);
        PutU32(out, 0);
        out.append('\0');
        out.append('\1'); // group
        PutU16(out, 0);   // time zone
        PutU32(out, u.userId.toUInt());
    }
    return out;
}

} // namespace prismara::zksim::wire
