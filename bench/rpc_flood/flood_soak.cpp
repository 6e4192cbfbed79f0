// Working clients beside outsiders who never log in: 50 logged-in clients
// (half TCP, half HTTP, connected before the flood) call a small method in
// a loop, first alone, then while floods of anonymous sessions, unfinished HTTP heads, oversized HTTP
// bodies and refused TCP streams run. Prints the working clients' p50/p99
// for both phases and the server's resident memory as the flood goes on. The
// server runs in a child process (this program with --serve), so its memory
// is its own. Exits 1 when a working client's login or call failed.
//
//   flood_soak [seconds per phase, default 180]
#include "bench/support/ProcessMemory.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/RpcServer.h"
#include "platform/rpc/Session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <malloc.h>
#include <cstdio>
#include <thread>
#include <vector>

using namespace prismara::rpc;

namespace {

// Logins and calls of the working clients that failed: any fails the soak.
std::atomic<int> workingFailures{0};

struct Bench {};

// Registers TBench with Login and Work and starts the server on loopback, on ports the system
// picks. Runs in the child process, which prints the ports for the parent.
std::unique_ptr<RpcServer> startServer(const QString& temp)
{
    auto registry = std::make_shared<ServerRegistry>();
    registry->addClass<Bench>(QStringLiteral("TBench"), [](Session&) { return std::make_unique<Bench>(); })
        .method(QStringLiteral("Login"), {ValueType::Text},
                [](Bench&, Call& c) {
                    // Any name is accepted; its presence in the session is what marks the session
                    // as logged in, for both checks below.
                    c.session().setData(QStringLiteral("user"), c.param(0).toText());
                    return Values{};
                })
        .method(QStringLiteral("Work"), {ValueType::Int32},
                [](Bench&, Call& c) { return Values{Value::int32(c.param(0).toInt32() + 1)}; });
    // An empty text lets the call through. Login has to be exempt, as the session has no user
    // until it has run; a Work call before that gets the refusal text.
    registry->setCallGuard([](Session& s, const QString& method) {
        return method == QLatin1String("TBench.Login") || s.data(QStringLiteral("user")).isValid()
                   ? QString()
                   : QStringLiteral("Please log in first");
    });
    registry->setSignedInCheck([](Session& s) { return s.data(QStringLiteral("user")).isValid(); });
    ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.tcpPort = 0;
    config.httpPort = 0;
    // The folder belongs to the parent, which counts the files left in it at the end.
    config.limits.tempFolder = temp;
    auto server = std::make_unique<RpcServer>(registry, config);
    server->start();
    return server;
}

// The working clients log in once, then run two phases of calls; between
// them `betweenPhases` runs (it starts the floods). Latencies in
// microseconds, sorted, per phase.
struct Ports {
    quint16 tcp = 0;
    quint16 http = 0;
    quint16 tcpPort() const { return tcp; }
    quint16 httpPort() const { return http; }
};

// Runs one thread per client, with a connection of its own. Each works through the quiet phase,
// adds itself to firstDone and waits; when all have done so, the calling thread runs betweenPhases
// and sets secondGo for the second phase. The sessions are thus the same in both phases, and none
// of the quiet phase's calls overlap what betweenPhases starts.
std::pair<std::vector<qint64>, std::vector<qint64>> workPhases(const Ports& server, int clients, int seconds,
                                                               const std::function<void()>& betweenPhases)
{
    QMutex mutex;
    std::vector<qint64> phases[2];
    std::atomic<int> firstDone{0};
    std::atomic<bool> secondGo{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            ConnectionParams p;
            p.protocol = i % 2 ? ConnectionParams::Protocol::Http : ConnectionParams::Protocol::Tcp;
            p.host = QStringLiteral("127.0.0.1");
            p.port = i % 2 ? server.httpPort() : server.tcpPort();
            p.callTimeoutMs = 30000;
            Connection c;
            // A client whose login failed still passes through both phases without calls, as the
            // wait for firstDone counts on each thread.
            bool open = false;
            try {
                c.open(p);
                c.call(QStringLiteral("TBench.Login"), {Value::text(QStringLiteral("w"))});
                open = true;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "working client %d: %s\n", i, e.what());
                ++workingFailures;
            }
            for (int phase = 0; phase < 2; ++phase) {
                if (phase == 1) {
                    // The quiet samples are merged by now, and the lock was released at the end of
                    // the previous round.
                    ++firstDone;
                    while (!secondGo)
                        QThread::msleep(10);
                }
                std::vector<qint64> mine;
                QElapsedTimer clock, one;
                clock.start();
                try {
                    for (qint32 n = 0; open && clock.elapsed() < seconds * 1000; ++n) {
                        one.start();
                        c.call(QStringLiteral("TBench.Work"), {Value::int32(n)});
                        // Taken before the sleep, so the 5 ms pause isn't part of the latency.
                        mine.push_back(one.nsecsElapsed() / 1000);
                        QThread::msleep(5);
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "working client %d: %s\n", i, e.what());
                    ++workingFailures;
                    // One failure ends the client's calls for good, so a client adds at most 1 to
                    // workingFailures; times taken before it are kept.
                    open = false;
                }
                QMutexLocker lock(&mutex);
                phases[phase].insert(phases[phase].end(), mine.begin(), mine.end());
            }
        });
    }
    while (firstDone < clients)
        QThread::msleep(10);
    betweenPhases();
    secondGo = true;
    for (auto& t : threads)
        t.join();
    std::sort(phases[0].begin(), phases[0].end());
    std::sort(phases[1].begin(), phases[1].end());
    return {phases[0], phases[1]};
}

qint64 percentile(const std::vector<qint64>& sorted, double p)
{
    // With 1000 samples p 0.5 reads index 500 and p 0.99 index 990; the bound matters for p 1.0,
    // and no samples give -1.
    return sorted.empty() ? -1 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * p))];
}

// Opens a new connection per request and sends no session id, so each Work call comes without a
// login and meets the call guard. Waiting up to 2 s for the first bytes of the answer paces the
// loop to the server; only connections that were made are counted.
void floodSessions(quint16 port, const std::atomic<bool>& stop, std::atomic<long>& count)
{
    const QByteArray body = R"({"method":"TBench.Work","params":[1]})";
    const QByteArray request = "POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    while (!stop) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(2000)) {
            s.write(request);
            s.waitForReadyRead(2000);
            ++count;
        }
    }
}

void floodHeads(quint16 port, const std::atomic<bool>& stop, std::atomic<long>& count)
{
    std::vector<std::unique_ptr<QTcpSocket>> open;
    while (!stop) {
        // Sockets the server has closed make room for new ones, so the loop below can fill up to
        // 500 again.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [](const auto& s) { return s->state() != QAbstractSocket::ConnectedState; }),
                   open.end());
        while (open.size() < 500 && !stop) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, port);
            if (!s->waitForConnected(2000))
                break;
            s->write("POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\nX-Slow: ");
            s->flush();
            open.push_back(std::move(s));
            ++count;
        }
        // This thread runs no event loop, so the wait is what lets a socket notice that the server
        // closed it; the erase above depends on that.
        for (auto& s : open)
            s->waitForReadyRead(1);
        QThread::msleep(200);
    }
}

// Announces 262144000 bytes and sends them in 64 KiB blocks: 4000 times 65536 is just that length.
// The loop ends early when the server closes the connection, and an upload counts whether or not
// it was finished.
void floodBodies(quint16 port, const std::atomic<bool>& stop, std::atomic<long>& count)
{
    const QByteArray head = "POST /datasnap/rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 262144000\r\n\r\n";
    const QByteArray block(64 * 1024, '[');
    while (!stop) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(2000))
            continue;
        s.write(head);
        for (int i = 0; i < 4000 && !stop && s.state() == QAbstractSocket::ConnectedState; ++i) {
            s.write(block);
            // A write may only fill the socket's buffer; the wait pushes it out and lets a close
            // by the server show in state().
            s.waitForBytesWritten(100);
        }
        ++count;
    }
}

// Calls a method that startServer doesn't register, with a stream as its parameter, and keeps
// sending chunks for it: at most 4000 of 256 KiB, or 1000 MiB of data per connection. Both frames
// are encoded once and reused, so the loop spends its time on sending.
void floodStreams(quint16 port, const std::atomic<bool>& stop, std::atomic<long>& count)
{
    Message call;
    call.kind = Message::Kind::Call;
    call.method = QStringLiteral("TNope.Upload");
    call.values = {Value::stream(std::make_shared<QBuffer>())};
    Message chunk;
    chunk.kind = Message::Kind::Chunk;
    chunk.slot = 0;
    chunk.data = QByteArray(256 * 1024, 's');
    const QByteArray first = encodeFrame(encodeMessage(call));
    const QByteArray next = encodeFrame(encodeMessage(chunk));
    while (!stop) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(2000))
            continue;
        s.write(first);
        for (int i = 0; i < 4000 && !stop && s.state() == QAbstractSocket::ConnectedState; ++i) {
            s.write(next);
            s.waitForBytesWritten(100);
        }
        ++count;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--serve") {
        ::mallopt(M_ARENA_MAX, 4);  // as the server program does
        auto server = startServer(QString::fromLocal8Bit(argv[2]));
        // The parent reads the ports from the first line it gets, so nothing may be printed before
        // this; the flush is needed as stdout into a pipe is buffered.
        std::printf("%d %d\n", server->tcpPort(), server->httpPort());
        std::fflush(stdout);
        return app.exec();  // until the parent ends it
    }
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 180;
    QTemporaryDir temp;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), temp.path()});
    if (!child.waitForStarted(10000) || !child.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QList<QByteArray> portText = child.readLine().trimmed().split(' ');
    Ports server{quint16(portText.value(0).toUInt()), quint16(portText.value(1).toUInt())};
    const qint64 pid = child.processId();
    const long startKb = prismara::bench::ResidentKiB(pid);

    std::atomic<bool> stop{false};
    std::atomic<long> sessions{0}, heads{0}, bodies{0}, streams{0};
    std::vector<std::thread> floods;
    std::vector<long> memory;
    long quietKb = 0;
    std::thread sampler;
    const auto [quiet, loud] = workPhases(server, 50, seconds, [&] {
        quietKb = prismara::bench::ResidentKiB(pid);
        for (int i = 0; i < 4; ++i)
            floods.emplace_back(floodSessions, server.httpPort(), std::cref(stop), std::ref(sessions));
        floods.emplace_back(floodHeads, server.httpPort(), std::cref(stop), std::ref(heads));
        for (int i = 0; i < 4; ++i)
            floods.emplace_back(floodBodies, server.httpPort(), std::cref(stop), std::ref(bodies));
        for (int i = 0; i < 2; ++i)
            floods.emplace_back(floodStreams, server.tcpPort(), std::cref(stop), std::ref(streams));
        // Only this thread touches memory until it is joined, so the vector needs no lock.
        sampler = std::thread([&] {
            while (!stop) {
                memory.push_back(prismara::bench::ResidentKiB(pid));
                QThread::msleep(1000);
            }
        });
    });
    // The floods run for the whole second phase and are told to end here; the joins come before
    // the printing because the counters and memory must be final.
    stop = true;
    for (auto& t : floods)
        t.join();
    sampler.join();

    std::printf("phase     calls   p50_us  p99_us\n");
    std::printf("quiet  %8zu %8lld %7lld\n", quiet.size(), percentile(quiet, 0.5), percentile(quiet, 0.99));
    std::printf("flood  %8zu %8lld %7lld\n", loud.size(), percentile(loud, 0.5), percentile(loud, 0.99));
    std::printf("flood: %ld anonymous sessions, %ld unfinished heads, %ld oversized bodies, %ld refused streams\n",
                sessions.load(), heads.load(), bodies.load(), streams.load());
    std::printf("server resident KiB: start %ld, after the quiet phase %ld, during the flood:", startKb, quietKb);
    // Prints samples at even steps: 180 samples give a step of 30 and 6 values, while fewer than 6
    // samples give a step of 1.
    for (size_t i = 0; i < memory.size(); i += std::max<size_t>(1, memory.size() / 6))
        std::printf(" %ld", memory[i]);
    std::printf(", end %ld\n", memory.empty() ? -1 : memory.back());
    child.terminate();
    // Waits up to 20 s for the child to end, so that the files below aren't counted while it still
    // works in the folder.
    child.waitForFinished(20000);
    std::printf("files left in the server's temp folder: %lld\n",
                qlonglong(QDir(temp.path()).entryList(QDir::Files).size()));
    if (workingFailures > 0) {
        std::fprintf(stderr, "FAILED %d calls or logins of working clients failed\n", workingFailures.load());
        return 1;
    }
    return 0;
}
