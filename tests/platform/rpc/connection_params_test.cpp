/*
 * Checks the step from connection settings to parameter lines, and from those lines to the parsed
 * parameters a client opens. A table pins which lines each connection type yields and in what
 * order; a second test feeds built lines straight into the parser, so both sides must agree on the
 * key names.
 */
#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/RpcError.h"

#include <gtest/gtest.h>

using namespace prismara::rpc;

namespace {
ConnectionSettings settings(int tcp, int http, int type, const QString& host, const QString& path)
{
    ConnectionSettings s;
    s.tcpPort = tcp;
    s.httpPort = http;
    s.type = type;
    s.host = host;
    s.path = path;
    return s;
}
} // namespace

TEST(ConnectionParamsTest, LinesFollowTheConnectionType)
{
    // Type 1 prefers TCP and falls back to HTTP when the TCP port is 0; type 2 prefers HTTP and
    // falls back to TCP, and alone adds the path. Type 0 ignores the host, and type 3 yields no
    // lines.
    struct Case {
        ConnectionSettings settings;
        QStringList lines;
    } cases[] = {
        {settings(2010, 8080, 0, QStringLiteral("ignored"), QStringLiteral("p")),
         {"HostName=LocalHost", "CommunicationProtocol=tcp/ip", "Port=2010"}},
        {settings(0, 8080, 0, {}, {}), {"HostName=LocalHost"}},
        {settings(2010, 8080, 1, QStringLiteral("srv"), QStringLiteral("p")),
         {"CommunicationProtocol=tcp/ip", "Port=2010", "HostName=srv"}},
        {settings(0, 8080, 1, QStringLiteral("srv"), {}), {"CommunicationProtocol=http", "Port=8080", "HostName=srv"}},
        {settings(2010, 8080, 2, QStringLiteral("srv"), QStringLiteral("app")),
         {"CommunicationProtocol=http", "Port=8080", "HostName=srv", "URLPath=app"}},
        {settings(2010, 0, 2, QStringLiteral("srv"), QStringLiteral("app")),
         {"CommunicationProtocol=tcp/ip", "Port=2010", "HostName=srv", "URLPath=app"}},
        {settings(2010, 8080, 3, QStringLiteral("srv"), {}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildConnectionParams(c.settings), c.lines) << c.settings.type;
}

TEST(ConnectionParamsTest, LinesReadBack)
{
    ConnectionSettings s = settings(0, 8080, 2, QStringLiteral("cards.example"), QStringLiteral("app"));
    s.tls = true;
    const ConnectionParams p = ConnectionParams::fromLines(BuildConnectionParams(s));
    EXPECT_EQ(p.protocol, ConnectionParams::Protocol::Http);
    EXPECT_EQ(p.host, QStringLiteral("cards.example"));
    EXPECT_EQ(p.port, 8080);
    EXPECT_EQ(p.urlPath, QStringLiteral("app"));
    EXPECT_TRUE(p.tls);

    // No port (type 0 with TCP port 0) or a bad one: a clear error.
    EXPECT_THROW(ConnectionParams::fromLines({"HostName=LocalHost"}), RpcError);
    // 99999 parses as a number but exceeds 65535, the highest TCP port, so the range itself must
    // be checked.
    EXPECT_THROW(ConnectionParams::fromLines({"CommunicationProtocol=tcp/ip", "Port=99999", "HostName=x"}), RpcError);
    // An empty list is what type 3 builds, so such settings fail here at the latest.
    EXPECT_THROW(ConnectionParams::fromLines({}), RpcError);
}
