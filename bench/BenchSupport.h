#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Prints the runs as the console reporter does and keeps each benchmark's
// median, in seconds per iteration, for the ratios at the end.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    MedianCollector() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    // The median real time of the named benchmark; throws if it did not run.
    double RealSeconds(const std::string& name) const;
    double CpuSeconds(const std::string& name) const;

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> medians_;
};

// Runs the registered benchmarks with repetitions interleaved at random, so
// that the ones compared share the machine's ups and downs, and only their
// aggregates printed; arguments given on the command line win.
void RunBenchmarks(int argc, char** argv, MedianCollector& collector);

// Registers a benchmark under a name made at run time. Google Benchmark 1.7
// (Debian 12's) takes the name as a C string, later versions a std::string.
template <typename Function>
benchmark::internal::Benchmark* Register(const std::string& name, Function function)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::move(function));  // NOLINT(*-redundant-string-cstr)
}

// Heap bytes in use now as malloc counts them: its chunks, headers and
// rounding included, and the blocks it maps on its own.
std::size_t HeapInUse();

// The closing table: one row per goal, the measured ratio beside its limit.
class RatioTable {
public:
    // A ratio that must be at least the limit.
    void AtLeast(std::string what, double ratio, double limit);
    // A ratio that must be at most the limit.
    void AtMost(std::string what, double ratio, double limit);
    // A figure shown for comparison, with no limit.
    void Note(std::string what, std::string figure);
    void Print(const std::string& title) const;

private:
    struct Row {
        std::string what;
        std::string figure;
        std::string verdict;
    };
    std::vector<Row> rows_;
};

}  // namespace bench
