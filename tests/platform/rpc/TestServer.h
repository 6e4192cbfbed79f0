#pragma once

#include "platform/rpc/Connection.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/RpcServer.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace prismara::rpc::testing {

enum class Wire { Tcp, Http };
QString wireName(Wire wire);

// Bytes of a test stream of a given size, the same on both ends.
void fillPattern(QByteArray& buffer, qint64 offset);
QByteArray patternHash(qint64 size);
QByteArray deviceHash(QIODevice& device);

// What the streams of "TTest.Produce" (size, fail after bytes or -1) wrote
// so far in this process, how many ended, and how many of those found the
// client gone.
struct ProducerStats {
    qint64 written = 0;
    int ended = 0;
    int broken = 0;
};
ProducerStats producerStats();

// Frames as a hand-made peer writes them on a raw socket.
Message callMessage(const QString& method, const Values& values);
QByteArray frameOf(const Message& message);
QByteArray callFrame(const QString& method, const Values& values);

struct ServerOptions {
    bool requireLogin = false;
    int sessionIdleTimeoutMs = 1200000;
    bool tls = false;
    QString certificateFile;
    QString keyFile;
    qint64 maxFrameBytes = kDefaultMaxFrameBytes;
    std::function<void(ServerConfig&)> configure;  // last word on the server's settings
};

// A server on loopback with the test class "TTest" (see TestServer.cpp).
class TestServer {
public:
    explicit TestServer(ServerOptions options = {});
    ~TestServer();

    quint16 port(Wire wire) const;
    ConnectionParams params(Wire wire) const;
    std::unique_ptr<Connection> connect(Wire wire) const;
    QStringList logLines() const;
    RpcServer& server() { return *m_server; }
    const QString& tempFolder() const { return m_tempFolder; }

private:
    ServerOptions m_options;
    QTemporaryDir m_temp;
    QString m_tempFolder;
    std::unique_ptr<RpcServer> m_server;
    mutable QMutex m_logMutex;
    QStringList m_log;
};

// Cases run once per wire against one server shared by the whole suite.
class SharedServerTest : public ::testing::TestWithParam<Wire> {
protected:
    static void SetUpTestSuite() { s_server = new TestServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    std::unique_ptr<Connection> connect() { return s_server->connect(GetParam()); }
    static TestServer* s_server;
};

// Self-signed certificate and key for 127.0.0.1, made once with openssl.
struct TestCertificate {
    QString certificateFile;
    QString keyFile;
    bool ok = false;
};
const TestCertificate& testCertificate();

} // namespace prismara::rpc::testing
