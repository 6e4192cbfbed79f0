#pragma once
// The main of an engine benchmark: for SQLite, then for PostgreSQL when a
// private cluster can be started, a fresh database and server, the
// benchmarks that `add` registers for that engine, one run, and a clean stop.
#include "bench/dataset/support/BenchServer.h"

#include <functional>

namespace prismara::bench {

using AddBenchmarks = std::function<void(Engine engine, BenchServer& server)>;

int RunOnEachEngine(int argc, char** argv, const AddBenchmarks& add);

} // namespace prismara::bench
