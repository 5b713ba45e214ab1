/*
 * Watches the root window for map events over its own xcb connection. Nothing is read in the
 * background: windows join the list only while Pump runs, which asks the server for each one's
 * title as it goes.
 */
#include "XScreen.h"

#include <cstdint>
#include <stdexcept>

#include <poll.h>

namespace testing_support {

XScreen::XScreen() : connection_(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(connection_) != 0) {
        // A failed connection still has to be released, and the destructor does not run when the
        // constructor throws.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X server in DISPLAY");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Told of every window mapped on the screen.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

XScreen::~XScreen()
{
    xcb_disconnect(connection_);
}

void XScreen::Pump(int waitMs)
{
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&descriptor, 1, waitMs);
    while (const XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // The top bit only marks an event sent by another client, so it is masked off.
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            mapped_.push_back({map->window, Title(map->window), map->override_redirect != 0});
        }
    }
}

std::string XScreen::Title(xcb_window_t window)
{
    // The length counts 32-bit units, so at most 1024 bytes of title come back.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    const XReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection_, cookie, nullptr)};
    if (!reply) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

}  // namespace testing_support
