// Start-up of whole programs under an X server: the time from spawning one
// to the server mapping a top-level window titled "Tavrenne", and the peak
// resident size the kernel reports when it has been ended. The programs run
// in turn, round after round, and the medians are compared.
//
//   startup_bench ROUNDS REAL REFERENCE EMPTY
//
// DISPLAY names the server; the window is looked for the same way for all.

#include "BenchSupport.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

struct Sample {
    double seconds;
    double peakKiB;
};

struct Free {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <typename T>
using Reply = std::unique_ptr<T, Free>;

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) != 0) {
            xcb_disconnect(connection_);
            throw std::runtime_error("cannot connect to the X server in DISPLAY");
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Told of every window mapped on the screen.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() { xcb_disconnect(connection_); }

    // Waits until a window of that title is mapped; false after the timeout.
    bool WaitForMapped(const std::string& title, std::chrono::seconds timeout)
    {
        const Clock::time_point end = Clock::now() + timeout;
        while (Clock::now() < end) {
            while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
                if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                    Title(reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window) == title) {
                    return true;
                }
            }
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&descriptor, 1, 10);
        }
        return false;
    }

private:
    std::string Title(xcb_window_t window)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        const Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection_, cookie, nullptr)};
        if (!reply) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

Sample Measure(Display& display, const std::string& program)
{
    std::array<char*, 2> arguments{const_cast<char*>(program.c_str()), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const bool shown = display.WaitForMapped("Tavrenne", std::chrono::seconds(20));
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
        Display display;
        std::vector<std::vector<double>> times(programs.size());
        std::vector<std::vector<double>> peaks(programs.size());
        for (int round = 0; round < rounds; ++round) {
            // Interleaved, and each round starts with another program.
            for (std::size_t k = 0; k < programs.size(); ++k) {
                const std::size_t which = (static_cast<std::size_t>(round) + k) % programs.size();
                const Sample sample = Measure(display, programs[which]);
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
