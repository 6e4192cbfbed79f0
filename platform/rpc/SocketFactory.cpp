/*
 * Makes the sockets for both ends of a connection, plain or TLS, and hands them out as raw
 * pointers that the caller then owns. The server side takes its configuration from loadServerTls
 * and passes it to acceptSocket, which returns without waiting for the handshake. connectSocket
 * instead blocks until the link is ready or the time is up. A descriptor that cannot be adopted
 * gives null, while bad files and failed connections raise errors.
 */
#include "platform/rpc/SocketFactory.h"

#include "platform/rpc/RpcError.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <memory>

namespace prismara::rpc {

namespace {

QByteArray readFile(const QString& path, const QString& what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RpcError(QStringLiteral("Cannot read the %1 file %2: %3").arg(what, path, file.errorString()));
    return file.readAll();
}

// Needs a socket that is already open, because Qt applies the option to the live descriptor; so
// callers tune after adopting or connecting, not before.
void tune(QTcpSocket* socket)
{
    // Small request/answer messages: never wait for Nagle.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

} // namespace

QSslConfiguration loadServerTls(const QString& certificateFile, const QString& privateKeyFile)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readFile(certificateFile, QStringLiteral("certificate")));
    if (chain.isEmpty())
        throw RpcError(QStringLiteral("No PEM certificate in %1").arg(certificateFile));
    const QByteArray keyData = readFile(privateKeyFile, QStringLiteral("key"));
    // The algorithm has to be named, and a key of another kind parses to null. An EC key thus
    // fails here and is read by the second try.
    QSslKey key(keyData, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(keyData, QSsl::Ec);
    if (key.isNull())
        throw RpcError(QStringLiteral("No PEM private key in %1").arg(privateKeyFile));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Qt takes the first certificate as the server's own, so the file must list it ahead of its
    // intermediates.
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients do not present certificates
    return config;
}

QTcpSocket* acceptSocket(qintptr descriptor, const std::optional<QSslConfiguration>& tls)
{
    if (tls) {
        auto* socket = new QSslSocket;
        socket->setSslConfiguration(*tls);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return nullptr;
        }
        tune(socket);
        // Returns at once; the handshake goes on in the thread's event loop, using the
        // configuration set above.
        socket->startServerEncryption();
        return socket;
    }
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return nullptr;
    }
    tune(socket);
    return socket;
}

QTcpSocket* connectSocket(const QString& host, quint16 port, bool tls, const QString& trustedCertificateFile,
                          int timeoutMs)
{
    if (!tls) {
        // Owned here until release(), so the throw below frees the socket.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, port);
        if (!socket->waitForConnected(timeoutMs))
            throw TransportError(QStringLiteral("Cannot connect to %1:%2: %3").arg(host).arg(port).arg(socket->errorString()));
        tune(socket.get());
        return socket.release();
    }
    auto socket = std::make_unique<QSslSocket>();
    if (!trustedCertificateFile.isEmpty()) {
        QSslConfiguration config = socket->sslConfiguration();
        // The extra certificate joins the existing list, so servers signed by a system CA are
        // still accepted. The list must be in place before the handshake begins.
        QList<QSslCertificate> cas = config.caCertificates();
        cas += QSslCertificate::fromData(readFile(trustedCertificateFile, QStringLiteral("certificate")));
        config.setCaCertificates(cas);
        socket->setSslConfiguration(config);
    }
    socket->connectToHostEncrypted(host, port);
    // One wait covers both the TCP connect and the handshake, so timeoutMs limits the two
    // together.
    if (!socket->waitForEncrypted(timeoutMs)) {
        QString reason = socket->errorString();
        // A certificate problem is named more exactly here than in the socket's general error
        // text.
        if (!socket->sslHandshakeErrors().isEmpty())
            reason = socket->sslHandshakeErrors().first().errorString();
        throw TransportError(QStringLiteral("Cannot connect securely to %1:%2: %3").arg(host).arg(port).arg(reason));
    }
    tune(socket.get());
    return socket.release();
}

} // namespace prismara::rpc
