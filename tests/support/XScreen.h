#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct FreeReply {
    void operator()(void* block) const noexcept { std::free(block); }
};

// A reply or event of xcb, which the caller frees.
template <typename T>
using XReply = std::unique_ptr<T, FreeReply>;

// A top-level window that the server mapped on the screen.
struct MappedWindow {
    xcb_window_t window;
    std::string title;
    bool overrideRedirect;  // a menu or a tooltip, which no window manager frames
};

// The screen of the X server that DISPLAY names, as a window manager sees
// it: told of every top-level window mapped from construction on.
class XScreen {
public:
    // Throws std::runtime_error when there is no server to connect to.
    XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    ~XScreen();

    xcb_connection_t* Connection() const noexcept { return connection_; }

    // Takes in what the server has told since, waiting up to waitMs for it.
    void Pump(int waitMs);

    // Every window mapped so far, in the order the server mapped them.
    const std::vector<MappedWindow>& Mapped() const noexcept { return mapped_; }

    std::string Title(xcb_window_t window);

private:
    xcb_connection_t* connection_;
    std::vector<MappedWindow> mapped_;
};

}  // namespace testing_support
