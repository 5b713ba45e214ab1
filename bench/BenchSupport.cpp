/*
 * Runs the benchmarks with shared default options, keeps one result per benchmark and prints
 * ratios of them as a table. RunBenchmarks hands the collector to Google Benchmark, which calls
 * its ReportRuns as results come in; the seconds stored there are what RealSeconds and CpuSeconds
 * look up, so both are of use only after the run. HeapInUse stands apart and reads malloc's own
 * counters.
 */
#include "BenchSupport.h"

#include <malloc.h>
#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// Whether a run ended early and has no time to show: Google Benchmark 1.7
// (Debian 12) says so in error_occurred, 1.9 (Debian 13) in skipped, which
// also covers a benchmark that skipped itself.
template <typename BenchmarkRun>
bool EndedEarly(const BenchmarkRun& run)
{
    // The condition depends on the template parameter, so the branch naming a member this library
    // version lacks is dropped before it is compiled.
    if constexpr (requires { run.skipped; }) {
        return static_cast<bool>(run.skipped);
    } else {
        return run.error_occurred;
    }
}

}  // namespace

void MedianCollector::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A single run (no repetitions) is its own median.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With nine repetitions a single repetition fails both tests, and only the aggregate named
        // median gets through.
        if ((median || run.repetitions <= 1) && !EndedEarly(run)) {
            // The adjusted times are in the benchmark's own unit: 2.5 ms has the multiplier 1000
            // and is stored as 0.0025 s.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The function name leaves out suffixes such as the iteration count, so lookups use
            // the name given at registration.
            medians_[run.run_name.function_name] = {run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit};
        }
    }
}

// A benchmark that was filtered out or ended early has no entry and throws here.
double MedianCollector::RealSeconds(const std::string& name) const
{
    const auto found = medians_.find(name);
    if (found == medians_.end()) {
        throw std::runtime_error("no result for benchmark " + name);
    }
    return found->second.real;
}

double MedianCollector::CpuSeconds(const std::string& name) const
{
    const auto found = medians_.find(name);
    if (found == medians_.end()) {
        throw std::runtime_error("no result for benchmark " + name);
    }
    return found->second.cpu;
}

void RunBenchmarks(int argc, char** argv, MedianCollector& collector)
{
    // Later options override earlier ones, so the defaults go before the caller's. The vector only
    // points into these strings, which must outlive Initialize.
    std::vector<char*> arguments{argv[0]};
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    std::string plain = "--benchmark_color=false";
    arguments.push_back(plain.data());
    arguments.push_back(repetitions.data());
    arguments.push_back(interleaving.data());
    arguments.push_back(aggregatesOnly.data());
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void RatioTable::AtLeast(std::string what, double ratio, double limit)
{
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f (>= %.2f)", ratio, limit);
    // The verdict uses the unrounded ratio: 1.296 against 1.3 prints as 1.30 and is still NOT met.
    rows_.push_back({std::move(what), figure, ratio >= limit ? "met" : "NOT met"});
}

void RatioTable::AtMost(std::string what, double ratio, double limit)
{
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f (<= %.2f)", ratio, limit);
    rows_.push_back({std::move(what), figure, ratio <= limit ? "met" : "NOT met"});
}

void RatioTable::Note(std::string what, std::string figure)
{
    rows_.push_back({std::move(what), std::move(figure), ""});
}

void RatioTable::Print(const std::string& title) const
{
    std::printf("\n%s\n", title.c_str());
    for (const Row& row : rows_) {
        std::printf("  %-58s %-22s %s\n", row.what.c_str(), row.figure.c_str(), row.verdict.c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
