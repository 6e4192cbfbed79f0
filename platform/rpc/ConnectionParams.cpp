/*
 * Turns connection settings into "Name=Value" lines and reads such lines back into
 * ConnectionParams. BuildConnectionParams picks one protocol and port by connection type and
 * checks nothing; the checking is left to fromLines, which raises RpcError for lines that cannot
 * lead to a server.
 */
#include "platform/rpc/ConnectionParams.h"

#include "platform/rpc/RpcError.h"

namespace prismara::rpc {

namespace {

void addTcp(QStringList& lines, int port)
{
    lines << QStringLiteral("CommunicationProtocol=tcp/ip") << QStringLiteral("Port=%1").arg(port);
}

void addHttp(QStringList& lines, int port)
{
    lines << QStringLiteral("CommunicationProtocol=http") << QStringLiteral("Port=%1").arg(port);
}

} // namespace

QStringList BuildConnectionParams(const ConnectionSettings& s)
{
    QStringList lines;
    switch (s.type) {
    case 0:
        lines << QStringLiteral("HostName=LocalHost");
        // Without a positive port no protocol or port line is written, and fromLines then refuses
        // the result.
        if (s.tcpPort > 0)
            addTcp(lines, s.tcpPort);
        break;
    case 1:
        // Only one protocol is written. With ports 2010 and 8080 type 1 gives TCP on 2010 and type
        // 2 HTTP on 8080; a TCP port of 0 moves type 1 to HTTP.
        if (s.tcpPort > 0)
            addTcp(lines, s.tcpPort);
        else if (s.httpPort > 0)
            addHttp(lines, s.httpPort);
        lines << QStringLiteral("HostName=") + s.host;
        break;
    case 2:
        if (s.httpPort > 0)
            addHttp(lines, s.httpPort);
        else if (s.tcpPort > 0)
            addTcp(lines, s.tcpPort);
        lines << QStringLiteral("HostName=") + s.host << QStringLiteral("URLPath=") + s.path;
        break;
    default:
        return lines;
    }
    if (s.tls)
        lines << QStringLiteral("TLS=True");
    if (!s.trustedCertificate.isEmpty())
        lines << QStringLiteral("TrustedCertificate=") + s.trustedCertificate;
    return lines;
}

ConnectionParams ConnectionParams::fromLines(const QStringList& lines)
{
    ConnectionParams p;
    bool havePort = false;
    bool haveProtocol = false;
    for (const QString& line : lines) {
        // Splits at the first '=' only, so a value may contain more of them: "URLPath=a=b" gives
        // "a=b". Lines without one are skipped, and so are unknown names.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name.compare(QLatin1String("HostName"), Qt::CaseInsensitive) == 0) {
            p.host = value;
        } else if (name.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            // Checked before narrowing to 16 bits, where 65536 would turn into 0. Negative numbers
            // and text already fail in toUInt.
            if (!ok || port == 0 || port > 65535)
                throw RpcError(QStringLiteral("Invalid port: %1").arg(value));
            p.port = quint16(port);
            havePort = true;
        } else if (name.compare(QLatin1String("CommunicationProtocol"), Qt::CaseInsensitive) == 0) {
            haveProtocol = true;
            if (value.compare(QLatin1String("tcp/ip"), Qt::CaseInsensitive) == 0) {
                p.protocol = Protocol::Tcp;
            } else if (value.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
                p.protocol = Protocol::Http;
            } else if (value.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
                p.protocol = Protocol::Http;
                // Lines apply in order, so a TLS line after this one replaces the value.
                p.tls = true;
            } else {
                throw RpcError(QStringLiteral("Unknown communication protocol: %1").arg(value));
            }
        } else if (name.compare(QLatin1String("URLPath"), Qt::CaseInsensitive) == 0) {
            p.urlPath = value;
        } else if (name.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0) {
            p.tls = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
        } else if (name.compare(QLatin1String("TrustedCertificate"), Qt::CaseInsensitive) == 0) {
            p.trustedCertificate = value;
        }
    }
    // The defaults of protocol and port do not count here; both must come from the lines.
    if (!haveProtocol || !havePort)
        throw RpcError(QStringLiteral("The connection settings name no server port"));
    // A missing HostName line keeps the default "localhost"; only a line with an empty value ends
    // here.
    if (p.host.isEmpty())
        throw RpcError(QStringLiteral("The connection settings name no server host"));
    return p;
}

} // namespace prismara::rpc
