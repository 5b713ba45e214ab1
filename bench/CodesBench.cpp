// tavrenne-codes as a script runs it, a whole process reading a file of a
// million names on standard input and writing to /dev/null, beside a plain
// C loop that does the same work (codes_floor) and cat; and --sort beside
// the plain run plus the library's own sort of the same lines.
//
//   codes_bench TAVRENNE_CODES CODES_FLOOR [benchmark options]

#include "BenchSupport.h"
#include "TemporaryFolder.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::size_t nameCount = 1'000'000;

// Names of 8 to 40 bytes, as a symbol table has them, one per line.
std::string Names()
{
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> length(8, 40);
    std::uniform_int_distribution<std::size_t> character(0, sizeof characters - 2);
    std::string names;
    for (std::size_t i = 0; i < nameCount; ++i) {
        for (std::size_t n = length(random); n > 0; --n) {
            names += characters[character(random)];
        }
        names += '\n';
    }
    return names;
}

// Runs the program with the arguments, standard input from the file and
// standard output to another (/dev/null when timed); false unless it ended
// with status 0.
bool Run(const std::vector<std::string>& command, const std::string& input, const std::string& output)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& each : command) {
        arguments.push_back(const_cast<char*>(each.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, command[0].c_str(), &files, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunTimed(benchmark::State& state, const std::vector<std::string>& command, const std::string& input)
{
    for (auto _ : state) {
        if (!Run(command, input, "/dev/null")) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}

// The library's sort of the same code lines, each iteration on a fresh copy.
void SortTimed(benchmark::State& state, const std::vector<std::string_view>& lines)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> copy = lines;
        state.ResumeTiming();
        hashcodes::SortLines(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TAVRENNE_CODES CODES_FLOOR [benchmark options]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string floor = argv[2];

    const testing_support::TemporaryFolder folder;
    const std::string input = (folder.Path() / "names.txt").string();
    const std::string names = Names();
    testing_support::WriteFileBytes(input, names);

    // What is timed must be the same work: both outputs are compared first.
    const std::string programOutput = (folder.Path() / "program.txt").string();
    const std::string floorOutput = (folder.Path() / "floor.txt").string();
    if (!Run({program}, input, programOutput) || !Run({floor}, input, floorOutput) ||
        ReadAll(programOutput) != ReadAll(floorOutput)) {
        std::fprintf(stderr, "codes_bench: %s and %s do not print the same lines\n", program.c_str(), floor.c_str());
        return 1;
    }

    std::vector<std::string> codeLines;
    codeLines.reserve(nameCount);
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\n', start);
        codeLines.push_back(hashcodes::CodeLine(std::string_view(names).substr(start, end - start)));
        start = end + 1;
    }
    const std::vector<std::string_view> lines(codeLines.begin(), codeLines.end());

    benchmark::RegisterBenchmark("codes/floor", RunTimed, std::vector<std::string>{floor}, input)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codes/tavrenne-codes", RunTimed, std::vector<std::string>{program}, input)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codes/tavrenne-codes --sort", RunTimed, std::vector<std::string>{program, "--sort"},
                                 input)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codes/SortLines", SortTimed, lines)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codes/cat", RunTimed, std::vector<std::string>{"/bin/cat"}, input)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    bench::MedianCollector results;
    // The benchmark library's own options follow the two programs.
    std::vector<char*> options{argv[0]};
    options.insert(options.end(), argv + 3, argv + argc);
    bench::RunBenchmarks(static_cast<int>(options.size()), options.data(), results);

    const auto ms = [&](const char* name) { return results.RealSeconds(name) * 1e3; };
    bench::RatioTable table;
    try {
        const double plain = ms("codes/tavrenne-codes");
        const double floorTime = ms("codes/floor");
        const double sorted = ms("codes/tavrenne-codes --sort");
        const double sort = ms("codes/SortLines");
        char figure[96];
        std::snprintf(figure, sizeof figure, "%.1f vs %.1f ms", plain, floorTime);
        table.Note("tavrenne-codes, 1M names: time", figure);
        table.AtMost("tavrenne-codes, 1M names: time / plain C loop's", plain / floorTime, 1.25);
        std::snprintf(figure, sizeof figure, "%.1f vs %.1f + %.1f ms", sorted, plain, sort);
        table.Note("--sort: time", figure);
        table.AtMost("--sort: time / (plain run + SortLines of its lines)", sorted / (plain + sort), 2.0);
        std::snprintf(figure, sizeof figure, "%.1f ms, %.1f MB", ms("codes/cat"),
                      static_cast<double>(names.size()) / 1e6);
        table.Note("cat of the same names", figure);
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    table.Print("Command line (whole processes, medians, interleaved)");
    return 0;
}
