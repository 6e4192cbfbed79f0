// Round trips of a trivial remote call on loopback, over TCP and HTTP, with
// one and with sixteen clients (each on its own thread and connection), and
// in the same run the floor: a bare C echo of a frame of the call's size over
// loopback TCP. Prints the one-client TCP round trip over the floor.
#include "bench/BareTcpEcho.h"
#include "bench/support/CheckedRun.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcServer.h"
#include "platform/rpc/Session.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

using namespace prismara::rpc;

namespace {

struct Ping {};

// Set by main before the benchmarks start and deleted after they end; the client threads in
// between only read the pointer.
RpcServer* g_server = nullptr;

void startServer()
{
    auto registry = std::make_shared<ServerRegistry>();
    // The method returns its argument plus one, which lets the client check a whole run from its
    // last answer.
    registry->addClass<Ping>(QStringLiteral("TBench"), [](Session&) { return std::make_unique<Ping>(); })
        .method(QStringLiteral("Ping"), {ValueType::Int32},
                [](Ping&, Call& c) { return Values{Value::int32(c.param(0).toInt32() + 1)}; });
    ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port; roundTrips asks the running server for the real
    // ones.
    config.tcpPort = 0;
    config.httpPort = 0;
    g_server = new RpcServer(registry, config);
    g_server->start();
}

// Runs once in each client thread, so every client has its own connection. Connecting and
// preparing the command happen before the timed loop.
void roundTrips(benchmark::State& state, ConnectionParams::Protocol protocol)
{
    ConnectionParams params;
    params.protocol = protocol;
    params.host = QStringLiteral("127.0.0.1");
    params.port = protocol == ConnectionParams::Protocol::Tcp ? g_server->tcpPort() : g_server->httpPort();
    Connection connection;
    connection.open(params);
    Command ping(connection);
    ping.prepare(QStringLiteral("TBench.Ping"));
    qint32 n = 0;
    for (auto _ : state) {
        ping.setInt32(0, n);
        ping.execute();
        // Each answer is the next argument, so n counts the calls: after 1000 good round trips it
        // is 1000. One wrong answer shifts the final value, and a single comparison after the loop
        // is enough.
        n = ping.result(0).toInt32();
    }
    if (n != qint32(state.iterations()))
        state.SkipWithError("wrong answers");
    state.SetItemsProcessed(state.iterations());
}

void BM_TcpRoundTrip(benchmark::State& state)
{
    roundTrips(state, ConnectionParams::Protocol::Tcp);
}

void BM_HttpRoundTrip(benchmark::State& state)
{
    roundTrips(state, ConnectionParams::Protocol::Http);
}

// About the size of a Ping call's frame.
constexpr std::uint32_t kEchoBytes = 48;

void BM_BareEchoTcp(benchmark::State& state)
{
    try {
        prismara::bench::BareTcpEchoServer server;
        prismara::bench::BareTcpEchoClient client(server.port());
        std::uint32_t n = 0;
        for (auto _ : state) {
            // The echo returns n unchanged, so unlike the remote call each answer has to be
            // checked on its own.
            if (client.roundTrip(n, kEchoBytes) != n)
                return state.SkipWithError("wrong echo");
            ++n;
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareEchoTcp)->UseRealTime();
BENCHMARK(BM_TcpRoundTrip)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_HttpRoundTrip)->Threads(1)->Threads(16)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    startServer();
    prismara::bench::FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These must match the names the library builds from the registrations above, suffixes
    // included. Changing UseRealTime or Threads there changes the names, and the lookup no longer
    // finds them.
    const std::string floor = "BM_BareEchoTcp/real_time", call = "BM_TcpRoundTrip/real_time/threads:1";
    if (const double ratio = reporter.ratio(call, floor); ratio > 0)
        std::printf("TCP round trip, 1 client: %.1f us = %.2f x the bare echo (%.1f us); goal <= 1.5\n",
                    reporter.seconds().at(call) * 1e6, ratio, reporter.seconds().at(floor) * 1e6);
    // A filter that matches no benchmark counts as a failure, so an empty run cannot pass.
    const int failed = ran == 0 ? 1 : prismara::bench::ReportFailures(reporter.failures());
    delete g_server;
    return failed;
}
