// The library's benchmarks and the ratios they are judged by.

#include "BenchSupport.h"
#include "CodeListBench.h"

#include <cstdio>
#include <string>

namespace {

// Measures the heap use of two code lists, prints it, then runs the benchmarks and sets their
// timings against each other in a table of ratios and limits. The heap figures are used twice, in
// the lines printed at once and in the table's heap rows. The timings reach the table through the
// collector, looked up by benchmark name, so a name here must match the one its benchmark reports.
void PrintMemory(const char* what, const bench::ListMemory& memory)
{
    std::printf("%s, %zu lines: CodeList %.1f heap bytes/line, sorted vector<string> %.1f\n", what, memory.lines,
                memory.codeListBytesPerLine, memory.vectorBytesPerLine);
}

}  // namespace

int main(int argc, char** argv)
{
    // Heap figures first, while nothing else holds memory.
    const bench::ListMemory sorted = bench::MeasureSortedMillion();
    const bench::ListMemory shuffled = bench::MeasureRandomOrder(100'000);
    PrintMemory("Added in sorted order", sorted);
    PrintMemory("Added at random places", shuffled);
    // Empties stdio's buffer before the long run, so the memory lines show at once and stay ahead
    // of output that goes another way.
    std::fflush(stdout);

    bench::MedianCollector results;
    bench::RunBenchmarks(argc, argv, results);

    bench::RatioTable table;
    // Divides the first time by the second. For equal work that is the second's throughput over
    // the first's: 1.3 s against 1.0 s gives 1.3. The AtMost rows pass the library's own benchmark
    // first, so there the quotient is its relative time and smaller is better.
    const auto ratio = [&](const std::string& slower, const std::string& faster) {
        return results.RealSeconds(slower) / results.RealSeconds(faster);
    };
    // An exception from any row drops the whole table, the heap rows included, since printing
    // waits until all are in.
    try {
        table.AtLeast("ElfHash 1 MiB: throughput / ABI loop's", ratio("hash/1MiB/AbiLoop", "hash/1MiB/ElfHash"), 1.3);
        table.AtLeast("ElfHash 1 MiB: throughput / fold-every-step's",
                      ratio("hash/1MiB/FoldEveryStep", "hash/1MiB/ElfHash"), 0.97);
        table.AtLeast("ElfHash 24 B texts: throughput / ABI loop's", ratio("hash/24B/AbiLoop", "hash/24B/ElfHash"),
                      1.3);
        table.AtLeast("ElfHash 24 B texts: throughput / fold-every-step's",
                      ratio("hash/24B/FoldEveryStep", "hash/24B/ElfHash"), 0.97);
        table.AtMost("CodeList 1M lines: heap bytes/line / vector's",
                     sorted.codeListBytesPerLine / sorted.vectorBytesPerLine, 0.6);
        table.AtMost("CodeList 100k lines at random places: heap / vector's",
                     shuffled.codeListBytesPerLine / shuffled.vectorBytesPerLine, 0.6);
        table.AtMost("CodeList 1M lines: front AddCodeLine time / vector's",
                     ratio("list/front-insert/CodeList", "list/front-insert/vector<string>"), 0.5);
        table.AtMost("SaveCodeLines 1M lines: time / plain write+fsync's",
                     ratio("list/save/SaveCodeLines", "list/save/plain-write+fsync"), 1.5);
        table.AtMost("SaveCodeLines 1M lines over the old: time / plain's",
                     ratio("list/save-over-old/SaveCodeLines", "list/save-over-old/plain-write+fsync"), 1.5);
        const double synced = results.RealSeconds("list/save/plain-write+fsync");
        const double unsynced = results.RealSeconds("list/save/plain-write");
        const bench::SaveTarget target = bench::SaveTargetOfBenchmarks();
        char label[96];
        char figure[64];
        std::snprintf(label, sizeof label, "The sync of %.1f MB: plain write+fsync - plain write", target.megabytes);
        // With 0.050 s synced and 0.020 s unsynced this reads "30.0 ms (50.0 - 20.0)".
        std::snprintf(figure, sizeof figure, "%.1f ms (%.1f - %.1f)", (synced - unsynced) * 1e3, synced * 1e3,
                      unsynced * 1e3);
        table.Note(label, figure);
        table.Note("  written to", target.fileSystem + ", " + target.folder);
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    table.Print("Ratios (medians of the same run)");
    return 0;
}
