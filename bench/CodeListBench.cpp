// The code list at a million lines beside a sorted std::vector<std::string>:
// heap bytes per line, a line put in at the front, and saving beside one
// plain write of the same bytes, synced as the save syncs, and unsynced for
// what the sync itself costs.

#include "CodeListBench.h"

#include "BenchSupport.h"
#include "TemporaryFolder.h"

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::size_t millionLines = 1'000'000;

bool Precedes(const std::string& a, const std::string& b)
{
    return hashcodes::LinePrecedes(a, b);
}

// Code lines of random eight-letter names: 8 + " = $" + 8 digits = 20 bytes.
std::vector<std::string> CodeLines(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(8, ' ');
        for (char& ch : name) {
            ch = static_cast<char>(letter(random));
        }
        lines.push_back(hashcodes::CodeLine(name));
    }
    return lines;
}

const std::vector<std::string>& SortedMillion()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made = CodeLines(millionLines, 3);
        std::stable_sort(made.begin(), made.end(), Precedes);
        return made;
    }();
    return lines;
}

void Fill(hashcodes::CodeList& list, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        list.AddCodeLine(line);
    }
}

ListMemory Measure(const std::vector<std::string>& inOrderAdded)
{
    ListMemory memory{inOrderAdded.size(), 0, 0};
    const double count = static_cast<double>(inOrderAdded.size());
    {
        const std::size_t before = HeapInUse();
        hashcodes::CodeList list;
        Fill(list, inOrderAdded);
        memory.codeListBytesPerLine = static_cast<double>(HeapInUse() - before) / count;
    }
    {
        const std::size_t before = HeapInUse();
        std::vector<std::string> sorted;
        // Grown line by line, with the slack of its growth, as a list that
        // fills one line at a time would be.
        for (const std::string& line : inOrderAdded) {
            sorted.push_back(line);  // NOLINT(performance-inefficient-vector-operation)
        }
        std::stable_sort(sorted.begin(), sorted.end(), Precedes);
        memory.vectorBytesPerLine = static_cast<double>(HeapInUse() - before) / count;
    }
    return memory;
}

// The lists the timed benchmarks change: built once, on first use.
hashcodes::CodeList& GrowingCodeList()
{
    static hashcodes::CodeList list = [] {
        hashcodes::CodeList made;
        Fill(made, SortedMillion());
        return made;
    }();
    return list;
}

std::vector<std::string>& GrowingVector()
{
    static std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        for (const std::string& line : SortedMillion()) {
            made.push_back(line);
        }
        return made;
    }();
    return lines;
}

const hashcodes::CodeList& SavedCodeList()
{
    static const hashcodes::CodeList list = [] {
        hashcodes::CodeList made;
        Fill(made, SortedMillion());
        return made;
    }();
    return list;
}

const testing_support::TemporaryFolder& Folder()
{
    static const testing_support::TemporaryFolder folder;
    return folder;
}

// "!" sorts before every letter: each of these goes in at the front.
const std::string frontLine = "!front = $00000000";

void FrontInsertCodeList(benchmark::State& state)
{
    hashcodes::CodeList& list = GrowingCodeList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.AddCodeLine(frontLine));
    }
}

void FrontInsertVector(benchmark::State& state)
{
    std::vector<std::string>& lines = GrowingVector();
    for (auto _ : state) {
        const std::string line = frontLine;
        lines.insert(std::upper_bound(lines.begin(), lines.end(), line, Precedes), line);
        benchmark::ClobberMemory();
    }
}

// Both saves write a new file each time: emptying one whose pages the
// system is still writing out waits for that, which is noise.
void RemoveUntimed(benchmark::State& state, const std::filesystem::path& path)
{
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
}

void SaveCodeList(benchmark::State& state)
{
    const hashcodes::CodeList& list = SavedCodeList();
    const auto path = Folder().Path() / "saved.txt";
    for (auto _ : state) {
        RemoveUntimed(state, path);
        list.SaveCodeLines(path);
    }
}

const std::string& SavedText()
{
    static const std::string text = [] {
        std::string made;
        for (const std::string& line : SortedMillion()) {
            made += line;
            made += "\r\n";
        }
        return made;
    }();
    return text;
}

// One write(2) of the whole text, to a file of its own in the same folder,
// synced before it is closed or not.
void PlainWrite(benchmark::State& state, bool sync)
{
    const std::string& text = SavedText();
    const auto path = Folder().Path() / (sync ? "plain-synced.txt" : "plain.txt");
    for (auto _ : state) {
        RemoveUntimed(state, path);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            (sync && ::fsync(fd) != 0) || ::close(fd) != 0) {
            state.SkipWithError("the plain write failed");
            break;
        }
    }
}

// Saving over the file that the last save left, as a second Save to the
// same name does: the old bytes are cut before the new ones go in, both
// ways, and a save's first file is made untimed.
void SaveCodeListOver(benchmark::State& state)
{
    const hashcodes::CodeList& list = SavedCodeList();
    const auto path = Folder().Path() / "saved-over.txt";
    list.SaveCodeLines(path);
    for (auto _ : state) {
        list.SaveCodeLines(path);
    }
}

// One write(2) of the whole text over what the path holds, cut first
// (O_TRUNC), synced before it is closed.
bool WriteSyncedOver(const std::filesystem::path& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    return fd >= 0 && ::close(fd) == 0 && written;
}

void PlainWriteOver(benchmark::State& state)
{
    const std::string& text = SavedText();
    const auto path = Folder().Path() / "plain-over.txt";
    bool written = WriteSyncedOver(path, text);
    for (auto _ : state) {
        written = written && WriteSyncedOver(path, text);
        if (!written) {
            state.SkipWithError("the plain write failed");
            break;
        }
    }
}

BENCHMARK(FrontInsertCodeList)->Name("list/front-insert/CodeList")->Iterations(20)->UseRealTime();
BENCHMARK(FrontInsertVector)->Name("list/front-insert/vector<string>")->Iterations(20)->UseRealTime();
// Every save writes 22 MB to the disk: a few iterations each are enough.
BENCHMARK(SaveCodeList)->Name("list/save/SaveCodeLines")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainWrite, synced, true)
    ->Name("list/save/plain-write+fsync")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCodeListOver)
    ->Name("list/save-over-old/SaveCodeLines")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteOver)
    ->Name("list/save-over-old/plain-write+fsync")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainWrite, unsynced, false)
    ->Name("list/save/plain-write")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

ListMemory MeasureSortedMillion()
{
    return Measure(SortedMillion());
}

SaveTarget SaveTargetOfBenchmarks()
{
    // statfs's magic numbers of the usual file systems.
    struct Known {
        unsigned long magic;
        const char* name;
    };
    constexpr Known known[] = {
        {0xEF53, "ext2/3/4"},
        {0x58465342, "xfs"},
        {0x9123683E, "btrfs"},
        {0x794C7630, "overlayfs"},
        {0x01021994, "tmpfs (nothing to sync)"},
    };
    std::string type = "an unknown file system";
    struct statfs system = {};
    if (::statfs(Folder().Path().c_str(), &system) == 0) {
        for (const Known& each : known) {
            if (static_cast<unsigned long>(system.f_type) == each.magic) {
                type = each.name;
            }
        }
    }
    return {static_cast<double>(SavedText().size()) / 1e6, type, Folder().Path().parent_path().string()};
}

ListMemory MeasureRandomOrder(std::size_t lines)
{
    return Measure(CodeLines(lines, 4));
}

}  // namespace bench
