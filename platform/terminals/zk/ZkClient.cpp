/*
 * Runs request and answer exchanges with one terminal over a single socket. Connect opens the
 * socket and the session and has to come before other requests. Send stamps a request with the
 * session and reply number, ReceiveReply waits for the packet that carries the same number, and
 * then the number moves on. Tables take a longer path: ReadBuffer collects the bytes, at once or
 * through ReadChunk and ReceiveData, and ReadTable removes the length in front. Receive turns the
 * bytes of either transport into checked packets.
 */
#include "platform/terminals/zk/ZkClient.h"

#include "platform/terminals/TerminalError.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUdpSocket>

namespace prismara::terminals::zk {

namespace {
// The most that one ReadChunk asks for. Over UDP a lost datagram makes the whole chunk be asked
// for again, so the smaller size also limits what is repeated.
constexpr quint32 TcpChunk = 0xffc0;
constexpr quint32 UdpChunk = 16 * 1024;

// The terminal stayed silent; over UDP a part of a log is asked for again.
class AnswerTimeout : public TerminalError {
public:
    using TerminalError::TerminalError;
};
} // namespace

ZkClient::ZkClient(ClientOptions options) : m_options(std::move(options)) {}

// A destructor must not throw, and Exit catches what Send throws. After an earlier Exit the socket
// is gone and nothing happens here.
ZkClient::~ZkClient()
{
    Exit();
}

QString ZkClient::Where() const
{
    return QStringLiteral("%1:%2").arg(m_options.host).arg(m_options.port);
}

// `what` completes the sentence "refused ...", and null gives "the request". This never returns,
// so callers use the answer after the check without an else branch.
void ZkClient::Refused(const Packet& answer, const char* what) const
{
    throw TerminalError(QStringLiteral("The terminal at %1 refused %2 (answer %3)")
                            .arg(Where(), QString::fromLatin1(what ? what : "the request"))
                            .arg(answer.command));
}

void ZkClient::Connect()
{
    // Bytes left from an earlier session would shift the TCP framing, and the connect request goes
    // out with session 0 and reply number 0.
    m_in.clear();
    m_session = 0;
    m_reply = 0;
    if (m_options.transport == Transport::Tcp) {
        // The socket becomes the member only once it is connected; when this throws, the local one
        // is closed with it.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(m_options.host, m_options.port);
        if (!socket->waitForConnected(m_options.timeoutMs)) {
            // Only an active refusal sets this to true. A host that stays silent ends in a
            // timeout, which says nothing about the port.
            m_tcpRefused = socket->error() == QAbstractSocket::ConnectionRefusedError;
            throw TerminalError(QStringLiteral("Cannot reach the terminal at %1: %2").arg(Where(), socket->errorString()));
        }
        m_socket = std::move(socket);
    } else {
        // Not connected to the terminal's port: some terminals answer a
        // part of a log from another port, and a connected socket drops that.
        if (!m_peer.setAddress(m_options.host)) {
            // Reached only for a host name, because setAddress accepts a literal address without a
            // lookup. The first address found is both the target of Send and the sender that
            // Receive accepts.
            const QHostInfo info = QHostInfo::fromName(m_options.host);
            if (info.addresses().isEmpty())
                throw TerminalError(QStringLiteral("Cannot reach the terminal at %1: %2").arg(Where(), info.errorString()));
            m_peer = info.addresses().constFirst();
        }
        auto socket = std::make_unique<QUdpSocket>();
        // The bound address has to be of the peer's family, or datagrams to it could not be sent.
        // Port 0 lets the system choose a free one.
        const QHostAddress any = m_peer.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(QHostAddress::AnyIPv6)
                                                                                   : QHostAddress(QHostAddress::AnyIPv4);
        if (!socket->bind(any, 0))
            throw TerminalError(QStringLiteral("Cannot open a UDP socket for the terminal at %1: %2").arg(Where(), socket->errorString()));
        m_socket = std::move(socket);
    }
    // Over UDP this is the first sign that a terminal is there at all, since binding a socket
    // contacts nobody.
    const Packet answer = Call(CMD_CONNECT);
    // Taken before the command is looked at: even an answer that asks for authentication carries
    // the session number, and both the auth packet and its key need it.
    m_session = answer.session;
    if (answer.command == CMD_ACK_UNAUTH) {
        const Packet auth = Call(CMD_AUTH, MakeCommKey(m_options.commKey, m_session));
        if (auth.command != CMD_ACK_OK)
            throw TerminalError(QStringLiteral("The terminal at %1 refused the comm key (the terminal's \"Password\" setting)").arg(Where()));
    } else if (answer.command != CMD_ACK_OK) {
        Refused(answer, "the connection");
    }
    // Set last, because Exit sends CMD_EXIT only for a session that was really opened.
    m_connected = true;
}

// No other method calls Enable, not even Exit, so whoever disables the terminal has to enable it
// again, also after a failed read.
void ZkClient::Disable()
{
    const Packet a = Call(CMD_DISABLEDEVICE);
    if (a.command != CMD_ACK_OK)
        Refused(a, "to disable its keypad");
}

void ZkClient::Enable()
{
    const Packet a = Call(CMD_ENABLEDEVICE);
    if (a.command != CMD_ACK_OK)
        Refused(a, "to enable its keypad");
}

DeviceSizes ZkClient::Sizes()
{
    const Packet a = Call(CMD_GET_FREE_SIZES);
    if (a.command != CMD_ACK_OK)
        Refused(a, "its status");
    // ReadU32 checks no bounds, so the status has to reach the last byte of the record count.
    if (a.data.size() < AttLogCountOffset + 4)
        throw TerminalError(QStringLiteral("The terminal at %1 sent a short status").arg(Where()));
    DeviceSizes sizes;
    sizes.users = static_cast<int>(ReadU32(a.data, UserCountOffset));
    sizes.records = static_cast<int>(ReadU32(a.data, AttLogCountOffset));
    return sizes;
}

// The buffer starts with its own four-byte length, followed by the rows. A buffer of 84 bytes that
// says 80 gives the 80 bytes after the length; bytes beyond the stated length are dropped, and
// fewer are an error. An empty buffer counts as an empty table.
QByteArray ZkClient::ReadTable(quint16 table, quint32 function, const QString& what)
{
    const QByteArray buffer = ReadBuffer(table, function, what);
    if (buffer.isEmpty())
        return {};
    if (buffer.size() < 4)
        throw TerminalError(QStringLiteral("The terminal at %1 sent a short %2").arg(Where(), what));
    const quint32 size = ReadU32(buffer, 0);
    // The 4 is taken from the buffer's size, which is at least 4 here. Adding it to the terminal's
    // number could wrap for values near the 32-bit limit.
    if (size > static_cast<quint32>(buffer.size() - 4))
        throw TerminalError(QStringLiteral("The %1 from %2 is incomplete").arg(what, Where()));
    return buffer.mid(4, size);
}

// recordCount must belong to this very log, because it decides the record size. If the count was
// 10 and an eleventh 40-byte record arrives before the read, 440 bytes give 44 per record and the
// read fails.
QVector<Attendance> ZkClient::ReadAttendance(int recordCount)
{
    const QByteArray log = ReadTable(CMD_ATTLOG_RRQ, 0, QStringLiteral("attendance log"));
    QVector<Attendance> records;
    // The decoder does not know which terminal the bytes came from, so its text gets the address
    // added here.
    try {
        records = DecodeAttendanceBuffer(log, recordCount);
    } catch (const TerminalError& e) {
        throw TerminalError(QStringLiteral("%1 (terminal at %2)").arg(e.text(), Where()));
    }
    // Only 8-byte records lack the user id, so the user table is fetched for them alone. An empty
    // log has size 0 and also returns here.
    if (AttendanceRecordSize(log.size(), recordCount) != 8)
        return records;
    QHash<quint16, QString> ids;
    for (const TerminalUser& u : ReadUsers())
        ids.insert(u.sn, u.userId);
    for (Attendance& a : records) {
        const auto id = ids.constFind(a.userSn);
        // One number without a user fails the whole read, so no record leaves here with an empty
        // user id for want of a match.
        if (id == ids.constEnd())
            throw TerminalError(QStringLiteral("The attendance log of the terminal at %1 names user number %2, which is not in its user table")
                                    .arg(Where())
                                    .arg(a.userSn));
        a.userId = *id;
    }
    return records;
}

QVector<TerminalUser> ZkClient::ReadUsers()
{
    // The table does not state its number of rows, so the count is asked for first and
    // DecodeUserBuffer derives the row size from it.
    const int count = Sizes().users;
    const QByteArray table = ReadTable(CMD_USERTEMP_RRQ, UserTableFunction, QStringLiteral("user table"));
    try {
        return DecodeUserBuffer(table, count);
    } catch (const TerminalError& e) {
        throw TerminalError(QStringLiteral("%1 (terminal at %2)").arg(e.text(), Where()));
    }
}

void ZkClient::ClearAttendance()
{
    const Packet a = Call(CMD_CLEAR_ATTLOG);
    if (a.command != CMD_ACK_OK)
        Refused(a, "to clear its log");
    // The log is already erased at this point. An exception from the refresh therefore does not
    // mean that the records are still on the terminal.
    const Packet r = Call(CMD_REFRESHDATA);
    if (r.command != CMD_ACK_OK)
        Refused(r, "to refresh its data");
}

// May be called in any state and more than once: without a socket it returns at once, and after a
// failed Connect it only closes the socket.
void ZkClient::Exit()
{
    if (!m_socket)
        return;
    if (m_connected) {
        // The answer is not awaited: the session ends with the socket anyway,
        // and a terminal that stopped answering would only add a wait.
        try {
            Send(CMD_EXIT, {});
        } catch (const TerminalError&) {
        }
    }
    m_connected = false;
    if (m_options.transport == Transport::Tcp && m_socket->state() == QAbstractSocket::ConnectedState) {
        // Lets the bytes of CMD_EXIT that are still buffered go out before closing, for at most a
        // second; abort() below drops whatever is left.
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(qMin(m_options.timeoutMs, 1000));
    }
    m_socket->abort();
    m_socket.reset();
}

// The terminal may answer in three ways: with the table itself, with an announcement followed by
// data packets, or with a size for which the table is then fetched in chunks.
QByteArray ZkClient::ReadBuffer(quint16 table, quint32 function, const QString& what)
{
    // The request is 11 bytes: a one, the table, the function and a zero (1 + 2 + 4 + 4).
    QByteArray request;
    request.append('\x01');
    AppendU16(request, table);
    AppendU32(request, function);
    AppendU32(request, 0);
    const QString refusal = QStringLiteral("to send its %1").arg(what);
    // Not sent through Call, which would move the reply number on at once. The packets after an
    // announcement still carry the number of this request.
    Send(CMD_DATA_WRRQ, request);
    const Packet a = ReceiveReply();
    if (a.command == CMD_DATA) {
        ++m_reply;
        return a.data;
    }
    if (a.command == CMD_PREPARE_DATA) {
        // Some terminals send a middle-sized table at once, announced like a chunk.
        if (a.data.size() < 4)
            throw TerminalError(QStringLiteral("The terminal at %1 announced its %2 without a size").arg(Where(), what));
        const quint32 size = ReadU32(a.data, 0);
        // Checked before data is gathered, so a broken size cannot make the client collect without
        // a sensible limit.
        if (size > MaxPacketSize * 64)
            throw TerminalError(QStringLiteral("The terminal at %1 announced an impossible %2 size").arg(Where(), what));
        // The announcement has been consumed above, so ReceiveData is told to expect the closing
        // CMD_ACK_OK.
        QByteArray data = ReceiveData(size, true);
        ++m_reply;
        if (static_cast<quint32>(data.size()) != size)
            throw TerminalError(QStringLiteral("The terminal at %1 sent %2 bytes where %3 were announced").arg(Where()).arg(data.size()).arg(size));
        return data;
    }
    ++m_reply;
    // The size stands after one leading byte, so five bytes are needed. Refused copies the Latin-1
    // text into its message while the temporary is still alive.
    if (a.command != CMD_ACK_OK || a.data.size() < 5)
        Refused(a, refusal.toLatin1().constData());
    const quint32 total = ReadU32(a.data, 1);
    if (total > MaxPacketSize * 64)
        throw TerminalError(QStringLiteral("The terminal at %1 announced an impossible %2 size").arg(Where(), what));
    QByteArray out;
    out.reserve(static_cast<qsizetype>(total));
    const quint32 chunk = m_options.transport == Transport::Tcp ? TcpChunk : UdpChunk;
    // The last chunk takes the rest: 40000 bytes over UDP are asked for as 16384, 16384 and 7232.
    // A total of 0 asks for none.
    for (quint32 start = 0; start < total; start += chunk)
        out += ReadChunk(start, qMin(chunk, total - start));
    // The chunks are read out of the buffer the terminal prepared, so it may be released only
    // after the last one.
    const Packet f = Call(CMD_FREE_DATA);
    if (f.command != CMD_ACK_OK)
        Refused(f, "to free its buffer");
    return out;
}

QByteArray ZkClient::ReadChunk(quint32 start, quint32 size)
{
    QByteArray request;
    AppendU32(request, start);
    AppendU32(request, size);
    // The default of 3 retries gives 4 attempts over UDP. TCP repeats lost data itself and gets
    // one, and a negative setting counts as 0.
    const int attempts = 1 + (m_options.transport == Transport::Udp ? qMax(m_options.udpRetries, 0) : 0);
    for (int attempt = 1;; ++attempt) {
        // The request bytes stay the same for each attempt; Send adds the reply number of the
        // moment.
        Send(CMD_DATA_RDY, request);
        QByteArray data;
        try {
            // Only silence leads to another attempt; a refusal or a bad checksum leaves the loop
            // as an error. Each attempt collects from the first byte again, so parts of two tries
            // are not mixed.
            data = ReceiveData(size, false);
        } catch (const AnswerTimeout&) {
            // A new reply number: late datagrams of this try are passed over.
            ++m_reply;
            if (attempt >= attempts)
                throw TerminalError(QStringLiteral("The terminal at %1 did not answer within %2 s, %3 times, for a part of its log")
                                        .arg(Where())
                                        .arg(m_options.timeoutMs / 1000.0)
                                        .arg(attempts));
            continue;
        }
        ++m_reply;
        if (static_cast<quint32>(data.size()) != size)
            throw TerminalError(QStringLiteral("The terminal at %1 sent %2 bytes where %3 were asked").arg(Where()).arg(data.size()).arg(size));
        return data;
    }
}

// Collects the data packets for one request. Unannounced data ends once `size` bytes are there;
// announced data ends with CMD_ACK_OK. So 2000 bytes may come as one CMD_DATA, or as
// CMD_PREPARE_DATA, two packets of 1000 and CMD_ACK_OK. The callers compare the length with what
// they expected.
QByteArray ZkClient::ReceiveData(quint32 size, bool prepared)
{
    QByteArray data;
    for (;;) {
        const Packet p = ReceiveReply();
        if (p.command == CMD_PREPARE_DATA) {
            prepared = true;
        } else if (p.command == CMD_DATA) {
            data += p.data;
            // In an announced transfer a full count does not end the loop, because the closing
            // CMD_ACK_OK is still to come under the same reply number.
            if (!prepared && static_cast<quint32>(data.size()) >= size)
                break;
        } else if (p.command == CMD_ACK_OK && prepared) {
            break;
        } else {
            Refused(p, "to send a part of its log");
        }
        // Too many bytes stop the loop early, and the size check of the caller then reports them.
        if (static_cast<quint32>(data.size()) > size)
            break;
    }
    return data;
}

// The answer is returned unjudged, so callers compare its command themselves. The reply number
// moves on only after the answer, because ReceiveReply compares against it.
Packet ZkClient::Call(quint16 command, const QByteArray& data, const char* what)
{
    Q_UNUSED(what);
    Send(command, data);
    const Packet p = ReceiveReply();
    ++m_reply;
    return p;
}

void ZkClient::Send(quint16 command, const QByteArray& data)
{
    if (!m_socket)
        throw TerminalError(QStringLiteral("The terminal at %1 is not connected").arg(Where()));
    Packet p;
    p.command = command;
    p.session = m_session;
    p.reply = m_reply;
    p.data = data;
    QByteArray bytes = EncodePacket(p);
    if (m_options.transport == Transport::Udp) {
        // Connect made the socket for this same transport setting, so the cast fits.
        auto* udp = static_cast<QUdpSocket*>(m_socket.get());
        if (udp->writeDatagram(bytes, m_peer, m_options.port) != bytes.size())
            throw TerminalError(QStringLiteral("Cannot send to the terminal at %1: %2").arg(Where(), m_socket->errorString()));
        return;
    }
    bytes = TcpFrame(bytes);
    if (m_socket->write(bytes) != bytes.size())
        throw TerminalError(QStringLiteral("Cannot send to the terminal at %1: %2").arg(Where(), m_socket->errorString()));
    // write() only fills the socket's buffer. The loop waits until the system has taken all of it,
    // and one time limit covers the whole packet however many steps it needs.
    QDeadlineTimer deadline(m_options.timeoutMs);
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            throw TerminalError(QStringLiteral("Cannot send to the terminal at %1: %2").arg(Where(), m_socket->errorString()));
    }
}

Packet ZkClient::ReceiveReply()
{
    // Answers to earlier requests (a late UDP datagram) are passed over.
    for (;;) {
        Packet p = Receive();
        if (p.reply == m_reply)
            return p;
    }
}

// Each pass first tries to take a whole packet from what has arrived, then reads what is buffered,
// and only then waits. The time limit covers one packet, so an answer made of several packets may
// take longer in total.
Packet ZkClient::Receive()
{
    QDeadlineTimer deadline(m_options.timeoutMs);
    for (;;) {
        QByteArray payload;
        if (m_options.transport == Transport::Tcp) {
            // TCP has no packet borders: m_in may hold part of a packet or several. The rest stays
            // for the next call; with 20 bytes there and a stated length of 8, the first 16 are
            // taken and 4 remain.
            if (m_in.size() >= TcpHeaderSize) {
                if (!m_in.startsWith(QByteArray(TcpMagic, 4)))
                    throw TerminalError(QStringLiteral("The peer at %1 does not speak the terminal protocol").arg(Where()));
                const quint32 length = ReadU32(m_in, 4);
                // Rejected before waiting, since the loop would otherwise collect bytes up to
                // whatever length was stated.
                if (length > MaxPacketSize)
                    throw TerminalError(QStringLiteral("The terminal at %1 sent an oversized packet").arg(Where()));
                if (static_cast<quint32>(m_in.size()) >= TcpHeaderSize + length) {
                    payload = m_in.mid(TcpHeaderSize, length);
                    m_in.remove(0, TcpHeaderSize + length);
                }
            }
        } else {
            auto* udp = static_cast<QUdpSocket*>(m_socket.get());
            if (udp->hasPendingDatagrams()) {
                payload.resize(static_cast<qsizetype>(qMax<qint64>(udp->pendingDatagramSize(), 0)));
                QHostAddress sender;
                // The sender is needed for the check below; the tolerant comparison lets an IPv4
                // address match its IPv6-mapped form.
                const qint64 n = udp->readDatagram(payload.data(), payload.size(), &sender);
                payload.resize(static_cast<qsizetype>(qMax<qint64>(n, 0)));
                // Any port of the terminal may answer; other hosts may not.
                if (n < 0 || !sender.isEqual(m_peer, QHostAddress::TolerantConversion))
                    continue;
            }
        }
        // A null payload means that no whole packet has arrived yet.
        if (!payload.isNull()) {
            bool checksumOk = false;
            const auto packet = DecodePacket(payload, &checksumOk);
            if (!packet)
                throw TerminalError(QStringLiteral("The terminal at %1 sent a short packet").arg(Where()));
            if (!checksumOk)
                throw TerminalError(QStringLiteral("The answer of the terminal at %1 has a bad checksum").arg(Where()));
            return *packet;
        }
        // waitForReadyRead reports only new data, so bytes already buffered have to be taken
        // before it is called.
        if (m_options.transport == Transport::Tcp && m_socket->bytesAvailable() > 0) {
            m_in += m_socket->readAll();
            continue;
        }
        // Tested after the buffered bytes were read, so an answer sent just before the terminal
        // closed the connection is still delivered.
        if (m_options.transport == Transport::Tcp && m_socket->state() != QAbstractSocket::ConnectedState)
            throw TerminalError(QStringLiteral("The connection to the terminal at %1 was cut").arg(Where()));
        // Thrown as its own type so that ReadChunk can tell silence from other failures.
        if (deadline.hasExpired())
            throw AnswerTimeout(QStringLiteral("The terminal at %1 did not answer within %2 s").arg(Where()).arg(m_options.timeoutMs / 1000.0));
        // A wait that ends without data is not an error yet; the next pass checks the deadline.
        if (!m_socket->waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)))) {
            if (m_options.transport == Transport::Tcp && m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
                throw TerminalError(QStringLiteral("The connection to the terminal at %1 was cut").arg(Where()));
        }
    }
}

} // namespace prismara::terminals::zk
