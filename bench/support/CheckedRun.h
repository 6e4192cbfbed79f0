#pragma once
// Runs the registered benchmarks with a console reporter that also counts the
// ones that failed (SkipWithError): the library itself exits 0 either way,
// so a bench's main returns what this returns.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace prismara::bench {

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    FailureCountingReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override;
    // "name: reason" of every failed run so far.
    const std::vector<std::string>& failures() const { return failures_; }

private:
    std::vector<std::string> failures_;
};

// Runs the registered benchmarks once; 1 when any failed (each reason on
// stderr) or none ran, else 0.
int RunCheckedBenchmarks();

// Prints the failures to stderr; 1 when there were any.
int ReportFailures(const std::vector<std::string>& failures);

} // namespace prismara::bench
