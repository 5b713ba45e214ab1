// tavrenne-codes as a script runs it, whole processes reading a file on
// standard input: beside a plain C loop that does the same work
// (codes_floor) and cat; --find with one code and with many; --sort beside
// the loop piped to `LC_ALL=C sort`, for short names and for names with a
// long prefix in common; --save beside the loop, that sort and a sync of
// the file; and the peak memory of each way of running beside its input.
//
//   codes_bench TAVRENNE_CODES CODES_FLOOR PEAK_MEMORY [benchmark options]

#include "BenchSupport.h"
#include "TemporaryFolder.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::size_t nameCount = 1'000'000;

// Names of 8 to 40 bytes, as a symbol table has them, one per line, each
// after the prefix.
std::string Names(std::size_t count, std::string_view prefix, unsigned seed)
{
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> length(8, 40);
    std::uniform_int_distribution<std::size_t> character(0, sizeof characters - 2);
    std::string names;
    for (std::size_t i = 0; i < count; ++i) {
        names += prefix;
        for (std::size_t n = length(random); n > 0; --n) {
            names += characters[character(random)];
        }
        names += '\n';
    }
    return names;
}

// One process of a pipeline: its arguments, and variables it is given on
// top of this program's environment.
struct Command {
    // NOLINTNEXTLINE(google-explicit-constructor): a command is its arguments
    Command(std::vector<std::string> words, std::vector<std::string> added = {})
        : arguments(std::move(words)), variables(std::move(added))
    {
    }
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
};

Command Sort()
{
    return {{"/usr/bin/sort"}, {"LC_ALL=C"}};
}

// Where a pipeline reads from: a file, or a pipe that a thread fills with a
// number of copies of a piece.
struct Source {
    // NOLINTNEXTLINE(google-explicit-constructor): most sources are files
    Source(std::string file) : path(std::move(file)) {}
    Source(std::string repeated, std::size_t times) : piece(std::move(repeated)), copies(times) {}
    std::string path;
    std::string piece;
    std::size_t copies = 0;
};

struct Outcome {
    bool succeeded;
};

// Runs the commands as a pipeline from the source to the output file; it
// succeeded when every one ended with status 0.
Outcome RunPipeline(const std::vector<Command>& commands, const Source& source, const std::string& output)
{
    std::vector<pid_t> children;
    int feed[2] = {-1, -1};
    std::thread feeder;
    if (source.path.empty()) {
        if (::pipe2(feed, O_CLOEXEC) != 0) {
            return {false};
        }
        feeder = std::thread([&source, writer = feed[1]] {
            for (std::size_t i = 0; i < source.copies; ++i) {
                std::size_t written = 0;
                while (written < source.piece.size()) {
                    const ssize_t result =
                        ::write(writer, source.piece.data() + written, source.piece.size() - written);
                    if (result <= 0) {
                        ::close(writer);
                        return;
                    }
                    written += static_cast<std::size_t>(result);
                }
            }
            ::close(writer);
        });
    }
    int previous = feed[0];
    bool spawned = true;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int link[2] = {-1, -1};
        const bool last = i + 1 == commands.size();
        if (!last && ::pipe2(link, O_CLOEXEC) != 0) {
            spawned = false;
            break;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (i == 0 && !source.path.empty()) {
            posix_spawn_file_actions_addopen(&files, 0, source.path.c_str(), O_RDONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(&files, previous, 0);
        }
        if (last) {
            posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            posix_spawn_file_actions_adddup2(&files, link[1], 1);
        }
        std::vector<std::string> variables;
        for (char** each = environ; *each != nullptr; ++each) {
            variables.emplace_back(*each);
        }
        variables.insert(variables.end(), commands[i].variables.begin(), commands[i].variables.end());
        std::vector<char*> environment;
        environment.reserve(variables.size() + 1);
        for (std::string& each : variables) {
            environment.push_back(each.data());
        }
        environment.push_back(nullptr);
        std::vector<char*> arguments;
        for (const std::string& each : commands[i].arguments) {
            arguments.push_back(const_cast<char*>(each.c_str()));
        }
        arguments.push_back(nullptr);
        // This program ignores SIGPIPE, for its feeder; the commands get it
        // back as a shell gives it to them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &brokenPipe);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t child = 0;
        spawned = spawned &&
                  posix_spawn(&child, arguments[0], &files, &attributes, arguments.data(), environment.data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        if (previous >= 0) {
            ::close(previous);
        }
        if (!last) {
            ::close(link[1]);
            previous = link[0];
        }
        if (spawned) {
            children.push_back(child);
        }
    }
    Outcome outcome{spawned};
    for (const pid_t child : children) {
        int status = 0;
        const bool ended = ::waitpid(child, &status, 0) == child;
        outcome.succeeded = outcome.succeeded && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (feeder.joinable()) {
        feeder.join();
    }
    return outcome;
}

// Each iteration runs the pipeline. A file that it writes (none when
// empty) is removed, untimed, before each, so that each writes a new one
// rather than wait for the old one's pages to go out, and synced to its
// disk after, timed.
void RunTimed(benchmark::State& state, const std::vector<Command>& commands, const std::string& input,
              const std::string& output, const std::string& written)
{
    for (auto _ : state) {
        if (!written.empty()) {
            state.PauseTiming();
            std::filesystem::remove(written);
            state.ResumeTiming();
        }
        if (!RunPipeline(commands, {input}, output).succeeded) {
            state.SkipWithError("the program failed");
            break;
        }
        if (!written.empty()) {
            const int fd = ::open(written.c_str(), O_RDONLY);
            const bool synced = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0) {
                ::close(fd);
            }
            if (!synced) {
                state.SkipWithError("the file could not be synced");
                break;
            }
        }
    }
}

// The library's sort of the same code lines, each iteration on a fresh
// copy; with byComparing, std::sort by LinePrecedes instead.
void SortTimed(benchmark::State& state, const std::vector<std::string_view>& lines, bool byComparing)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> copy = lines;
        state.ResumeTiming();
        if (byComparing) {
            std::sort(copy.begin(), copy.end(), hashcodes::LinePrecedes);
        } else {
            hashcodes::SortLines(copy);
        }
        benchmark::DoNotOptimize(copy.data());
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The arguments of --find for the codes of count names picked from the
// lines, and so found in them.
std::vector<std::string> FindArguments(const std::vector<std::string_view>& names, std::size_t count)
{
    std::mt19937 random(11);
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = hashcodes::CodeLine(names[random() % names.size()]);
        arguments.push_back("--find=" + line.substr(line.size() - 8));
    }
    return arguments;
}

class Table {
public:
    explicit Table(const bench::MedianCollector& results) : results_(results) {}

    double Ms(const std::string& name) const { return results_.RealSeconds(name) * 1e3; }

    void Compare(const std::string& what, const std::string& mine, const std::string& reference, double limit)
    {
        char figure[96];
        std::snprintf(figure, sizeof figure, "%.1f vs %.1f ms", Ms(mine), Ms(reference));
        table_.Note(what + ": time", figure);
        table_.AtMost(what + ": time / reference's", Ms(mine) / Ms(reference), limit);
    }

    bench::RatioTable& Rows() { return table_; }

private:
    const bench::MedianCollector& results_;
    bench::RatioTable table_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TAVRENNE_CODES CODES_FLOOR PEAK_MEMORY [benchmark options]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string floor = argv[2];
    const std::string peakMemory = argv[3];
    // A command that ends before its input does must not end this program.
    std::signal(SIGPIPE, SIG_IGN);

    const testing_support::TemporaryFolder folder;
    const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
    struct Input {
        const char* name;
        std::string path;
        std::size_t bytes;
    };
    const auto write = [&](const char* name, const std::string& text) {
        const std::string path = file(name);
        testing_support::WriteFileBytes(path, text);
        return Input{name, path, text.size()};
    };
    const std::string names = Names(nameCount, "", 5);
    const Input shortNames = write("names", names);
    // As a mangled C++ name of a nested namespace or class has them.
    const Input prefix48 =
        write("48-byte prefix", Names(nameCount, "_ZN9tavrenne8hashcodes13CodeLineBatch12SortedLines", 6));
    const Input prefix1000 = write("1000-byte prefix", Names(nameCount / 5, std::string(1000, 'p'), 7));
    std::string newLines;
    newLines.resize(10'000'000, '\n');
    const Input emptyLines = write("empty lines", newLines);
    const std::string devNull = "/dev/null";

    // What is timed must be the same work: the outputs are compared first.
    const std::string programOutput = file("program.txt");
    const std::string floorOutput = file("floor.txt");
    if (!RunPipeline({Command({program})}, {shortNames.path}, programOutput).succeeded ||
        !RunPipeline({Command({floor})}, {shortNames.path}, floorOutput).succeeded ||
        ReadAll(programOutput) != ReadAll(floorOutput)) {
        std::fprintf(stderr, "codes_bench: %s and %s do not print the same lines\n", program.c_str(), floor.c_str());
        return 1;
    }
    for (const Input* input : {&shortNames, &prefix48, &prefix1000}) {
        const bool same = RunPipeline({Command({program, "--sort"})}, {input->path}, programOutput).succeeded &&
                          RunPipeline({Command({floor}), Sort()}, {input->path}, floorOutput).succeeded &&
                          std::filesystem::file_size(programOutput) == std::filesystem::file_size(floorOutput);
        if (!same) {
            std::fprintf(stderr, "codes_bench: --sort and sort of %s do not give the same bytes\n", input->name);
            return 1;
        }
    }

    const std::vector<std::string_view> nameLines = LinesOf(names);
    std::vector<std::string> codeLines;
    codeLines.reserve(nameCount);
    for (const std::string_view name : nameLines) {
        codeLines.push_back(hashcodes::CodeLine(name));
    }
    const std::vector<std::string_view> lines(codeLines.begin(), codeLines.end());

    const auto timed = [](benchmark::internal::Benchmark* benchmark, int iterations) {
        benchmark->Iterations(iterations)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    // Each iteration runs the commands from the input to the output, and
    // writes the file written, when one is named.
    const auto run = [&](const std::string& name, const std::vector<Command>& commands, const std::string& input,
                         const std::string& output, const std::string& written, int iterations) {
        const auto each = [commands, input, output, written](benchmark::State& state) {
            RunTimed(state, commands, input, output, written);
        };
        timed(bench::Register(name, each), iterations);
    };
    run("codes/floor", {Command({floor})}, shortNames.path, devNull, "", 5);
    run("codes/tavrenne-codes", {Command({program})}, shortNames.path, devNull, "", 5);
    run("codes/tavrenne-codes --sort", {Command({program, "--sort"})}, shortNames.path, devNull, "", 2);
    timed(benchmark::RegisterBenchmark("codes/SortLines", SortTimed, lines, false), 2);
    timed(benchmark::RegisterBenchmark("codes/std::sort by LinePrecedes", SortTimed, lines, true), 2);
    run("codes/cat", {Command({"/bin/cat"})}, shortNames.path, devNull, "", 5);

    const std::size_t findCounts[] = {1, 10'000, 70'000};
    for (const std::size_t count : findCounts) {
        std::vector<std::string> arguments{program};
        for (std::string& each : FindArguments(nameLines, count)) {
            arguments.push_back(std::move(each));
        }
        run("find/" + std::to_string(count), {Command(arguments)}, shortNames.path, devNull, "", 5);
    }

    for (const Input* input : {&shortNames, &prefix48, &prefix1000}) {
        const std::string prefix = std::string("sort/") + input->name;
        run(prefix + "/tavrenne-codes --sort", {Command({program, "--sort"})}, input->path, devNull, "", 2);
        run(prefix + "/floor | sort", {Command({floor}), Sort()}, input->path, devNull, "", 2);
    }

    const std::string saved = file("saved.txt");
    run("save/tavrenne-codes --save", {Command({program, "--save", saved})}, shortNames.path, devNull, saved, 2);
    run("save/floor --crlf | sort > file, sync", {Command({floor, "--crlf"}), Sort()}, shortNames.path, saved, saved,
        2);

    bench::MedianCollector results;
    // The benchmark library's own options follow the three programs.
    std::vector<char*> options{argv[0]};
    options.insert(options.end(), argv + 4, argv + argc);
    bench::RunBenchmarks(static_cast<int>(options.size()), options.data(), results);

    // Peak memory, once each: the resident set of the whole process, as
    // wait4 reports it to peak_memory, beside the bytes of its input.
    struct Memory {
        std::string what;
        std::vector<std::string> arguments;
        Source source;
        double inputBytes;
        double limit;  // of the peak over the input; 0: a figure only
    };
    const std::string oneLine = std::string(std::size_t{1} << 20, 'x');
    const double gib = static_cast<double>(std::size_t{1} << 30);
    const std::vector<Memory> memories = {
        {"streaming, 1M names", {program}, {shortNames.path}, static_cast<double>(shortNames.bytes), 0},
        {"streaming, 200k names after 1000 bytes",
         {program},
         {prefix1000.path},
         static_cast<double>(prefix1000.bytes),
         0},
        {"--sort, 1M names", {program, "--sort"}, {shortNames.path}, static_cast<double>(shortNames.bytes), 2},
        {"--save, 1M names", {program, "--save", saved}, {shortNames.path}, static_cast<double>(shortNames.bytes), 2},
        {"--sort, 1M names after 48 bytes",
         {program, "--sort"},
         {prefix48.path},
         static_cast<double>(prefix48.bytes),
         2},
        {"--sort, 10^7 empty lines", {program, "--sort"}, {emptyLines.path}, static_cast<double>(emptyLines.bytes), 2},
        {"streaming, one line of 1 GiB", {program}, Source(oneLine, 1024), gib, 1.3},
        {"--sort, one line of 1 GiB", {program, "--sort"}, Source(oneLine, 1024), gib, 1.3},
        {"--save, one line of 1 GiB", {program, "--save", saved}, Source(oneLine, 1024), gib, 1.3},
    };
    Table table(results);
    try {
        table.Compare("tavrenne-codes, 1M names, vs the plain C loop", "codes/tavrenne-codes", "codes/floor", 1.25);
        char figure[128];
        std::snprintf(figure, sizeof figure, "%.1f vs %.1f + %.1f ms", table.Ms("codes/tavrenne-codes --sort"),
                      table.Ms("codes/tavrenne-codes"), table.Ms("codes/SortLines"));
        table.Rows().Note("--sort: time", figure);
        table.Rows().AtMost(
            "--sort: time / (plain run + SortLines of its lines)",
            table.Ms("codes/tavrenne-codes --sort") / (table.Ms("codes/tavrenne-codes") + table.Ms("codes/SortLines")),
            2.0);
        table.Compare("SortLines of 1M code lines, vs std::sort by LinePrecedes", "codes/SortLines",
                      "codes/std::sort by LinePrecedes", 1.0);
        std::snprintf(figure, sizeof figure, "%.1f ms, %.1f MB", table.Ms("codes/cat"),
                      static_cast<double>(names.size()) / 1e6);
        table.Rows().Note("cat of the same names", figure);
        for (const std::size_t count : findCounts) {
            if (count > 1) {
                table.Compare("--find, " + std::to_string(count) + " codes vs 1, 1M names",
                              "find/" + std::to_string(count), "find/1", 2.0);
            }
        }
        for (const Input* input : {&shortNames, &prefix48, &prefix1000}) {
            const std::string prefix = std::string("sort/") + input->name;
            char what[96];
            std::snprintf(what, sizeof what, "--sort, %s (%.0f MB), vs loop | LC_ALL=C sort", input->name,
                          static_cast<double>(input->bytes) / 1e6);
            table.Compare(what, prefix + "/tavrenne-codes --sort", prefix + "/floor | sort", 1.25);
        }
        table.Compare("--save, 1M names, vs loop --crlf | sort > file, sync", "save/tavrenne-codes --save",
                      "save/floor --crlf | sort > file, sync", 1.5);
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    const std::string peakFile = file("peak.txt");
    for (const Memory& memory : memories) {
        std::vector<std::string> measured{peakMemory, peakFile};
        measured.insert(measured.end(), memory.arguments.begin(), memory.arguments.end());
        if (!RunPipeline({Command(measured)}, memory.source, devNull).succeeded) {
            table.Rows().Note("peak memory, " + memory.what, "the program failed");
            continue;
        }
        const double peak = std::stod(ReadAll(peakFile)) * 1024;
        char figure[96];
        std::snprintf(figure, sizeof figure, "%.1f MiB for %.1f MiB", peak / (1 << 20), memory.inputBytes / (1 << 20));
        table.Rows().Note("peak memory, " + memory.what, figure);
        if (memory.limit > 0) {
            table.Rows().AtMost("  / input", peak / memory.inputBytes, memory.limit);
        } else {
            table.Rows().AtMost("  MiB, whatever the input's size", peak / (1 << 20), 8);
        }
    }
    table.Rows().Print("Command line (whole processes, medians, interleaved)");
    return 0;
}
