/*
 * Plays an attendance terminal on loopback so that a client can be tested without a device.
 * ZkSimulator's methods run in the test's thread and change a State under its mutex; a server
 * object on a thread of its own takes requests over TCP and UDP and reads the same State. Both
 * transports strip their own wrapping, pass the payload to one handler with the peer's session,
 * and send the packets it returns. A peer must connect, and prove the comm key if one is set,
 * before other commands are carried out. A large table is first prepared in the session, then
 * fetched in ranges, then freed.
 */
#include "tests/support/zksim/ZkSimulator.h"

#include "tests/support/zksim/SimWire.h"

#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

namespace prismara::zksim {

using namespace terminals::zk; // command numbers
using namespace wire;

// Has no terminating zero, so the length 4 must be given wherever a QByteArray is made from it.
constexpr char TcpStart[4] = {'\x50', '\x50', '\x82', '\x7d'};
// Four 16-bit fields: command, checksum, session, reply number. The 8 bytes that ReadTcp strips
// are a different thing, the start mark and length around a payload.
constexpr int HeaderSize = 8;

struct ZkSimulator::State {
    mutable QMutex mutex;
    quint32 commKey = 0;
    int recordSize = 40;
    int userRecordSize = 72;
    // Compared with the whole table including its 4-byte length, and inclusive. With 40-byte
    // records and a limit of 1024, 25 records (1004 bytes) are small and 26 (1044 bytes) are
    // large.
    int smallLimit = 1024;
    bool prepareSmall = false;
    bool udpOtherPort = false;
    QVector<std::pair<QString, QString>> users;
    QVector<Punch> punches;
    // A scripted fault with the number of arrivals it still applies to. Entries for the same
    // command are used up in the order they were added.
    struct Pending {
        Fault fault;
        quint16 command;
        int times;
    };
    QVector<Pending> faults;
    // Counts requests with a valid checksum, including those a fault swallows or the session check
    // refuses.
    QHash<quint16, int> requests;
    int clears = 0;
    bool enabled = true;
    int sessions = 0;
    // Incremented before use, so the first session gets 0x4e32.
    quint16 nextSession = 0x4e31;
};

namespace {

// What one peer (a TCP connection or a UDP sender) has going on.
struct Session {
    // Stays 0 until CMD_CONNECT assigns an id; replies sent before that carry 0.
    quint16 id = 0;
    bool authorised = false;
    QByteArray buffer; // the log prepared for the large-data path
};

// What Handle decided, for the transport to carry out. Each payload is one packet without TCP
// framing; an empty list means no answer.
struct Outcome {
    QVector<QByteArray> payloads;
    bool cut = false;       // send half, then end the connection
    bool silentCut = false; // end the connection without an answer
    bool fromOtherPort = false;
};

} // namespace

// Lives on the simulator's thread, where its socket signals are handled. It only borrows the
// State, which must outlive it.
class SimServer : public QObject {
public:
    explicit SimServer(ZkSimulator::State& state) : m_state(state) {}

    // Lets the system choose a free TCP port, then tries to bind UDP to the same number. That
    // number may be taken for UDP, so it starts over with a new one up to 50 times. Returns 0 on
    // failure. Must run on the server's thread, because the sockets belong to the thread that
    // creates them.
    quint16 Listen()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            m_tcp = new QTcpServer(this);
            if (!m_tcp->listen(QHostAddress::LocalHost, 0))
                return 0;
            m_udp = new QUdpSocket(this);
            m_udpOther = new QUdpSocket(this);
            if (m_udp->bind(QHostAddress::LocalHost, m_tcp->serverPort()) && m_udpOther->bind(QHostAddress::LocalHost, 0)) {
                connect(m_tcp, &QTcpServer::newConnection, this, &SimServer::Accept);
                connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::ReadUdp);
                return m_tcp->serverPort();
            }
            // Releases the ports of the failed attempt and keeps its objects from piling up as
            // children.
            delete m_udpOther;
            delete m_udp;
            delete m_tcp;
        }
        return 0;
    }

    // Ends listening only; accepted connections and the UDP sockets go on.
    void CloseTcp() { m_tcp->close(); }

private:
    void Accept()
    {
        while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
            m_tcpSessions.insert(socket, Session());
            m_tcpIn.insert(socket, QByteArray());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadTcp(socket); });
            // Deletion is deferred because the socket is still emitting this signal. The signal
            // can also fire inside abort() or disconnectFromHost(), which removes the buffer
            // ReadTcp refers to, so ReadTcp returns straight after those calls.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_tcpSessions.remove(socket);
                m_tcpIn.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void ReadTcp(QTcpSocket* socket)
    {
        // Without this check, operator[] would create a new entry for a socket already removed.
        if (!m_tcpIn.contains(socket))
            return;
        QByteArray& in = m_tcpIn[socket];
        in += socket->readAll();
        // One read may hold several frames or part of one. A request without data takes 16 bytes;
        // if only 12 have come, they stay in the buffer until the next readyRead.
        while (in.size() >= 8) {
            // A wrong start mark or a length above 16 MiB drops the connection, as the next frame
            // could not be found. The limit also keeps 8 + length from wrapping.
            if (!in.startsWith(QByteArray(TcpStart, 4)) || GetU32(in, 4) > (1u << 24)) {
                socket->abort();
                return;
            }
            const quint32 length = GetU32(in, 4);
            if (static_cast<quint32>(in.size()) < 8 + length)
                return;
            const QByteArray payload = in.mid(8, length);
            in.remove(0, 8 + length);
            const Outcome out = Handle(m_tcpSessions[socket], payload, /*udp*/ false);
            // Handle has already carried the command out; only the answer is withheld.
            if (out.silentCut) {
                socket->disconnectFromHost();
                return;
            }
            QByteArray bytes;
            for (const QByteArray& p : out.payloads)
                bytes += Framed(p);
            // The cut is by bytes and may fall inside a frame. For a 2000-byte range the answer is
            // 24 + 2016 = 2040 bytes, so 1020 are sent: the whole prepare frame and 996 bytes of
            // the data frame.
            socket->write(out.cut ? bytes.left(bytes.size() / 2) : bytes);
            if (out.cut) {
                socket->flush();
                socket->waitForBytesWritten(1000);
                socket->disconnectFromHost();
                return;
            }
        }
    }

    void ReadUdp()
    {
        while (m_udp->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_udp->receiveDatagram();
            // UDP has no connection, so the sender's address and port identify the session.
            // Entries stay for the server's lifetime.
            const QString key = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
            const Outcome out = Handle(m_udpSessions[key], d.data(), /*udp*/ true);
            // Here the cut is by datagrams. A 3000-byte range gives one prepare and three data
            // packets, of which the prepare and the first data packet are sent.
            const qsizetype send = out.cut ? out.payloads.size() / 2 : out.payloads.size();
            QUdpSocket* from = out.fromOtherPort ? m_udpOther : m_udp;
            for (qsizetype i = 0; i < send; ++i)
                from->writeDatagram(out.payloads[i], d.senderAddress(), d.senderPort());
        }
    }

    static QByteArray Reply(quint16 command, const Session& s, quint16 reply, const QByteArray& data = {})
    {
        return Packet(command, s.id, reply, data);
    }

    // Every user id the log names, explicit users first: the position + 1 is
    // the internal number.
    QVector<std::pair<QString, QString>> UserTable() const
    {
        // Callers must already hold the state's mutex. With users "7" and "9" added and punches by
        // "12", "12" becomes number 3 with an empty name.
        QVector<std::pair<QString, QString>> users = m_state.users;
        QSet<QString> known;
        for (const auto& u : users)
            known.insert(u.first);
        for (const Punch& p : m_state.punches)
            if (!known.contains(p.userId)) {
                // Remembering the id here gives several punches of one unknown user a single row.
                known.insert(p.userId);
                users.append({p.userId, QString()});
            }
        return users;
    }

    // The length counts the records alone, not its own 4 bytes, so an empty table is four zero
    // bytes.
    static QByteArray WithLength(const QByteArray& records)
    {
        QByteArray out;
        PutU32(out, static_cast<quint32>(records.size()));
        return out + records;
    }

    // Takes internal numbers from the same UserTable as UserBuffer, so the two tables agree. That
    // table covers the id of each punch, so the lookup below finds a number for every record.
    QByteArray LogBuffer() const
    {
        QHash<QString, quint16> sn;
        const auto users = UserTable();
        for (qsizetype i = 0; i < users.size(); ++i)
            sn.insert(users[i].first, static_cast<quint16>(i + 1));
        QByteArray records;
        for (const Punch& p : m_state.punches) {
            const Clock at{p.time.year, p.time.month, p.time.day, p.time.hour, p.time.minute, p.time.second};
            records += AttendanceRecord(Record{sn.value(p.userId), p.userId, p.verifyMode, p.inOutMode, at}, m_state.recordSize);
        }
        return WithLength(records);
    }

    QByteArray UserBuffer() const
    {
        const auto users = UserTable();
        QByteArray records;
        for (qsizetype i = 0; i < users.size(); ++i)
            records += UserRecord(User{static_cast<quint16>(i + 1), users[i].first, users[i].second}, m_state.userRecordSize);
        return WithLength(records);
    }

    // The table's data, split as the transport carries it.
    static void AppendData(Outcome& out, const Session& s, quint16 r, const QByteArray& data, bool udp)
    {
        // Over UDP 2500 bytes become packets of 1024, 1024 and 452; over TCP they stay in one. The
        // minimum of 1 keeps the step from being zero, and empty data adds no packet.
        const int piece = udp ? 1024 : static_cast<int>(qMax<qsizetype>(data.size(), 1));
        for (qsizetype o = 0; o < data.size(); o += piece)
            out.payloads << Reply(CMD_DATA, s, r, data.mid(o, piece));
    }

    // Works in a fixed order: validate, count, pick a fault, check the session, run the command,
    // then spoil the answer if the fault asks for it.
    Outcome Handle(Session& s, const QByteArray& payload, bool udp)
    {
        // Held for the whole request, so a test cannot change the state halfway through an answer.
        // The mutex is not recursive: nothing called from here may lock it again.
        QMutexLocker lock(&m_state.mutex);
        Outcome out;
        if (payload.size() < HeaderSize || !SumMatches(payload))
            return out; // a real terminal ignores garbage
        struct {
            quint16 command, session, reply;
            QByteArray data;
        } const request{static_cast<quint16>(GetU16(payload, 0)), static_cast<quint16>(GetU16(payload, 4)),
                        static_cast<quint16>(GetU16(payload, 6)), payload.mid(HeaderSize)};
        const auto* in = &request;
        const quint16 r = in->reply;
        ++m_state.requests[in->command];
        Fault fault = Fault::None;
        // Only the first matching entry is used. After two NoReply and one BadChecksum for a
        // command, its first two arrivals get silence and the third a bad checksum.
        for (qsizetype i = 0; i < m_state.faults.size(); ++i)
            if (m_state.faults[i].command == in->command) {
                fault = m_state.faults[i].fault;
                if (--m_state.faults[i].times <= 0)
                    m_state.faults.remove(i);
                break;
            }
        // NoReply and ErrorAnswer return before the command runs, so it changes no terminal state;
        // Cut and BadChecksum act after it has run.
        if (fault == Fault::NoReply)
            return out;
        if (fault == Fault::ErrorAnswer) {
            out.payloads << Reply(CMD_ACK_ERROR, s, r);
            return out;
        }
        // Appends rather than replaces, so after data packets it serves as the closing
        // acknowledgement.
        const auto ok = [&](const QByteArray& data = {}) { out.payloads << Reply(CMD_ACK_OK, s, r, data); };

        if (in->command == CMD_CONNECT) {
            // The id is set before the reply is built, so even an unauthorised answer tells the
            // client which session to use in its key proof.
            s.id = ++m_state.nextSession;
            ++m_state.sessions;
            s.authorised = m_state.commKey == 0;
            out.payloads << Reply(s.authorised ? CMD_ACK_OK : CMD_ACK_UNAUTH, s, r);
        } else if (in->command == CMD_AUTH) {
            // The third byte of the proof is the tick value the client chose; it is fed back in to
            // compute the expected bytes. The size test comes first so that this byte exists. A
            // failed proof also withdraws an earlier authorisation.
            const bool match = in->data.size() == 4 &&
                               in->data == KeyProof(m_state.commKey, s.id, static_cast<quint8>(in->data[2]));
            s.authorised = match;
            out.payloads << Reply(match ? CMD_ACK_OK : CMD_ACK_UNAUTH, s, r);
        } else if (!s.authorised || in->session != s.id) {
            out.payloads << Reply(CMD_ACK_UNAUTH, s, r);
        } else {
            switch (in->command) {
            case CMD_DISABLEDEVICE:
                m_state.enabled = false;
                ok();
                break;
            case CMD_ENABLEDEVICE:
                m_state.enabled = true;
                ok();
                break;
            case CMD_GET_FREE_SIZES: {
                // 20 little-endian counts and more; users are the 5th, records the 9th.
                QByteArray status(92, '\0');
                const auto put = [&](int offset, quint32 v) {
                    QByteArray b;
                    PutU32(b, v);
                    status.replace(offset, 4, b);
                };
                // Counts are 4 bytes each, so the 5th starts at 4 * 4 = 16 and the 9th at 8 * 4 =
                // 32.
                put(16, static_cast<quint32>(UserTable().size()));
                put(32, static_cast<quint32>(m_state.punches.size()));
                ok(status);
                break;
            }
            case CMD_DATA_WRRQ: {
                // The table number is in bytes 1 and 2 of the request. Shorter data yields 0,
                // which matches neither table and gets an error answer.
                const quint32 table = in->data.size() >= 3 ? GetU16(in->data, 1) : 0;
                if (table != CMD_ATTLOG_RRQ && table != CMD_USERTEMP_RRQ) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                const QByteArray buffer = table == CMD_ATTLOG_RRQ ? LogBuffer() : UserBuffer();
                if (buffer.size() <= m_state.smallLimit && m_state.prepareSmall) {
                    QByteArray prep;
                    PutU32(prep, static_cast<quint32>(buffer.size()));
                    out.payloads << Reply(CMD_PREPARE_DATA, s, r, prep);
                    AppendData(out, s, r, buffer, udp);
                    ok();
                } else if (buffer.size() <= m_state.smallLimit) {
                    out.payloads << Reply(CMD_DATA, s, r, buffer);
                } else {
                    // Only the size is announced; the client then asks for ranges with
                    // CMD_DATA_RDY. The copy is a snapshot, so punches added or cleared meanwhile
                    // do not shift the offsets.
                    s.buffer = buffer;
                    QByteArray stat(1, '\0');
                    PutU32(stat, static_cast<quint32>(buffer.size()));
                    PutU32(stat, static_cast<quint32>(buffer.size()));
                    PutU32(stat, 0);
                    ok(stat);
                }
                break;
            }
            case CMD_DATA_RDY: {
                if (in->data.size() < 8) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                const quint32 start = GetU32(in->data, 0);
                const quint32 size = GetU32(in->data, 4);
                // Compares size with what remains after start, since start + size could wrap in 32
                // bits. For a 3000-byte buffer, start 2000 allows size 1000 but not 1001.
                if (start > static_cast<quint32>(s.buffer.size()) || size > static_cast<quint32>(s.buffer.size()) - start) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                QByteArray prep;
                PutU32(prep, size);
                PutU32(prep, 0x1000);
                out.payloads << Reply(CMD_PREPARE_DATA, s, r, prep);
                AppendData(out, s, r, s.buffer.mid(start, size), udp);
                // Applies to the whole answer, including the prepare packet and the
                // acknowledgement.
                out.fromOtherPort = udp && m_state.udpOtherPort;
                if (fault == Fault::CutMidTransfer) {
                    out.cut = true; // the transport sends half of it, then stops
                    return out;
                }
                ok();
                break;
            }
            case CMD_FREE_DATA:
                s.buffer.clear();
                ok();
                break;
            case CMD_CLEAR_ATTLOG:
                // Users known only through their punches leave the user table too; a log already
                // prepared in a session stays readable.
                m_state.punches.clear();
                ++m_state.clears;
                ok();
                break;
            case CMD_REFRESHDATA:
            case CMD_EXIT:
                ok();
                break;
            default:
                out.payloads << Reply(0xffff, s, r);
                break;
            }
        }
        // Comes after the switch, so the command has taken effect, for example the log is cleared,
        // though the client hears nothing. Over UDP the emptied list alone gives the silence.
        if (fault == Fault::Cut) {
            out.payloads.clear();
            out.silentCut = true;
        }
        if (fault == Fault::BadChecksum && !out.payloads.isEmpty()) {
            QByteArray& p = out.payloads.last();
            // Byte 2 is the low byte of the checksum field. XOR with a nonzero value always
            // changes it, and only the last packet is hit, so in a ranged read the data stays
            // valid and the acknowledgement fails.
            p[2] = static_cast<char>(p[2] ^ 0x5a);
        }
        return out;
    }

    ZkSimulator::State& m_state;
    QTcpServer* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    QUdpSocket* m_udpOther = nullptr; // "another port of the terminal"
    QHash<QTcpSocket*, Session> m_tcpSessions;
    QHash<QTcpSocket*, QByteArray> m_tcpIn;
    QHash<QString, Session> m_udpSessions;
};

ZkSimulator::ZkSimulator() : m_state(std::make_unique<State>())
{
    // The server is created without a parent, which moveToThread requires, and moved before it has
    // sockets. The blocking call makes the port known before the constructor returns.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("zksim"));
    m_server = new SimServer(*m_state);
    m_server->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->Listen(); }, Qt::BlockingQueuedConnection);
}

ZkSimulator::~ZkSimulator()
{
    // The sockets must be deleted on their own thread while its event loop still runs, so this
    // comes before quit(). The State is destroyed after this body, so the server's reference holds
    // until the end.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ZkSimulator::setCommKey(quint32 key)
{
    // Takes effect at the next connect or proof; sessions already authorised stay so.
    QMutexLocker lock(&m_state->mutex);
    m_state->commKey = key;
}

void ZkSimulator::setRecordSize(int bytes)
{
    // Read when a log is built, so a log already prepared keeps its old layout.
    QMutexLocker lock(&m_state->mutex);
    m_state->recordSize = bytes;
}

void ZkSimulator::setUserRecordSize(int bytes)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->userRecordSize = bytes;
}

void ZkSimulator::setPrepareSmallData(bool on)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->prepareSmall = on;
}

void ZkSimulator::setUdpDataFromOtherPort(bool on)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->udpOtherPort = on;
}

void ZkSimulator::setSmallDataLimit(int bytes)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->smallLimit = bytes;
}

void ZkSimulator::addUser(const QString& userId, const QString& name)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->users.append({userId, name});
}

void ZkSimulator::addPunch(const Punch& punch)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->punches.append(punch);
}

void ZkSimulator::setPunches(QVector<Punch> punches)
{
    QMutexLocker lock(&m_state->mutex);
    // Replacing the log this way does not count as a clear.
    m_state->punches = std::move(punches);
}

QVector<Punch> ZkSimulator::punches() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->punches;
}

void ZkSimulator::failNext(Fault fault, quint16 command, int times)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->faults.append({fault, command, times});
}

int ZkSimulator::requests(quint16 command) const
{
    QMutexLocker lock(&m_state->mutex);
    // Gives 0 for a command that has not arrived.
    return m_state->requests.value(command);
}

void ZkSimulator::closeTcp()
{
    // The server socket belongs to the other thread, so the call is run there, and listening has
    // ended when this returns.
    QMetaObject::invokeMethod(m_server, [this] { m_server->CloseTcp(); }, Qt::BlockingQueuedConnection);
}

int ZkSimulator::clearCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->clears;
}

bool ZkSimulator::keypadEnabled() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->enabled;
}

int ZkSimulator::sessions() const
{
    QMutexLocker lock(&m_state->mutex);
    // Counts connects whether or not they still needed a key proof.
    return m_state->sessions;
}

} // namespace prismara::zksim
