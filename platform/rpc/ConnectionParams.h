#pragma once

#include <QString>
#include <QStringList>

namespace prismara::rpc {

// The client INI section `Connection`, as plain values.
struct ConnectionSettings {
    int tcpPort = 2010;
    int httpPort = 8080;
    int type = 0;  // 0 local machine, 1 network, 2 internet
    QString host;
    QString path;
    // Not part of the INI section's classic keys; written only when set.
    bool tls = false;
    QString trustedCertificate;
};

// Fills the connection's parameter lines ("Name=Value") from the settings:
// type 0 local machine over TCP, type 1 TCP first with HTTP as fallback,
// type 2 HTTP first with TCP as fallback; any other type gives no lines.
QStringList BuildConnectionParams(const ConnectionSettings& settings);

// What a client connection needs, read from those lines.
struct ConnectionParams {
    enum class Protocol { Tcp, Http };

    Protocol protocol = Protocol::Tcp;
    QString host = QStringLiteral("localhost");
    quint16 port = 2010;
    QString urlPath;              // HTTP: path before "datasnap/"
    bool tls = false;
    QString trustedCertificate;   // extra CA or self-signed certificate (PEM file)
    int connectTimeoutMs = 10000;
    int callTimeoutMs = 120000;   // silence of the server inside a call
    QString tempFolder;           // where received streams are written

    // Raises RpcError when the lines name no protocol or no valid port.
    static ConnectionParams fromLines(const QStringList& lines);
};

} // namespace prismara::rpc
