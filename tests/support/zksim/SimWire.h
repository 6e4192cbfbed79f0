#pragma once
// The simulator's own encoder of the terminal's bytes, written from the
// published protocol description and device reports, not from the client's
// code: a shared mistake would otherwise pass every test. Little-endian
// throughout.

#include <QByteArray>
#include <QString>

namespace prismara::zksim::wire {

struct Clock {
    int year, month, day, hour, minute, second;
};

void PutU16(QByteArray& out, quint32 value);
void PutU32(QByteArray& out, quint32 value);
quint32 GetU16(const QByteArray& bytes, int offset);
quint32 GetU32(const QByteArray& bytes, int offset);

// 16-bit words summed with every carry added back in, then complemented.
quint16 Sum16(const QByteArray& payload);
// command, checksum, session, reply number, data.
QByteArray Packet(quint16 command, quint16 session, quint16 reply, const QByteArray& data);
QByteArray Framed(const QByteArray& payload); // 50 50 82 7D, u32 length, payload
// A payload whose checksum field matches its bytes.
bool SumMatches(const QByteArray& payload);

// Seconds since 2000 in a calendar of 12 months of 31 days.
quint32 Seconds(const Clock& c);

// The 4 bytes a client proves the comm key with.
QByteArray KeyProof(quint32 key, quint16 session, quint8 ticks);

struct Record {
    quint16 sn;     // the terminal's internal user number
    QString userId; // the user id as the register knows it
    quint8 verify;
    quint8 state;
    Clock at;
};
// One attendance record of 8, 16, 40 or 49 bytes.
QByteArray AttendanceRecord(const Record& r, int size);

struct User {
    quint16 sn;
    QString userId;
    QString name;
};
// One user record of 72 (text ids) or 28 (numeric ids) bytes.
QByteArray UserRecord(const User& u, int size);

} // namespace prismara::zksim::wire
