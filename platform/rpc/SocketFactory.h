#pragma once

#include <QSslConfiguration>
#include <QString>
#include <optional>

class QTcpSocket;

namespace prismara::rpc {

// The server's TLS settings, read from a PEM certificate and key file.
// Raises RpcError when a file cannot be read or parsed.
QSslConfiguration loadServerTls(const QString& certificateFile, const QString& privateKeyFile);

// A server-side socket for an accepted descriptor, made on the calling
// thread; with a TLS configuration the handshake is started.
QTcpSocket* acceptSocket(qintptr descriptor, const std::optional<QSslConfiguration>& tls);

// A connected client socket (TLS when asked, trusting the system's CAs and
// the optional extra certificate). Raises TransportError.
QTcpSocket* connectSocket(const QString& host, quint16 port, bool tls, const QString& trustedCertificateFile,
                          int timeoutMs);

} // namespace prismara::rpc
