// Start-up of whole programs under an X server: the time from spawning one
// to the server mapping a top-level window titled "Tavrenne", and the peak
// resident size the kernel reports when it has been ended. The programs run
// in turn, round after round, and the medians are compared.
//
//   startup_bench ROUNDS REAL REFERENCE EMPTY
//
// DISPLAY names the server; the window is looked for the same way for all.

#include "BenchSupport.h"

#include "XScreen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double seconds;
    double peakKiB;
};

// Waits until a window of that title is mapped after the ones seen before;
// false after the timeout.
bool WaitForMapped(testing_support::XScreen& screen, std::size_t seen, const std::string& title,
                   std::chrono::seconds timeout)
{
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        screen.Pump(10);
        const auto& mapped = screen.Mapped();
        if (std::any_of(mapped.begin() + static_cast<std::ptrdiff_t>(seen), mapped.end(),
                        [&](const testing_support::MappedWindow& window) { return window.title == title; })) {
            return true;
        }
    }
    return false;
}

Sample Measure(testing_support::XScreen& screen, const std::string& program)
{
    std::array<char*, 2> arguments{const_cast<char*>(program.c_str()), nullptr};
    const std::size_t seen = screen.Mapped().size();
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const bool shown = WaitForMapped(screen, seen, "Tavrenne", std::chrono::seconds(20));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Let it paint and settle before it is ended, so its peak is the peak
    // of a shown window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!shown) {
        throw std::runtime_error(program + " showed no window");
    }
    return {seconds, static_cast<double>(usage.ru_maxrss)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ROUNDS REAL REFERENCE EMPTY\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::vector<std::string> programs{argv[2], argv[3], argv[4]};
    const char* names[] = {"tavrenne", "the same window in plain Qt", "an empty Qt window"};
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    try {
        testing_support::XScreen screen;
        std::vector<std::vector<double>> times(programs.size());
        std::vector<std::vector<double>> peaks(programs.size());
        for (int round = 0; round < rounds; ++round) {
            // Interleaved, and each round starts with another program.
            for (std::size_t k = 0; k < programs.size(); ++k) {
                const std::size_t which = (static_cast<std::size_t>(round) + k) % programs.size();
                const Sample sample = Measure(screen, programs[which]);
                times[which].push_back(sample.seconds);
                peaks[which].push_back(sample.peakKiB);
            }
        }
        std::printf("Start-up to the window mapped, medians of %d rounds:\n", rounds);
        for (std::size_t k = 0; k < programs.size(); ++k) {
            std::printf("  %-30s %7.1f ms  peak RSS %7.0f KiB\n", names[k], Median(times[k]) * 1e3, Median(peaks[k]));
        }
        bench::RatioTable table;
        table.AtMost("Start-up time: tavrenne / plain Qt window", Median(times[0]) / Median(times[1]), 1.10);
        table.AtMost("Peak RSS: tavrenne / plain Qt window", Median(peaks[0]) / Median(peaks[1]), 1.10);
        char floor[64];
        std::snprintf(floor, sizeof floor, "%.1f ms, %.0f KiB", Median(times[2]) * 1e3, Median(peaks[2]));
        table.Note("Toolkit's floor (empty Qt window)", floor);
        table.Print("Start-up (Xvfb, medians, interleaved)");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
