#pragma once
// The public network protocol of ZK attendance terminals (port 4370): packet
// layout, checksum, the comm-key scramble, the time encoding and the
// attendance record layouts. Shared by the client and the test simulator.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace prismara::terminals::zk {

enum Command : quint16 {
    CMD_CONNECT = 1000,
    CMD_EXIT = 1001,
    CMD_ENABLEDEVICE = 1002,
    CMD_DISABLEDEVICE = 1003,
    CMD_REFRESHDATA = 1013,
    CMD_AUTH = 1102,
    CMD_PREPARE_DATA = 1500,
    CMD_DATA = 1501,
    CMD_FREE_DATA = 1502,
    CMD_DATA_WRRQ = 1503,
    CMD_DATA_RDY = 1504,
    CMD_USERTEMP_RRQ = 9,
    CMD_ATTLOG_RRQ = 13,
    CMD_CLEAR_ATTLOG = 15,
    CMD_GET_FREE_SIZES = 50,
    CMD_ACK_OK = 2000,
    CMD_ACK_ERROR = 2001,
    CMD_ACK_DATA = 2002,
    CMD_ACK_UNAUTH = 2005,
};

constexpr quint16 DefaultPort = 4370;
// The four bytes that start every TCP frame, then the payload length (u32 LE).
constexpr char TcpMagic[4] = {'\x50', '\x50', '\x82', '\x7d'};
constexpr int TcpHeaderSize = 8;
constexpr int PacketHeaderSize = 8;
// No answer of a terminal is larger; a frame that says so is garbage.
constexpr quint32 MaxPacketSize = 16 * 1024 * 1024;
// Offsets of the user and attendance record counts in the CMD_GET_FREE_SIZES answer.
constexpr int UserCountOffset = 16;
constexpr int AttLogCountOffset = 32;
// The function number CMD_DATA_WRRQ asks for with the user table.
constexpr quint32 UserTableFunction = 5;

struct Packet {
    quint16 command = 0;
    quint16 session = 0;
    quint16 reply = 0;
    QByteArray data;
};

// One's complement of the one's-complement sum of the little-endian 16-bit
// words (an odd last byte counts as a word of its own), the carries folded
// back in until none is left.
quint16 Checksum(const QByteArray& payload);

// The payload (command, checksum, session, reply number, data).
QByteArray EncodePacket(const Packet& packet);
// nullopt when shorter than a header; *checksumOk tells whether it matched.
std::optional<Packet> DecodePacket(const QByteArray& payload, bool* checksumOk);
// TCP frame around a payload.
QByteArray TcpFrame(const QByteArray& payload);

// The 4 bytes CMD_AUTH carries: the comm key scrambled with the session id.
QByteArray MakeCommKey(quint32 key, quint16 session, quint8 ticks = 50);

// Terminal time: seconds in a calendar of 31-day months from 2000.
struct ZkTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
quint32 EncodeTime(const ZkTime& t);
ZkTime DecodeTime(quint32 value);

// One attendance record as the terminal keeps it.
struct Attendance {
    QString userId;     // the user number (text, or a number as decimal text)
    quint16 userSn = 0; // the terminal's internal user number (8-byte records)
    bool textId = true; // the terminal keeps user numbers as text
    quint8 verifyMode = 0;
    quint8 inOutMode = 0;
    ZkTime time;
};

// Record sizes the terminals use: 49 and 40 (text ids), 16 and 8 (numbers;
// 8-byte records carry the internal user number, see the user table).
QByteArray EncodeAttendance(const Attendance& rec, int recordSize);
// The record size a log of `total` bytes and `recordCount` records has.
// Throws TerminalError when the total is no whole number of records of a
// known size, or when records are there but the count says none.
int AttendanceRecordSize(qsizetype total, int recordCount);
// Decodes the records of an attendance buffer (after its 4-byte length).
QVector<Attendance> DecodeAttendanceBuffer(const QByteArray& buffer, int recordCount);

// One entry of the terminal's user table: 72-byte records (text user ids)
// on newer firmware, 28-byte records (numeric ids) on older firmware.
struct TerminalUser {
    quint16 sn = 0;
    QString userId;
    QString name;
};
QVector<TerminalUser> DecodeUserBuffer(const QByteArray& buffer, int userCount);

quint16 ReadU16(const QByteArray& bytes, int offset);
quint32 ReadU32(const QByteArray& bytes, int offset);
void AppendU16(QByteArray& bytes, quint16 value);
void AppendU32(QByteArray& bytes, quint32 value);

} // namespace prismara::terminals::zk
