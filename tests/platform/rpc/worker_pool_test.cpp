// Sessions on the bounded worker pool: idle ones hold no thread, each keeps
// its own state on a shared thread, and a stop never waits on a call that
// outlasts its bound.
#include "TestServer.h"

#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <future>
#include <thread>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

ServerOptions withWorkers(int workers, int graceMs = 10000)
{
    ServerOptions options;
    options.configure = [workers, graceMs](ServerConfig& c) {
        c.maxWorkerThreads = workers;
        c.shutdownGraceMs = graceMs;
    };
    return options;
}

class WorkerPoolTest : public ::testing::TestWithParam<Wire> {};

TEST_P(WorkerPoolTest, ManySessionsShareAFewThreadsAndKeepTheirOwnState)
{
    constexpr int kWorkers = 3;
    constexpr int kSessions = 40;
    TestServer server(withWorkers(kWorkers));
    const int before = threadsOfThisProcess();

    std::vector<std::unique_ptr<Connection>> sessions;
    for (int i = 0; i < kSessions; ++i) {
        sessions.push_back(server.connect(GetParam()));
        sessions.back()->call(QStringLiteral("TTest.SetData"),
                              {Value::text(QStringLiteral("k")), Value::text(QString::number(i))});
    }
    EXPECT_EQ(server.server().sessionCount(), kSessions);
    EXPECT_LE(threadsOfThisProcess(), before + kWorkers);

    // Asked in reverse order, every session still has its own values and
    // its own server-class instance.
    QSet<int> instances;
    for (int i = kSessions - 1; i >= 0; --i) {
        const Values data = sessions[i]->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("k"))});
        ASSERT_EQ(data.size(), 2);
        EXPECT_EQ(data[0].toText(), QString::number(i));
        EXPECT_EQ(data[1].toText(), QString::number(i));
        instances.insert(sessions[i]->call(QStringLiteral("TTest.InstanceId"), {}).first().toInt32());
    }
    EXPECT_EQ(instances.size(), kSessions);

    // Callbacks and streams work on a shared thread.
    const Values download = sessions[7]->call(QStringLiteral("TTest.Download"), {Value::int32(300000)});
    ASSERT_EQ(download.size(), 2);
    ASSERT_TRUE(download[1].toStream());
    EXPECT_EQ(deviceHash(*download[1].toStream()), patternHash(300000));
    EXPECT_LE(threadsOfThisProcess(), before + kWorkers);

    sessions.clear();
    QElapsedTimer clock;
    clock.start();
    if (GetParam() == Wire::Tcp) {
        while (server.server().sessionCount() > 0 && clock.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_EQ(server.server().sessionCount(), 0);
    }
}

TEST_P(WorkerPoolTest, ALongCallDoesNotStallANewSession)
{
    TestServer server(withWorkers(4));
    // A connection belongs to the thread that made it.
    auto sleeping = std::async(std::launch::async, [&server] {
        server.connect(GetParam())->call(QStringLiteral("TTest.Sleep"), {Value::int32(1500)});
    });
    QThread::msleep(200);
    QElapsedTimer clock;
    clock.start();
    auto other = server.connect(GetParam());
    EXPECT_EQ(other->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
    EXPECT_LT(clock.elapsed(), 1000);
    sleeping.get();
}

TEST_P(WorkerPoolTest, AStopDoesNotWaitOnAMethodThatOutlastsItsBound)
{
    TestServer server(withWorkers(4, 500));
    // The method sleeps well past the stop's bound and cannot be cut.
    auto sleeping = std::async(std::launch::async, [&server] {
        try {
            server.connect(GetParam())->call(QStringLiteral("TTest.Sleep"), {Value::int32(3000)});
        } catch (const std::exception&) {
        }
    });
    QThread::msleep(200);
    QElapsedTimer clock;
    clock.start();
    server.server().stop();
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(server.server().callsLeftRunning(), 1);
    EXPECT_TRUE(server.logLines().join(QLatin1Char('\n')).contains(QStringLiteral("still running at stop")));
    sleeping.get();
    // The call left behind finishes later without touching the gone server.
    QThread::msleep(3200);
}

// Outsiders who start a call with a stream and then trickle or stall: on one
// shared thread, a logged-in client is still answered at once.
TEST(WorkerPoolOutsiders, AStalledAnonymousStreamHoldsNoSharedThread)
{
    ServerOptions options;
    options.requireLogin = true;
    options.configure = [](ServerConfig& c) {
        c.maxWorkerThreads = 1;
        c.anonymousIdleTimeoutMs = 1500;
    };
    TestServer server(options);
    auto client = server.connect(Wire::Tcp);
    client->call(QStringLiteral("TTest.Login"), {Value::text(QStringLiteral("admin"))});

    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = 0;
    chunk.data = QByteArray(1000, 's');
    Message huge = chunk;
    huge.data = QByteArray(2 * 1024 * 1024, 'h');
    const struct {
        const char* name;
        QString method;
        QByteArray after;  // what follows the call, then silence
    } rows[] = {
        {"unknown method, stream stalls", QStringLiteral("TNope.Upload"), frameOf(chunk)},
        {"open method, stream stalls", QStringLiteral("TTest.PublicUpload"), frameOf(chunk)},
        {"open method, frame above the budget", QStringLiteral("TTest.PublicUpload"),
         frameOf(huge).left(64 * 1024)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTcpSocket outsider;
        outsider.connectToHost(QHostAddress::LocalHost, server.port(Wire::Tcp));
        ASSERT_TRUE(outsider.waitForConnected(5000));
        outsider.write(callFrame(row.method, {Value::stream(std::make_shared<QBuffer>())}) + row.after);
        outsider.flush();
        outsider.waitForBytesWritten(1000);
        QThread::msleep(200);

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(client->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
        EXPECT_LT(clock.elapsed(), 1000);
        // The outsider is cut at the latest when its anonymous session expires.
        for (clock.restart(); outsider.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000;)
            outsider.waitForReadyRead(50);
        EXPECT_NE(outsider.state(), QAbstractSocket::ConnectedState);
    }
    EXPECT_TRUE(QDir(server.tempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Wires, WorkerPoolTest, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

} // namespace
