// Start-up of whole programs under an X server: the time from spawning one
// to the server mapping a top-level window titled "Tavrenne", and to the
// first paint of that window, and the peak resident size the kernel reports
// when it has been ended. The programs run in turn, round after round, and
// the medians are compared.
//
//   startup_bench ROUNDS REAL REFERENCE EMPTY [OTHER...]
//
// DISPLAY names the server; the window is looked for the same way for all.
// Other programs (another build of the program, say) run in the same rounds
// and are compared with the plain Qt window too.
//
// The first paint is the first drawing into the window, as the server's
// DAMAGE extension reports it: each top-level window gets a damage object
// as it is created, before anything can be drawn into it, which reports
// once, at the first drawing. The toolkit gives its windows no background
// for the server to fill, so that drawing is the program's own.

#include "BenchSupport.h"

#include "XScreen.h"

#include <xcb/damage.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::XReply;

struct Sample {
    double mappedSeconds;
    double paintedSeconds;
    double peakKiB;
};

// The screen's top-level windows as they are created, mapped and first
// drawn into.
class PaintWatch {
public:
    explicit PaintWatch(testing_support::XScreen& screen);

    // Forgets the window watched for, and what the server told before.
    void Restart();
    // Takes in what the server has told since, waiting up to waitMs for it.
    void Pump(int waitMs);

    // When a window titled "Tavrenne" was mapped and first painted since the
    // restart, as far as the server has told.
    std::optional<Clock::time_point> Mapped() const { return mapped_; }
    std::optional<Clock::time_point> Painted() const { return painted_; }

private:
    void Take(const xcb_generic_event_t& event);

    testing_support::XScreen& screen_;
    xcb_connection_t* connection_;
    std::uint8_t damageNotify_;
    xcb_window_t window_ = XCB_NONE;
    std::optional<Clock::time_point> mapped_;
    std::optional<Clock::time_point> painted_;
};

PaintWatch::PaintWatch(testing_support::XScreen& screen) : screen_(screen), connection_(screen.Connection())
{
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    damageNotify_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    // The version is agreed on before any other request of the extension.
    const XReply<xcb_damage_query_version_reply_t> version{xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr)};
    if (!version) {
        throw std::runtime_error("the X server's DAMAGE extension does not answer");
    }
}

void PaintWatch::Restart()
{
    Pump(0);
    window_ = XCB_NONE;
    mapped_.reset();
    painted_.reset();
}

void PaintWatch::Pump(int waitMs)
{
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&descriptor, 1, waitMs);
    while (const XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        Take(*event);
    }
    xcb_flush(connection_);
}

void PaintWatch::Take(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
        // The damage object goes with its window.
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        xcb_damage_create(connection_, xcb_generate_id(connection_), created.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    } else if (type == XCB_MAP_NOTIFY) {
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (window_ == XCB_NONE && map.override_redirect == 0 && screen_.Title(map.window) == "Tavrenne") {
            window_ = map.window;
            mapped_ = Clock::now();
        }
    } else if (type == damageNotify_) {
        const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        if (window_ != XCB_NONE && damage.drawable == window_ && !painted_) {
            painted_ = Clock::now();
        }
    }
}

Sample Measure(PaintWatch& watch, const std::string& program)
{
    std::array<char*, 2> arguments{const_cast<char*>(program.c_str()), nullptr};
    watch.Restart();
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const Clock::time_point end = start + std::chrono::seconds(20);
    while (!watch.Painted() && Clock::now() < end) {
        watch.Pump(10);
    }
    const auto since = [start](std::optional<Clock::time_point> at) {
        return at ? std::chrono::duration<double>(*at - start).count() : 0.0;
    };
    const double mapped = since(watch.Mapped());
    const double painted = since(watch.Painted());
    // Let it paint and settle before it is ended, so its peak is the peak
    // of a shown window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!watch.Painted()) {
        throw std::runtime_error(program + (watch.Mapped() ? " painted no window" : " showed no window"));
    }
    return {mapped, painted, static_cast<double>(usage.ru_maxrss)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s ROUNDS REAL REFERENCE EMPTY [OTHER...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::vector<std::string> programs(argv + 2, argv + argc);
    std::vector<std::string> names{"tavrenne", "the same window in plain Qt", "an empty Qt window"};
    names.insert(names.end(), programs.begin() + 3, programs.end());
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    try {
        testing_support::XScreen screen;
        PaintWatch watch(screen);
        std::vector<std::vector<double>> mapped(programs.size());
        std::vector<std::vector<double>> painted(programs.size());
        std::vector<std::vector<double>> peaks(programs.size());
        for (int round = 0; round < rounds; ++round) {
            // Interleaved, and each round starts with another program.
            for (std::size_t k = 0; k < programs.size(); ++k) {
                const std::size_t which = (static_cast<std::size_t>(round) + k) % programs.size();
                const Sample sample = Measure(watch, programs[which]);
                mapped[which].push_back(sample.mappedSeconds);
                painted[which].push_back(sample.paintedSeconds);
                peaks[which].push_back(sample.peakKiB);
            }
        }
        std::printf("Start-up to the window mapped and to its first paint, medians of %d rounds:\n", rounds);
        for (std::size_t k = 0; k < programs.size(); ++k) {
            std::printf("  %-30s mapped %7.1f ms  painted %7.1f ms  peak RSS %7.0f KiB\n", names[k].c_str(),
                        Median(mapped[k]) * 1e3, Median(painted[k]) * 1e3, Median(peaks[k]));
        }
        bench::RatioTable table;
        table.AtMost("First paint: tavrenne / plain Qt window", Median(painted[0]) / Median(painted[1]), 1.10);
        table.AtMost("Window mapped: tavrenne / plain Qt window", Median(mapped[0]) / Median(mapped[1]), 1.10);
        table.AtMost("Peak RSS: tavrenne / plain Qt window", Median(peaks[0]) / Median(peaks[1]), 1.10);
        for (std::size_t k = 3; k < programs.size(); ++k) {
            char ratios[64];
            std::snprintf(ratios, sizeof ratios, "%.2f, %.2f", Median(painted[k]) / Median(painted[1]),
                          Median(mapped[k]) / Median(mapped[1]));
            table.Note("First paint, mapped: " + names[k] + " / plain Qt window", ratios);
        }
        char floor[64];
        std::snprintf(floor, sizeof floor, "%.1f, %.1f ms, %.0f KiB", Median(painted[2]) * 1e3, Median(mapped[2]) * 1e3,
                      Median(peaks[2]));
        table.Note("Toolkit's floor (empty Qt window): painted, mapped", floor);
        table.Print("Start-up (Xvfb, medians, interleaved)");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
