// The server's call guard (login), and TLS on both transports.
#include "TestServer.h"

#include "platform/rpc/RpcError.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

// Each TEST_P below runs once per wire, so the guard and TLS must behave alike over TCP and HTTP.
class WireTest : public ::testing::TestWithParam<Wire> {};

TEST_P(WireTest, TheGuardRefusesCallsUntilLogin)
{
    ServerOptions options;
    options.requireLogin = true;
    TestServer server(options);
    auto connection = server.connect(GetParam());
    // A try block instead of EXPECT_THROW, because the text that reaches the user is checked as
    // well as the type.
    try {
        connection->call(QStringLiteral("TTest.InstanceId"), {});
        ADD_FAILURE() << "call allowed before login";
    } catch (const RpcError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Please log in first"));
    }
    // A refused call creates no instance and logs no failure.
    EXPECT_TRUE(server.logLines().isEmpty());
    // Login and the read that follows share one connection: the name comes back only if the login
    // was kept in that session.
    EXPECT_TRUE(connection->call(QStringLiteral("TTest.Login"), {Value::text(QStringLiteral("admin"))})[0].toBoolean());
    EXPECT_EQ(connection->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("user"))})[0].toText(),
              QStringLiteral("admin"));
    // Another session is still anonymous.
    EXPECT_THROW(server.connect(GetParam())->call(QStringLiteral("TTest.InstanceId"), {}), RpcError);
}

TEST_P(WireTest, TlsWhenACertificateIsConfigured)
{
    // The test needs a certificate made on this machine; without one it is skipped rather than
    // failed.
    const TestCertificate& cert = testCertificate();
    if (!cert.ok)
        GTEST_SKIP() << "openssl could not make a test certificate";
    ServerOptions options;
    options.tls = true;
    options.certificateFile = cert.certificateFile;
    options.keyFile = cert.keyFile;
    TestServer server(options);

    auto connection = server.connect(GetParam());
    EXPECT_EQ(connection->call(QStringLiteral("TTest.GetList"), {Value::int32(1)})[0].toText(),
              QStringLiteral("1.Red|2.Blue"));

    // Without trusting the self-signed certificate the client refuses.
    ConnectionParams untrusted = server.params(GetParam());
    // The address, port and TLS settings stay as they were, so the missing trust is the one reason
    // left for open() to fail.
    untrusted.trustedCertificate.clear();
    untrusted.connectTimeoutMs = 5000;
    Connection refused;
    EXPECT_THROW(refused.open(untrusted), RpcError);

    // A plain-text client gets nowhere, and the server keeps serving.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, server.port(GetParam()));
    ASSERT_TRUE(plain.waitForConnected(5000));
    // The size is given explicitly because the data starts with zero bytes: read as a C string it
    // would be empty. Four leading bytes and five letters make 9.
    plain.write(QByteArray("\x00\x00\x00\x05hello", 9));
    plain.waitForReadyRead(2000);
    // Silence passes as well as a TLS alert; what must not come back is a normal answer. The call
    // after it uses the connection opened earlier, which must have survived.
    EXPECT_FALSE(plain.readAll().contains("ok"));
    EXPECT_EQ(connection->call(QStringLiteral("TTest.GetList"), {Value::int32(2)})[1], Value::boolean(false));
}

// The generator puts the wire's name in the test name, so a failure shows which transport broke.
INSTANTIATE_TEST_SUITE_P(Wires, WireTest, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

} // namespace
