/*
 * Splits finished runs into failure reasons and seconds per iteration as they reach the console,
 * then reduces the failures to an exit code. The reporter has to outlive the benchmark run,
 * because both results are read from it afterwards.
 */
#include "bench/support/CheckedRun.h"

#include <cstdio>

namespace prismara::bench {

void FailureCountingReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        // A failed run leaves no time behind, and aggregate rows are passed over, so seconds_
        // holds plain iterations alone.
        if (run.error_occurred)
            failures_.push_back(run.benchmark_name() + ": " + run.error_message);
        else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            seconds_[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    benchmark::ConsoleReporter::ReportRuns(reports);
}

double FailureCountingReporter::ratio(const std::string& a, const std::string& b) const
{
    // At 0.3 s for a and 0.2 s for b the result is 1.5.
    const auto first = seconds_.find(a);
    const auto second = seconds_.find(b);
    if (first == seconds_.end() || second == seconds_.end() || second->second <= 0)
        return 0;
    return first->second / second->second;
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
