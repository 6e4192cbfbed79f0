#include "tests/support/zksim/ZkSimulator.h"

#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

namespace prismara::zksim {

using namespace terminals::zk;

struct ZkSimulator::State {
    mutable QMutex mutex;
    quint32 commKey = 0;
    int recordSize = 40;
    int smallLimit = 1024;
    QVector<std::pair<QString, QString>> users;
    QVector<Punch> punches;
    Fault fault = Fault::None;
    quint16 faultCommand = 0;
    int clears = 0;
    bool enabled = true;
    int sessions = 0;
    quint16 nextSession = 0x4e31;
};

namespace {

// What one peer (a TCP connection or a UDP sender) has going on.
struct Session {
    quint16 id = 0;
    bool authorised = false;
    QByteArray buffer; // the log prepared for the large-data path
};

struct Outcome {
    QVector<QByteArray> payloads;
    bool cut = false;
};

} // namespace

class SimServer : public QObject {
public:
    explicit SimServer(ZkSimulator::State& state) : m_state(state) {}

    quint16 Listen()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            m_tcp = new QTcpServer(this);
            if (!m_tcp->listen(QHostAddress::LocalHost, 0))
                return 0;
            m_udp = new QUdpSocket(this);
            if (m_udp->bind(QHostAddress::LocalHost, m_tcp->serverPort())) {
                connect(m_tcp, &QTcpServer::newConnection, this, &SimServer::Accept);
                connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::ReadUdp);
                return m_tcp->serverPort();
            }
            delete m_udp;
            delete m_tcp;
        }
        return 0;
    }

    void CloseTcp() { m_tcp->close(); }

private:
    void Accept()
    {
        while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
            m_tcpSessions.insert(socket, Session());
            m_tcpIn.insert(socket, QByteArray());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadTcp(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_tcpSessions.remove(socket);
                m_tcpIn.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void ReadTcp(QTcpSocket* socket)
    {
        if (!m_tcpIn.contains(socket))
            return;
        QByteArray& in = m_tcpIn[socket];
        in += socket->readAll();
        while (in.size() >= TcpHeaderSize) {
            if (!in.startsWith(QByteArray(TcpMagic, 4)) || ReadU32(in, 4) > MaxPacketSize) {
                socket->abort();
                return;
            }
            const quint32 length = ReadU32(in, 4);
            if (static_cast<quint32>(in.size()) < TcpHeaderSize + length)
                return;
            const QByteArray payload = in.mid(TcpHeaderSize, length);
            in.remove(0, TcpHeaderSize + length);
            const Outcome out = Handle(m_tcpSessions[socket], payload, /*udp*/ false);
            QByteArray bytes;
            for (const QByteArray& p : out.payloads)
                bytes += TcpFrame(p);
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
            const QString key = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
            const Outcome out = Handle(m_udpSessions[key], d.data(), /*udp*/ true);
            const qsizetype send = out.cut ? out.payloads.size() / 2 : out.payloads.size();
            for (qsizetype i = 0; i < send; ++i)
                m_udp->writeDatagram(out.payloads[i], d.senderAddress(), d.senderPort());
        }
    }

    static QByteArray Reply(quint16 command, const Session& s, quint16 reply, const QByteArray& data = {})
    {
        Packet p;
        p.command = command;
        p.session = s.id;
        p.reply = reply;
        p.data = data;
        return EncodePacket(p);
    }

    QByteArray LogBuffer()
    {
        QByteArray records;
        for (const Punch& punch : m_state.punches) {
            Attendance a;
            a.userId = punch.userId;
            a.verifyMode = punch.verifyMode;
            a.inOutMode = punch.inOutMode;
            a.time = punch.time;
            records += EncodeAttendance(a, m_state.recordSize);
        }
        QByteArray out;
        AppendU32(out, static_cast<quint32>(records.size()));
        return out + records;
    }

    Outcome Handle(Session& s, const QByteArray& payload, bool udp)
    {
        QMutexLocker lock(&m_state.mutex);
        Outcome out;
        bool checksumOk = false;
        const auto in = DecodePacket(payload, &checksumOk);
        if (!in || !checksumOk)
            return out; // a real terminal ignores garbage
        const quint16 r = in->reply;
        Fault fault = Fault::None;
        if (m_state.fault != Fault::None && m_state.faultCommand == in->command) {
            fault = m_state.fault;
            m_state.fault = Fault::None;
        }
        if (fault == Fault::NoReply)
            return out;
        if (fault == Fault::ErrorAnswer) {
            out.payloads << Reply(CMD_ACK_ERROR, s, r);
            return out;
        }
        const auto ok = [&](const QByteArray& data = {}) { out.payloads << Reply(CMD_ACK_OK, s, r, data); };

        if (in->command == CMD_CONNECT) {
            s.id = ++m_state.nextSession;
            ++m_state.sessions;
            s.authorised = m_state.commKey == 0;
            out.payloads << Reply(s.authorised ? CMD_ACK_OK : CMD_ACK_UNAUTH, s, r);
        } else if (in->command == CMD_AUTH) {
            const bool match = in->data.size() == 4 &&
                               in->data == MakeCommKey(m_state.commKey, s.id, static_cast<quint8>(in->data[2]));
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
                QByteArray status(92, '\0');
                const auto put = [&](int offset, quint32 v) {
                    QByteArray b;
                    AppendU32(b, v);
                    status.replace(offset, 4, b);
                };
                put(16, static_cast<quint32>(m_state.users.size()));
                put(AttLogCountOffset, static_cast<quint32>(m_state.punches.size()));
                ok(status);
                break;
            }
            case CMD_DATA_WRRQ: {
                if (in->data.size() < 3 || ReadU16(in->data, 1) != CMD_ATTLOG_RRQ) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                const QByteArray buffer = LogBuffer();
                if (buffer.size() <= m_state.smallLimit) {
                    out.payloads << Reply(CMD_DATA, s, r, buffer);
                } else {
                    s.buffer = buffer;
                    QByteArray stat(1, '\0');
                    AppendU32(stat, static_cast<quint32>(buffer.size()));
                    AppendU32(stat, static_cast<quint32>(buffer.size()));
                    AppendU32(stat, 0);
                    ok(stat);
                }
                break;
            }
            case CMD_DATA_RDY: {
                if (in->data.size() < 8) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                const quint32 start = ReadU32(in->data, 0);
                const quint32 size = ReadU32(in->data, 4);
                if (start > static_cast<quint32>(s.buffer.size()) || size > static_cast<quint32>(s.buffer.size()) - start) {
                    out.payloads << Reply(CMD_ACK_ERROR, s, r);
                    break;
                }
                QByteArray prep;
                AppendU32(prep, size);
                AppendU32(prep, 0x1000);
                out.payloads << Reply(CMD_PREPARE_DATA, s, r, prep);
                const QByteArray chunk = s.buffer.mid(start, size);
                const int piece = udp ? 1024 : static_cast<int>(chunk.size());
                for (qsizetype o = 0; o < chunk.size(); o += piece)
                    out.payloads << Reply(CMD_DATA, s, r, chunk.mid(o, piece));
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
        if (fault == Fault::BadChecksum && !out.payloads.isEmpty()) {
            QByteArray& p = out.payloads.last();
            p[2] = static_cast<char>(p[2] ^ 0x5a);
        }
        return out;
    }

    ZkSimulator::State& m_state;
    QTcpServer* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    QHash<QTcpSocket*, Session> m_tcpSessions;
    QHash<QTcpSocket*, QByteArray> m_tcpIn;
    QHash<QString, Session> m_udpSessions;
};

ZkSimulator::ZkSimulator() : m_state(std::make_unique<State>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("zksim"));
    m_server = new SimServer(*m_state);
    m_server->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->Listen(); }, Qt::BlockingQueuedConnection);
}

ZkSimulator::~ZkSimulator()
{
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ZkSimulator::setCommKey(quint32 key)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->commKey = key;
}

void ZkSimulator::setRecordSize(int bytes)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->recordSize = bytes;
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
    m_state->punches = std::move(punches);
}

QVector<Punch> ZkSimulator::punches() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->punches;
}

void ZkSimulator::failNext(Fault fault, quint16 command)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->fault = fault;
    m_state->faultCommand = command;
}

void ZkSimulator::closeTcp()
{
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
    return m_state->sessions;
}

} // namespace prismara::zksim
