// The real program with lines in its list, closed as a window manager
// closes a window whose close box is clicked: it ends at once with status 0,
// and no other window of its comes up, neither while the lines are typed nor
// when it is closed. Run on an X server of its own with no window manager.
//
//   close_with_lines_tests PROGRAM

#include "XScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using testing_support::MappedWindow;
using testing_support::XReply;
using testing_support::XScreen;
using Clock = std::chrono::steady_clock;

// The longest wait for any one thing, on a slow machine.
constexpr std::chrono::seconds stepTimeout{20};

// KeyBox's height: the list spans the bottom of the window.
constexpr int listHeight = 160;

const char* program = nullptr;

// Takes in what the server tells until done() or the step's timeout; says
// whether done.
bool WaitUntil(XScreen& screen, const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + stepTimeout;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        screen.Pump(20);
    }
    return true;
}

// The window's bottom rows, where the list is, as the server holds them.
std::string ListPixels(XScreen& screen, xcb_window_t window)
{
    xcb_connection_t* connection = screen.Connection();
    const XReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)};
    if (!geometry || geometry->height < listHeight) {
        return {};
    }
    const XReply<xcb_get_image_reply_t> image{xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                      static_cast<std::int16_t>(geometry->height - listHeight), geometry->width, listHeight, ~0U),
        nullptr)};
    if (!image) {
        return {};
    }
    return {reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
            static_cast<std::size_t>(xcb_get_image_data_length(image.get()))};
}

xcb_atom_t Atom(XScreen& screen, const char* name)
{
    xcb_connection_t* connection = screen.Connection();
    const XReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What a window manager sends a window whose close box is clicked.
void AskToClose(XScreen& screen, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(screen, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(screen, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(screen.Connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(screen.Connection());
}

// A process started from arguments, ended with SIGKILL if it is still
// running when this goes.
class Process {
public:
    explicit Process(std::vector<std::string> arguments) : arguments_(std::move(arguments))
    {
        std::vector<char*> argv;
        argv.reserve(arguments_.size() + 1);
        for (std::string& argument : arguments_) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }

    // The wait status once it has ended; none while it runs.
    std::optional<int> Status()
    {
        int status = 0;
        if (!status_ && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        return status_;
    }

private:
    std::vector<std::string> arguments_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string Described(std::optional<int> ended)
{
    if (!ended) {
        return "no ending yet";
    }
    const int status = *ended;
    if (WIFEXITED(status)) {
        return "status " + std::to_string(WEXITSTATUS(status));
    }
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "an unknown ending";
}

// A tool run to its end, as the test's hands: xdotool's keys and focus.
::testing::AssertionResult Ran(XScreen& screen, std::vector<std::string> arguments)
{
    Process tool(arguments);
    if (!tool.Started()) {
        return ::testing::AssertionFailure() << "cannot start " << arguments[0];
    }
    if (!WaitUntil(screen, [&] { return tool.Status().has_value(); })) {
        return ::testing::AssertionFailure() << arguments[0] << " " << arguments[1] << " did not end";
    }
    if (tool.Status() != 0) {
        return ::testing::AssertionFailure()
               << arguments[0] << " " << arguments[1] << " ended with " << Described(tool.Status());
    }
    return ::testing::AssertionSuccess();
}

TEST(ClosingTheWindow, WithLinesInTheListEndsTheProgramAtOnceWithoutAQuestion)
{
    XScreen screen;
    Process tavrenne({program});
    ASSERT_TRUE(tavrenne.Started()) << "cannot start " << program;

    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(WaitUntil(screen, [&] {
        for (const MappedWindow& mapped : screen.Mapped()) {
            if (window == XCB_NONE && mapped.title == "Tavrenne") {
                window = mapped.window;
            }
        }
        return window != XCB_NONE || tavrenne.Status().has_value();
    })) << "no window titled Tavrenne came up";
    ASSERT_NE(window, XCB_NONE) << "the program ended with " << Described(tavrenne.Status());

    // No window manager runs here to give the window the focus.
    ASSERT_TRUE(Ran(screen, {"xdotool", "windowfocus", "--sync", std::to_string(window)}));
    const auto getCode = [&](const char* text) {
        return Ran(screen, {"xdotool", "type", "--delay", "20", text}) && Ran(screen, {"xdotool", "key", "Return"});
    };
    ASSERT_TRUE(getCode("printf"));
    // The list as it stands once the window has settled.
    std::string oneLine = ListPixels(screen, window);
    ASSERT_TRUE(WaitUntil(screen, [&] {
        screen.Pump(100);
        const std::string now = ListPixels(screen, window);
        const bool settled = !now.empty() && now == oneLine;
        oneLine = now;
        return settled;
    })) << "the window never settled";
    // The second line goes in above the first, and the list shows it:
    // there are lines in the list.
    ASSERT_TRUE(getCode("main"));
    ASSERT_TRUE(WaitUntil(screen, [&] { return ListPixels(screen, window) != oneLine; }))
        << "the typed lines never showed in the list";

    const auto others = [&] {
        std::string titles;
        for (const MappedWindow& mapped : screen.Mapped()) {
            if (mapped.window != window && !mapped.overrideRedirect) {
                titles += " \"" + mapped.title + "\"";
            }
        }
        return titles;
    };
    EXPECT_EQ(others(), "") << "other windows came up while the lines were typed";

    AskToClose(screen, window);
    // Until it ends, or a window comes up that would ask something.
    const bool ended = WaitUntil(screen, [&] { return tavrenne.Status().has_value() || !others().empty(); }) &&
                       tavrenne.Status().has_value();
    EXPECT_EQ(others(), "") << "other windows came up when the window was closed";
    ASSERT_TRUE(ended) << "the program did not end when its window was closed";
    EXPECT_EQ(Described(tavrenne.Status()), "status 0");
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    program = argv[1];
    return RUN_ALL_TESTS();
}
