#pragma once
// A client of one ZK terminal over TCP or UDP. Every call blocks the calling
// thread (run it on a worker) and every wait for the terminal has a time
// limit. Failures throw TerminalError with a text for the operator.

#include "platform/terminals/zk/ZkProtocol.h"

#include <QHostAddress>
#include <QString>
#include <memory>

class QAbstractSocket;

namespace prismara::terminals::zk {

enum class Transport { Tcp, Udp };

struct ClientOptions {
    QString host;
    quint16 port = DefaultPort;
    Transport transport = Transport::Tcp;
    int timeoutMs = 5000;  // for each wait for an answer
    quint32 commKey = 0;   // sent when the terminal asks for one
    int udpRetries = 3;    // a lost part of a log is asked for again this often
};

// The counts the terminal reports in its status.
struct DeviceSizes {
    int users = 0;
    int records = 0;
};

class ZkClient {
public:
    explicit ZkClient(ClientOptions options);
    ~ZkClient();
    ZkClient(const ZkClient&) = delete;
    ZkClient& operator=(const ZkClient&) = delete;

    void Connect();              // opens the session, authenticates with the comm key when asked
    void Disable();              // keypad and readers off while we read
    DeviceSizes Sizes();         // the terminal's own counts of users and records
    int AttendanceCount() { return Sizes().records; }
    // The log; the record size comes from its byte total and the count.
    // Records that carry the internal user number get the user id from the
    // terminal's user table.
    QVector<Attendance> ReadAttendance(int recordCount);
    QVector<TerminalUser> ReadUsers();
    void ClearAttendance();      // erases the log and refreshes the terminal's data
    void Enable();
    void Exit();                 // ends the session; never throws
    bool IsConnected() const { return m_connected; }
    // True after Connect failed because nothing listens on the TCP port
    // (older terminals answer on UDP only).
    bool TcpRefused() const { return m_tcpRefused; }

private:
    Packet Call(quint16 command, const QByteArray& data = {}, const char* what = nullptr);
    void Send(quint16 command, const QByteArray& data);
    Packet Receive();
    Packet ReceiveReply();
    QByteArray ReadTable(quint16 table, quint32 function, const QString& what);
    QByteArray ReadBuffer(quint16 table, quint32 function, const QString& what);
    QByteArray ReadChunk(quint32 start, quint32 size);
    QByteArray ReceiveData(quint32 size, bool prepared);
    QString Where() const;
    [[noreturn]] void Refused(const Packet& answer, const char* what) const;

    ClientOptions m_options;
    std::unique_ptr<QAbstractSocket> m_socket;
    QHostAddress m_peer; // UDP: answers from any port of this address count
    QByteArray m_in;
    quint16 m_session = 0;
    quint16 m_reply = 0;
    bool m_connected = false;
    bool m_tcpRefused = false;
};

} // namespace prismara::terminals::zk
