// The server program under exhaustion, as a site would meet it: its files
// kept from other local users, out of file handles it refuses new
// connections, keeps serving its sessions and recovers, and out of threads
// it serves new sessions on the threads it has.
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "tests/server/app/ServerTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace prismara;
using namespace prismara::testing;

namespace {

std::unique_ptr<rpc::Connection> ConnectTcp(int port)
{
    // Calls give up after 10 seconds here, not the default 30, so a server that stopped answering
    // fails the test sooner.
    return OpenLoopbackConnection(port, rpc::ConnectionParams::Protocol::Tcp, 10000);
}

QString Version(rpc::Connection& connection)
{
    // The version is the last value of the answer. An empty answer gives an empty string, which
    // the recovery loop below takes as not served yet.
    const rpc::Values answer = connection.call(QStringLiteral("TMethodAdmin.GetVersion"), {});
    return answer.isEmpty() ? QString() : answer.last().toText();
}

QFileDevice::Permissions OthersAndGroup(const QString& path)
{
    // The owner's bits are masked out, so an empty result means that group and others have no
    // right at all.
    return QFileInfo(path).permissions()
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

int ThreadsOf(qint64 pid)
{
    // Linux keeps one folder per thread under task; for a process that is gone the count is 0.
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // The flush is part of the result because QFile buffers: when the kernel refuses a value
    // written to a control file, the error appears only once the bytes are really handed over.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

// A task-count group of the kernel's holding one process, with no room for
// another thread; removed once the process is gone. Unusable when the
// machine gives no such group.
class NoMoreThreads {
public:
    explicit NoMoreThreads(qint64 pid)
        : path_(QStringLiteral("/sys/fs/cgroup/pids/prismara-test-%1").arg(pid))
    {
        if (!QDir().mkpath(path_))
            return;
        // The process is moved in first and the limit then set to the threads it has: with 9
        // threads the limit is 9 and a tenth is refused. If the move fails, no limit is written
        // and ok() stays false.
        ok_ = WriteText(path_ + QStringLiteral("/cgroup.procs"), QByteArray::number(pid))
              && WriteText(path_ + QStringLiteral("/pids.max"), QByteArray::number(ThreadsOf(pid)));
    }
    ~NoMoreThreads()
    {
        // The kernel removes such a group only when no process is left in it, so the server must
        // have ended before this runs.
        WriteText(path_ + QStringLiteral("/pids.max"), "max");
        QDir().rmdir(path_);
    }
    bool ok() const { return ok_; }
    void lift() { WriteText(path_ + QStringLiteral("/pids.max"), "max"); }

private:
    QString path_;
    bool ok_ = false;
};

int OpenDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

TEST(ServerHostileLoad, FilesAreTheOwnersOnlyAndTheFirstRunPasswordIsRemoved)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    // The password stands in the INI only for the first start, which creates the default database.
    ServerHome home(PortSection(tcp, http)
                    + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
    {
        // The block ends the server before the files are looked at, so they are in their final
        // state.
        ServerProcess server(home);
        ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
        EXPECT_EQ(server.terminate(), 0);
    }
    const QString files[] = {home.iniFile(), home.path() + QStringLiteral("Data/Prismara.db"),
                             home.path() + QStringLiteral("PrismaraPrinterServer.LOG"),
                             home.path() + QStringLiteral("Database.ini"), home.path() + QStringLiteral("Data")};
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        // Needed beside the next check, since a missing path has no permission bits and would pass
        // it.
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(OthersAndGroup(path), QFileDevice::Permissions());
    }
    QFile ini(home.iniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray iniText = ini.readAll();
    EXPECT_FALSE(iniText.contains("Password")) << iniText.toStdString();
    // The user name must survive, which shows that only the password was taken out and not the
    // whole section.
    EXPECT_TRUE(iniText.contains("UserName=Admin"));
    EXPECT_TRUE(home.logText().contains(QStringLiteral("removed the [FirstRun] password")));
}

TEST(ServerHostileLoad, OutOfFileHandlesItRefusesNewConnectionsServesTheOldOnesAndRecovers)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServerProcess server(home);
    ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
    // Opened before the limit drops; this is the old session that must go on being served.
    auto working = ConnectTcp(tcp);
    ASSERT_EQ(Version(*working), QStringLiteral("1.0.63"));

    // Only the server's own limit is lowered, a little above what it holds.
    rlimit before{};
    ASSERT_EQ(::prlimit(pid_t(server.pid()), RLIMIT_NOFILE, nullptr, &before), 0);
    // Only the soft limit changes. The hard limit stays, because an ordinary user could not raise
    // it again afterwards. The limit is the count plus 12, while 60 connections follow.
    const rlimit low{rlim_t(OpenDescriptors(server.pid()) + 12), before.rlim_max};
    ASSERT_EQ(::prlimit(pid_t(server.pid()), RLIMIT_NOFILE, &low, nullptr), 0);

    // The sockets are kept, so accepted connections go on holding the server's handles. They use
    // the test's own handles, whose limit is untouched.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 60; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(tcp));
        // The kernel may complete a connection before the server accepts it, so success here says
        // nothing yet; the state is read after the pause.
        socket->waitForConnected(2000);
        flood.push_back(std::move(socket));
    }
    QThread::msleep(1000);
    int refused = 0;
    for (auto& socket : flood) {
        // No event loop runs in this test, so a socket notices that the server closed it only
        // inside such a wait.
        socket->waitForReadyRead(10);
        refused += socket->state() != QAbstractSocket::ConnectedState ? 1 : 0;
    }
    EXPECT_GT(refused, 30);
    QElapsedTimer clock;
    clock.start();
    try {
        EXPECT_EQ(Version(*working), QStringLiteral("1.0.63"));
    } catch (const std::exception& e) {
        // Gives a server that crashed time to end, so that its error output is in the message.
        server.waitExit(3000);
        ADD_FAILURE() << e.what() << server.errors().toStdString() << home.logText().toStdString();
    }
    // Well below the 10 second call limit: the old session must be answered promptly, not just
    // before its time-out.
    EXPECT_LT(clock.elapsed(), 5000);

    // Closing the flood frees the server's handles before its limit is raised again.
    flood.clear();
    ASSERT_EQ(::prlimit(pid_t(server.pid()), RLIMIT_NOFILE, &before, nullptr), 0);
    // New connections are served again within a bound.
    QString again;
    // Tries every 200 ms for about 10 seconds. A refused try throws and leaves the text empty, so
    // the loop goes on; the first answer ends it.
    for (clock.restart(); again.isEmpty() && clock.elapsed() < 10000; QThread::msleep(200)) {
        try {
            again = Version(*ConnectTcp(tcp));
        } catch (const std::exception&) {
        }
    }
    EXPECT_EQ(again, QStringLiteral("1.0.63"));
    EXPECT_EQ(server.terminate(), 0);
    // Many connections were refused, yet the log must carry the message only once. It is read
    // after the stop.
    EXPECT_EQ(home.logText().count(QStringLiteral("Out of file handles or threads")), 1) << home.logText().toStdString();
}

TEST(ServerHostileLoad, OutOfThreadsNewSessionsShareTheThreadsItHasAndTheStopIsClean)
{
    const int tcp = FreeLoopbackPort(), http = FreeLoopbackPort();
    ServerHome home(PortSection(tcp, http) + QStringLiteral("[Startup]\nCreateDefault=True\n"));
    ServerProcess server(home);
    ASSERT_TRUE(server.waitReady()) << server.errors().toStdString() << home.logText().toStdString();
    auto working = ConnectTcp(tcp);
    ASSERT_EQ(Version(*working), QStringLiteral("1.0.63"));

    {
        // Set after the first session is open, so the threads the server has by then are all it
        // can use.
        NoMoreThreads limit(server.pid());
        if (!limit.ok())
            GTEST_SKIP() << "no task-count group can be made here";
        const int threads = ThreadsOf(server.pid());
        // Holds the new sessions open together, so 20 of them and the first one share the capped
        // threads.
        std::vector<std::unique_ptr<rpc::Connection>> fresh;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i) {
            try {
                fresh.push_back(ConnectTcp(tcp));
                EXPECT_EQ(Version(*fresh.back()), QStringLiteral("1.0.63"));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << home.logText().toStdString();
                // One failure is enough; further tries could each wait for a time-out.
                break;
            }
        }
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(Version(*working), QStringLiteral("1.0.63"));
        // Fewer is allowed, as a thread may end in the meantime.
        EXPECT_LE(ThreadsOf(server.pid()), threads);
        // With room again, new sessions are still served.
        limit.lift();
        fresh.push_back(ConnectTcp(tcp));
        EXPECT_EQ(Version(*fresh.back()), QStringLiteral("1.0.63"));
        fresh.clear();
        working.reset();
        QElapsedTimer stop;
        stop.start();
        // Stopped inside the block, because the group can be removed only once the server is gone.
        // The stop must take under 10 seconds.
        EXPECT_EQ(server.terminate(), 0);
        EXPECT_LT(stop.elapsed(), 10000);
    }
    EXPECT_EQ(home.logText().count(QStringLiteral("Out of file handles or threads")), 1) << home.logText().toStdString();
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Server stopped")));
}

} // namespace
