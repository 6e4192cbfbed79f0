#pragma once
// The main of an engine benchmark: for SQLite, then for PostgreSQL on a
// private cluster started here, a fresh database and server, the
// benchmarks that `add` registers for that engine, one run, and a clean stop.
// Returns 1 (each reason on stderr) when a benchmark or an engine failed.
#include "bench/dataset/support/BenchServer.h"

#include <functional>

namespace prismara::bench {

using AddBenchmarks = std::function<void(Engine engine, BenchServer& server)>;

int RunOnEachEngine(int argc, char** argv, const AddBenchmarks& add);

// For a bench with a main of its own: run for SQLite, then for PostgreSQL on
// a private cluster started here (left out with PRISMARA_BENCH_SQLITE_ONLY=1).
// A run that throws is reported on stderr ("FAILED <engine>: why") and the
// next engine still runs; returns 1 when any failed.
int ForEachEngine(const std::function<void(Engine engine, const PgCluster* cluster)>& run);

} // namespace prismara::bench
