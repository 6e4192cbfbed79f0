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
// Offset of the attendance record count in the CMD_GET_FREE_SIZES answer.
constexpr int AttLogCountOffset = 32;

struct Packet {
    quint16 command = 0;
    quint16 session = 0;
    quint16 reply = 0;
    QByteArray data;
};

// One's-complement sum of the little-endian 16-bit words, folded once.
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
    bool textId = true; // the terminal keeps user numbers as text
    quint8 verifyMode = 0;
    quint8 inOutMode = 0;
    ZkTime time;
};

// Record sizes the terminals use: 40 (text ids), 16 and 8 (number ids).
QByteArray EncodeAttendance(const Attendance& rec, int recordSize);
// Decodes the records of an attendance buffer (after its 4-byte length).
// recordCount > 0 picks the record size; otherwise the size is guessed.
// Throws TerminalError when the bytes do not split into records.
QVector<Attendance> DecodeAttendanceBuffer(const QByteArray& buffer, int recordCount);

quint16 ReadU16(const QByteArray& bytes, int offset);
quint32 ReadU32(const QByteArray& bytes, int offset);
void AppendU16(QByteArray& bytes, quint16 value);
void AppendU32(QByteArray& bytes, quint32 value);

} // namespace prismara::terminals::zk
