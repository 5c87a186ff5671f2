// Reading XCB answers the way the single-window readers of x11.h read Xlib's: an answer that is
// an error (a window that went meanwhile) is simply absent, and a property of the wrong type or
// format gives nothing. Shared by the readers that send many requests before reading any answer.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/x11.h"

namespace device::x11::replies {

// XCB hands out answers and errors in malloc'd blocks.
struct Freed {
    void operator()(void* block) const { std::free(block); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed>;

template <typename T, typename Cookie, typename Fetch>
Reply<T> collect(xcb_connection_t* connection, Cookie cookie, Fetch fetch) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(fetch(connection, cookie, &error));
    std::free(error);
    return reply;
}

inline Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return collect<xcb_get_property_reply_t>(connection, cookie, xcb_get_property_reply);
}

// The 32-bit items of a property of `type`, as readCardinals gives them.
inline std::vector<uint32_t> cardinals(const xcb_get_property_reply_t* reply, Atom type) {
    if (!reply || reply->type != type || reply->format != 32) return {};
    auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<uint32_t>(items, items + count);
}

// A text property as readText decodes it.
inline std::optional<std::string> text(Display* display, const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    return decodeText(display, reply->type, reply->format, static_cast<const unsigned char*>(xcb_get_property_value(reply)),
                      static_cast<unsigned long>(xcb_get_property_value_length(reply)));
}

// A window's title from its _NET_WM_NAME and WM_NAME replies: the first, else the second; empty
// when it has neither.
inline std::wstring title(Display* display, const xcb_get_property_reply_t* netName, const xcb_get_property_reply_t* name) {
    auto value = text(display, netName);
    if (!value) value = text(display, name);
    return value ? fromUtf8(*value) : std::wstring();
}

}  // namespace device::x11::replies
