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

} // namespace prismara::bench
