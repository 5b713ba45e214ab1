// The real program with lines in its list, closed as a window manager
// closes a window whose close box is clicked: it ends at once with status 0,
// and no other window of its comes up, neither while the lines are typed nor
// when it is closed. Run on an X server of its own with no window manager.
//
//   close_with_lines_tests PROGRAM

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait for any one thing, on a slow machine.
constexpr std::chrono::seconds stepTimeout{20};

// KeyBox's height: the list spans the bottom of the window.
constexpr int listHeight = 160;

const char* program = nullptr;

struct Free {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <typename T>
using Reply = std::unique_ptr<T, Free>;

// A window that the server mapped on the screen.
struct Mapped {
    xcb_window_t window;
    std::string title;
    bool overrideRedirect;  // a menu or tooltip, which asks nothing
};

// The screen as a window manager sees it: every top-level window mapped,
// its title and pixels; and the close request of a close box.
class Screen {
public:
    Screen() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) != 0) {
            xcb_disconnect(connection_);
            throw std::runtime_error("cannot connect to the X server in DISPLAY");
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() { xcb_disconnect(connection_); }

    // Takes in what the server has told since; waits up to waitMs for it.
    void Pump(int waitMs)
    {
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&descriptor, 1, waitMs);
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                mapped_.push_back({map->window, Title(map->window), map->override_redirect != 0});
            }
        }
    }

    const std::vector<Mapped>& MappedWindows() const { return mapped_; }

    // Pumps until done() or the step's timeout; says whether done.
    bool WaitUntil(const std::function<bool()>& done)
    {
        const Clock::time_point end = Clock::now() + stepTimeout;
        while (!done()) {
            if (Clock::now() > end) {
                return false;
            }
            Pump(20);
        }
        return true;
    }

    // The window's bottom rows, where the list is, as the server holds them.
    std::string ListPixels(xcb_window_t window)
    {
        const Reply<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)};
        if (!geometry || geometry->height < listHeight) {
            return {};
        }
        const Reply<xcb_get_image_reply_t> image{xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                          static_cast<std::int16_t>(geometry->height - listHeight), geometry->width, listHeight, ~0U),
            nullptr)};
        if (!image) {
            return {};
        }
        return {reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                static_cast<std::size_t>(xcb_get_image_data_length(image.get()))};
    }

    // What a window manager sends a window whose close box is clicked.
    void AskToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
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

    xcb_atom_t Atom(const char* name)
    {
        const Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr)};
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::vector<Mapped> mapped_;
};

// A process started from arguments, ended with SIGKILL if it is still
// running when this goes.
class Process {
public:
    explicit Process(std::vector<std::string> arguments) : arguments_(std::move(arguments))
    {
        std::vector<char*> argv;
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

std::string Described(int status)
{
    if (WIFEXITED(status)) {
        return "status " + std::to_string(WEXITSTATUS(status));
    }
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "an unknown ending";
}

// A tool run to its end, as the test's hands: xdotool's keys and focus.
::testing::AssertionResult Ran(Screen& screen, std::vector<std::string> arguments)
{
    Process tool(arguments);
    if (!tool.Started()) {
        return ::testing::AssertionFailure() << "cannot start " << arguments[0];
    }
    if (!screen.WaitUntil([&] { return tool.Status().has_value(); })) {
        return ::testing::AssertionFailure() << arguments[0] << " " << arguments[1] << " did not end";
    }
    if (*tool.Status() != 0) {
        return ::testing::AssertionFailure()
               << arguments[0] << " " << arguments[1] << " ended with " << Described(*tool.Status());
    }
    return ::testing::AssertionSuccess();
}

TEST(ClosingTheWindow, WithLinesInTheListEndsTheProgramAtOnceWithoutAQuestion)
{
    Screen screen;
    Process tavrenne({program});
    ASSERT_TRUE(tavrenne.Started()) << "cannot start " << program;

    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(screen.WaitUntil([&] {
        for (const Mapped& mapped : screen.MappedWindows()) {
            if (window == XCB_NONE && mapped.title == "Tavrenne") {
                window = mapped.window;
            }
        }
        return window != XCB_NONE || tavrenne.Status().has_value();
    })) << "no window titled Tavrenne came up";
    ASSERT_NE(window, XCB_NONE) << "the program ended with " << Described(*tavrenne.Status());

    // No window manager runs here to give the window the focus.
    ASSERT_TRUE(Ran(screen, {"xdotool", "windowfocus", "--sync", std::to_string(window)}));
    const auto getCode = [&](const char* text) {
        return Ran(screen, {"xdotool", "type", "--delay", "20", text}) && Ran(screen, {"xdotool", "key", "Return"});
    };
    ASSERT_TRUE(getCode("printf"));
    // The list as it stands once the window has settled.
    std::string oneLine = screen.ListPixels(window);
    ASSERT_TRUE(screen.WaitUntil([&] {
        screen.Pump(100);
        const std::string now = screen.ListPixels(window);
        const bool settled = !now.empty() && now == oneLine;
        oneLine = now;
        return settled;
    })) << "the window never settled";
    // The second line goes in above the first, and the list shows it:
    // there are lines in the list.
    ASSERT_TRUE(getCode("main"));
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ListPixels(window) != oneLine; }))
        << "the typed lines never showed in the list";

    const auto others = [&] {
        std::string titles;
        for (const Mapped& mapped : screen.MappedWindows()) {
            if (mapped.window != window && !mapped.overrideRedirect) {
                titles += " \"" + mapped.title + "\"";
            }
        }
        return titles;
    };
    EXPECT_EQ(others(), "") << "other windows came up while the lines were typed";

    screen.AskToClose(window);
    // Until it ends, or a window comes up that would ask something.
    const bool ended = screen.WaitUntil([&] { return tavrenne.Status().has_value() || !others().empty(); }) &&
                       tavrenne.Status().has_value();
    EXPECT_EQ(others(), "") << "other windows came up when the window was closed";
    ASSERT_TRUE(ended) << "the program did not end when its window was closed";
    EXPECT_EQ(Described(*tavrenne.Status()), "status 0");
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
