// Gate and work lanes: a session makes its calls before login on a gate
// thread and moves to a work thread once signed in; one user's sessions keep
// to his share of the work threads, so his long calls never hold up a login,
// a call before login or another user's call.
#include "TestServer.h"

#include "platform/rpc/FrameChannel.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/Session.h"
#include "platform/rpc/WorkerPool.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <vector>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

const QString kLogin = QStringLiteral("TTest.Login");
const QString kWhere = QStringLiteral("TTest.Where");

ServerOptions lanes(int work, int perUser, int gate)
{
    ServerOptions options;
    options.requireLogin = true;
    options.configure = [=](ServerConfig& c) {
        c.maxWorkerThreads = work;
        c.workerThreadsPerUser = perUser;
        c.loginWorkerThreads = gate;
    };
    return options;
}

// The name of the thread a call of the connection runs on.
QString threadOf(Connection& c)
{
    return c.call(kWhere, {}).value(0).toText();
}

class LanesTest : public ::testing::TestWithParam<Wire> {};

TEST_P(LanesTest, CallsBeforeLoginRunOnAGateThreadAndSignedInOnesOnAWorkThread)
{
    TestServer server(lanes(2, 1, 2));
    auto c = server.connect(GetParam());
    EXPECT_EQ(threadOf(*c), QStringLiteral("rpc-login"));
    EXPECT_EQ(threadOf(*c), QStringLiteral("rpc-login"));
    c->call(kLogin, {Value::text(QStringLiteral("ann"))});
    EXPECT_EQ(threadOf(*c), QStringLiteral("rpc-worker"));
    // The session keeps what it stored at login, and stays on its lane.
    c->call(QStringLiteral("TTest.SetData"), {Value::text(QStringLiteral("k")), Value::text(QStringLiteral("v"))});
    EXPECT_EQ(c->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("user"))}).value(0).toText(),
              QStringLiteral("ann"));
    const QString lane = c->call(kWhere, {}).value(1).toText();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->call(kWhere, {}).value(1).toText(), lane);
}

// An encrypted connection moves with its TLS state and goes on carrying
// calls and streams.
TEST_P(LanesTest, AnEncryptedSessionMovesToo)
{
    const TestCertificate& cert = testCertificate();
    if (!cert.ok)
        GTEST_SKIP() << "openssl could not make a test certificate";
    ServerOptions options = lanes(2, 1, 2);
    options.tls = true;
    options.certificateFile = cert.certificateFile;
    options.keyFile = cert.keyFile;
    TestServer server(options);
    auto c = server.connect(GetParam());
    EXPECT_EQ(threadOf(*c), QStringLiteral("rpc-login"));
    c->call(kLogin, {Value::text(QStringLiteral("fay"))});
    EXPECT_EQ(threadOf(*c), QStringLiteral("rpc-worker"));
    const Values download = c->call(QStringLiteral("TTest.Download"), {Value::int32(300000)});
    ASSERT_EQ(download.size(), 2);
    ASSERT_TRUE(download[1].toStream());
    EXPECT_EQ(deviceHash(*download[1].toStream()), patternHash(300000));
}

// One user's sessions each run a long call; with one work thread for him,
// an anonymous call, another user's login and that user's calls still
// answer at once.
TEST_P(LanesTest, OneUsersLongCallsHoldUpNobodyElse)
{
    TestServer server(lanes(2, 1, 2));
    std::vector<std::future<void>> sleepers;
    for (int i = 0; i < 3; ++i) {
        sleepers.push_back(std::async(std::launch::async, [&server] {
            auto c = server.connect(GetParam());
            c->call(kLogin, {Value::text(QStringLiteral("hog"))});
            c->call(QStringLiteral("TTest.Sleep"), {Value::int32(1200)});
        }));
    }
    QThread::msleep(400);
    QElapsedTimer clock;
    clock.start();
    auto other = server.connect(GetParam());
    EXPECT_EQ(threadOf(*other), QStringLiteral("rpc-login"));
    other->call(kLogin, {Value::text(QStringLiteral("bea"))});
    EXPECT_EQ(other->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
    EXPECT_LT(clock.elapsed(), 1000);
    // The hog's calls share his one thread: they were still running.
    EXPECT_EQ(sleepers.back().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    for (auto& s : sleepers)
        s.get();
}

INSTANTIATE_TEST_SUITE_P(Wires, LanesTest, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

// A call sent right behind the login, in the same write, is read after the
// connection moved, and runs on the work thread.
TEST(LanesMove, ACallPipelinedBehindTheLoginIsAnswered)
{
    TestServer server(lanes(2, 1, 2));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port(Wire::Tcp));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(callFrame(kWhere, {}) + callFrame(kLogin, {Value::text(QStringLiteral("cy"))})
                     + callFrame(kWhere, {}) + callFrame(QStringLiteral("TTest.GetList"), {Value::int32(1)}));
        FrameChannel channel(socket, ChannelLimits{});
        const Message before = channel.receive();
        ASSERT_EQ(before.kind, Message::Kind::Answer);
        EXPECT_EQ(before.values.value(0).toText(), QStringLiteral("rpc-login"));
        ASSERT_EQ(channel.receive().kind, Message::Kind::Answer);
        const Message after = channel.receive();
        ASSERT_EQ(after.kind, Message::Kind::Answer) << after.error.toStdString();
        EXPECT_EQ(after.values.value(0).toText(), QStringLiteral("rpc-worker"));
        const Message list = channel.receive();
        ASSERT_EQ(list.kind, Message::Kind::Answer);
        EXPECT_EQ(list.values.size(), 2);
    }
}

// A gate thread serves every peer whose data came at once before it looks at
// queued work: with slow logins among them, a session signed in just before
// must still move, and answer its next call, at once.
TEST(LanesMove, ASignedInSessionMovesAheadOfSlowLoginsThatCameWithIt)
{
    TestServer server(lanes(2, 1, 1));
    const auto open = [&server] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port(Wire::Tcp));
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    };
    auto signer = open();
    FrameChannel channel(*signer, ChannelLimits{});
    channel.send(callMessage(kWhere, {}));
    ASSERT_EQ(channel.receive().kind, Message::Kind::Answer);
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 6; ++i)
        crowd.push_back(open());
    // Hold the gate thread while the login and the crowd's attempts come.
    auto blocker = open();
    blocker->write(callFrame(QStringLiteral("TTest.SlowRefusal"), {Value::int32(600)}));
    blocker->flush();
    QThread::msleep(150);
    channel.send(callMessage(kLogin, {Value::text(QStringLiteral("gil"))}));
    for (auto& socket : crowd) {
        socket->write(callFrame(QStringLiteral("TTest.SlowRefusal"), {Value::int32(1000)}));
        socket->flush();
    }
    ASSERT_EQ(channel.receive().kind, Message::Kind::Answer);
    QElapsedTimer clock;
    clock.start();
    channel.send(callMessage(kWhere, {}));
    const Message after = channel.receive();
    ASSERT_EQ(after.kind, Message::Kind::Answer);
    EXPECT_EQ(after.values.value(0).toText(), QStringLiteral("rpc-worker"));
    EXPECT_LT(clock.elapsed(), 800);
}

// Peers that go away right as their session moves, and a stop in the midst
// of logins: every session is cleaned up on the thread it lives on (the
// sanitizer build watches), and none is left over.
TEST(LanesMove, ASessionClosedAtItsMoveIsCleanedUp)
{
    auto server = std::make_unique<TestServer>(lanes(3, 2, 2));
    const QByteArray login = callFrame(kLogin, {Value::text(QStringLiteral("dee"))});
    const QByteArray where = callFrame(kWhere, {});
    for (int round = 0; round < 60; ++round) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port(Wire::Tcp));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(round % 2 ? login + where : login);
        socket.flush();
        // Gone before, while or after the answer to the login comes.
        if (round % 3)
            socket.waitForReadyRead(round % 3 == 1 ? 1 : 1000);
        socket.abort();
    }
    QElapsedTimer clock;
    clock.start();
    while (server->server().sessionCount() > 0 && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(server->server().sessionCount(), 0);

    // The stop closes sessions whose moves are under way.
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int i = 0; i < 30; ++i) {
        open.push_back(std::make_unique<QTcpSocket>());
        open.back()->connectToHost(QHostAddress::LocalHost, server->port(Wire::Tcp));
        ASSERT_TRUE(open.back()->waitForConnected(5000));
        open.back()->write(login + where + where);
        open.back()->flush();
    }
    server.reset();
}

// A close that was queued on the gate lane behind the move finds the session
// gone to its work lane, and follows it there.
TEST(LanesMove, ACloseQueuedBehindTheMoveRunsWhereTheSessionNowLives)
{
    WorkerPool gate(1, 0, QStringLiteral("rpc-login"));
    WorkerPool work(1, 1);
    const std::shared_ptr<WorkerLane> gateLane = gate.assign();
    auto session = std::make_shared<Session>(Session::Transport::Tcp, QStringLiteral("127.0.0.1"), gateLane);
    std::promise<void> release;
    gateLane->post([released = release.get_future().share()] { released.wait(); });
    const LaneChoice choice{work.assign(QStringLiteral("eve")), QStringLiteral("eve")};
    ASSERT_TRUE(choice.lane);
    session->post([raw = session.get(), choice] { raw->moveTo(choice); });
    std::promise<QThread*> cleanedOn;
    session->addCleanup([&cleanedOn] { cleanedOn.set_value(QThread::currentThread()); });
    Session::close(session);
    session.reset();
    release.set_value();
    std::future<QThread*> where = cleanedOn.get_future();
    ASSERT_EQ(where.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(where.get(), choice.lane->thread());
    QElapsedTimer clock;
    clock.start();
    while ((gateLane->sessions > 0 || choice.lane->sessions > 0) && clock.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_EQ(gateLane->sessions.load(), 0);
    EXPECT_EQ(choice.lane->sessions.load(), 0);
    EXPECT_TRUE(choice.lane->owners().isEmpty());
}

TEST(WorkerLanes, OneUserKeepsToHisShareAndOthersGetLanesFreeOfHim)
{
    const QString hogName = QStringLiteral("hog");
    WorkerPool pool(4, 2);
    QSet<WorkerLane*> hog;
    std::vector<std::pair<std::shared_ptr<WorkerLane>, QString>> held;
    for (int i = 0; i < 10; ++i) {
        const std::shared_ptr<WorkerLane> lane = pool.assign(hogName);
        ASSERT_TRUE(lane);
        hog.insert(lane.get());
        held.emplace_back(lane, hogName);
    }
    ASSERT_EQ(hog.size(), 2);
    int counted = 0;
    for (WorkerLane* lane : hog)
        counted += lane->sessionsOf(hogName);
    EXPECT_EQ(counted, 10);
    // Other users, and sessions of nobody, get lanes without the hog even
    // when every thread is already started.
    for (int i = 0; i < 8; ++i) {
        const QString owner = i % 4 == 3 ? QString() : QStringLiteral("user%1").arg(i % 3);
        const std::shared_ptr<WorkerLane> lane = pool.assign(owner);
        ASSERT_TRUE(lane);
        EXPECT_FALSE(hog.contains(lane.get())) << i;
        held.emplace_back(lane, owner);
    }
    EXPECT_EQ(pool.threadCount(), 4);
    // Ended sessions free their places.
    for (const auto& [lane, owner] : held)
        lane->unbind(owner);
    for (const auto& [lane, owner] : held) {
        EXPECT_EQ(lane->sessions.load(), 0);
        EXPECT_TRUE(lane->owners().isEmpty());
    }
    pool.stop(QDeadlineTimer(5000));
    EXPECT_FALSE(pool.assign(QStringLiteral("late")));
}

// At the bound, a new session goes to a lane where no call runs (a login
// asleep in its throttle, a long statement), even one with more sessions.
TEST(WorkerLanes, ANewSessionAvoidsALaneWithACallRunning)
{
    WorkerPool pool(2);
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < 3; ++i)
        sessions.push_back(std::make_unique<Session>(Session::Transport::Http, QStringLiteral("127.0.0.8"),
                                                     pool.assign()));
    ASSERT_EQ(pool.threadCount(), 2);
    // The lane with one session holds the sleeper; the other has two idle.
    const auto onLane = [&](QThread* t) {
        return std::count_if(sessions.cbegin(), sessions.cend(), [t](const auto& s) { return s->thread() == t; });
    };
    Session* sleeper = onLane(sessions[0]->thread()) == 1 ? sessions[0].get() : sessions[1].get();
    ASSERT_EQ(onLane(sleeper->thread()), 1);
    sleeper->setBusy(true);
    for (int i = 0; i < 3; ++i) {
        Session next(Session::Transport::Http, QStringLiteral("127.0.0.9"), pool.assign());
        EXPECT_NE(next.thread(), sleeper->thread()) << i;
    }
    sleeper->setBusy(false);
    Session after(Session::Transport::Http, QStringLiteral("127.0.0.9"), pool.assign());
    EXPECT_EQ(after.thread(), sleeper->thread());
    sessions.clear();
    pool.stop(QDeadlineTimer(5000));
}

} // namespace
