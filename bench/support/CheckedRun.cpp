#include "bench/support/CheckedRun.h"

#include <cstdio>

namespace prismara::bench {

void FailureCountingReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports)
        if (run.error_occurred)
            failures_.push_back(run.benchmark_name() + ": " + run.error_message);
    benchmark::ConsoleReporter::ReportRuns(reports);
}

int ReportFailures(const std::vector<std::string>& failures)
{
    for (const std::string& failure : failures)
        std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}

int RunCheckedBenchmarks()
{
    FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    if (ran == 0) {
        std::fprintf(stderr, "FAILED: no benchmark ran\n");
        return 1;
    }
    return ReportFailures(reporter.failures());
}

} // namespace prismara::bench
