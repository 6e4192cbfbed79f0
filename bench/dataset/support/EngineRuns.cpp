#include "bench/dataset/support/EngineRuns.h"

#include <QCoreApplication>
#include <memory>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace prismara::bench {

namespace {

void RunOne(Engine engine, const PgCluster* cluster, const AddBenchmarks& add)
{
    std::printf("\n== %s ==\n", qPrintable(EngineName(engine)));
    std::fflush(stdout);
    try {
        BenchDatabase database(engine, cluster);
        BenchServer server(database);
        add(engine, server);
        // A reporter of its own per run: the library's default one cannot
        // serve a second run in the same process.
        benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
    } catch (const std::exception& e) {
        benchmark::ClearRegisteredBenchmarks();
        std::fprintf(stderr, "%s run failed: %s\n", qPrintable(EngineName(engine)), e.what());
    }
}

} // namespace

int RunOnEachEngine(int argc, char** argv, const AddBenchmarks& add)
{
    // A benchmark that paints makes its own QGuiApplication first.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunOne(Engine::Sqlite, nullptr, add);

    PgCluster cluster;
    QString error;
    if (cluster.start(&error))
        RunOne(Engine::Postgres, &cluster, add);
    else
        std::fprintf(stderr, "PostgreSQL left out: the cluster did not start: %s\n", qPrintable(error));
    benchmark::Shutdown();
    return 0;
}

} // namespace prismara::bench
