#include "bench/dataset/support/EngineRuns.h"
#include "bench/support/CheckedRun.h"

#include <QCoreApplication>
#include <memory>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace prismara::bench {

namespace {

// Adds "engine: name: reason" to *failures for every benchmark that failed
// and for a run that could not be made; returns how many benchmarks ran.
size_t RunOne(Engine engine, const PgCluster* cluster, const AddBenchmarks& add, std::vector<std::string>* failures)
{
    const std::string engineName = EngineName(engine).toStdString();
    std::printf("\n== %s ==\n", qPrintable(EngineName(engine)));
    std::fflush(stdout);
    try {
        BenchDatabase database(engine, cluster);
        BenchServer server(database);
        add(engine, server);
        // A reporter of its own per run: the library's default one cannot
        // serve a second run in the same process.
        FailureCountingReporter reporter;
        const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        for (const std::string& failure : reporter.failures())
            failures->push_back(engineName + ": " + failure);
        return ran;
    } catch (const std::exception& e) {
        benchmark::ClearRegisteredBenchmarks();
        failures->push_back(engineName + " run failed: " + e.what());
    }
    return 0;
}

} // namespace

int RunOnEachEngine(int argc, char** argv, const AddBenchmarks& add)
{
    // A benchmark that paints makes its own QGuiApplication first.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> failures;
    size_t ran = RunOne(Engine::Sqlite, nullptr, add, &failures);
    // PRISMARA_BENCH_SQLITE_ONLY=1 leaves PostgreSQL out (profiling one engine).
    if (qEnvironmentVariableIntValue("PRISMARA_BENCH_SQLITE_ONLY") != 1) {
        PgCluster cluster;
        QString error;
        if (cluster.start(&error))
            ran += RunOne(Engine::Postgres, &cluster, add, &failures);
        else
            failures.push_back("PostgreSQL: the cluster did not start: " + error.toStdString());
    }
    benchmark::Shutdown();
    // A filter may leave one engine's benchmarks out, not both.
    if (ran == 0)
        failures.push_back("no benchmark ran");
    return ReportFailures(failures);
}

int ForEachEngine(const std::function<void(Engine engine, const PgCluster* cluster)>& run)
{
    int failed = 0;
    const auto attempt = [&](Engine engine, const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FAILED %s: %s\n", qPrintable(EngineName(engine)), e.what());
            failed = 1;
        }
    };
    attempt(Engine::Sqlite, [&] { run(Engine::Sqlite, nullptr); });
    if (qEnvironmentVariableIntValue("PRISMARA_BENCH_SQLITE_ONLY") == 1)
        return failed;
    attempt(Engine::Postgres, [&] {
        PgCluster cluster;
        QString error;
        if (!cluster.start(&error))
            throw std::runtime_error("the cluster did not start: " + error.toStdString());
        run(Engine::Postgres, &cluster);
    });
    return failed;
}

} // namespace prismara::bench
