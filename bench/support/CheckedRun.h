#pragma once
// Runs the registered benchmarks with a console reporter that also counts the
// ones that failed (SkipWithError): the library itself exits 0 either way,
// so a bench's main returns what this returns.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace prismara::bench {

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    FailureCountingReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override;
    // "name: reason" of every failed run so far.
    const std::vector<std::string>& failures() const { return failures_; }
    // Wall seconds per iteration of every run that succeeded, by name, for
    // ratios between runs of the same program.
    const std::map<std::string, double>& seconds() const { return seconds_; }
    // The ratio of run a's time to run b's; 0 when either is missing.
    double ratio(const std::string& a, const std::string& b) const;

private:
    std::vector<std::string> failures_;
    std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks once; 1 when any failed (each reason on
// stderr) or none ran, else 0.
int RunCheckedBenchmarks();

// Prints the failures to stderr; 1 when there were any.
int ReportFailures(const std::vector<std::string>& failures);

} // namespace prismara::bench
