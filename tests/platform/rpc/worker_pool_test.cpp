// Sessions on the bounded worker pool: idle ones hold no thread, each keeps
// its own state on a shared thread, and a stop never waits on a call that
// outlasts its bound.
#include "TestServer.h"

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

INSTANTIATE_TEST_SUITE_P(Wires, WorkerPoolTest, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

} // namespace
