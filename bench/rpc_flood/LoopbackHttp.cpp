#include "bench/rpc_flood/LoopbackHttp.h"

#include "common/wire/WireText.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace prismara::bench {

LoopbackHttpSession::LoopbackHttpSession(const QString& fromAddress, quint16 port) : from_(fromAddress), port_(port) {}

LoopbackHttpSession::~LoopbackHttpSession() = default;

LoopbackHttpSession::Answer LoopbackHttpSession::post(const QByteArray& json, int timeoutMs)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        socket_ = std::make_unique<QTcpSocket>();
        // Port 0 leaves the local port to the system; only the address is chosen, and it must be
        // set before connecting.
        if (!socket_->bind(from_, 0))
            return {};
        socket_->connectToHost(QHostAddress::LocalHost, port_);
        if (!socket_->waitForConnected(5000))
            return {};
    }
    QByteArray request = "POST /datasnap/rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Content-Length: " + QByteArray::number(json.size()) + "\r\n";
    if (!sessionId_.isEmpty())
        request += "Pragma: dssession=" + sessionId_ + "\r\n";
    socket_->write(request + "\r\n" + json);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    qsizetype headEnd = -1;
    qsizetype length = -1;
    Answer answer;
    while (clock.elapsed() < timeoutMs) {
        if (headEnd < 0 && (headEnd = received.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = received.left(headEnd).split('\n');
            answer.status = lines.value(0).split(' ').value(1).toInt();
            length = 0;
            for (const QByteArray& line : lines) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("content-length:"))
                    length = lower.mid(15).trimmed().toLongLong();
                else if (lower.startsWith("pragma:") && lower.contains("dssession="))
                    sessionId_ = line.trimmed().mid(line.trimmed().indexOf('=') + 1);
            }
        }
        // The 4 is the line ends that close the head: with headEnd 80 and length 12 the answer is
        // whole at 96 bytes. Without a Content-Length the length is 0 and the body comes back
        // empty.
        if (headEnd >= 0 && received.size() >= headEnd + 4 + length) {
            answer.body = received.mid(headEnd + 4, length);
            return answer;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0)
            break;
        if (socket_->waitForReadyRead(200) || socket_->bytesAvailable() > 0)
            received += socket_->readAll();
    }
    // Dropping the socket keeps a late answer from being read as the answer to the next call. A
    // status already parsed is dropped too, so the caller sees 0.
    socket_.reset();
    return {};
}

QByteArray LoginUserBody(const QString& name, const QString& password)
{
    const QJsonObject call{{QStringLiteral("method"), QStringLiteral("TUserSecurity.Login_User")},
                           {QStringLiteral("params"), QJsonArray{EncodeSqlText(name), EncodeSqlText(password)}}};
    return QJsonDocument(call).toJson(QJsonDocument::Compact);
}

} // namespace prismara::bench
