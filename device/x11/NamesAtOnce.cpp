// The class and the title of many windows in one round trip, for a lookup by name that would
// otherwise ask the server three to five times per window it passes. The layer's rules for both
// names live here; windowClass and windowTitle read one window through it.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "device/host.h"
#include "device/x11.h"
#include "Replies.h"

namespace device::x11 {

namespace {

using namespace replies;

struct NameRequests {
    xcb_get_property_cookie_t ownClass, types, classHint, netName, name;
};

struct NameAtoms {
    Atom ownClass, types, dock, toolbar, netName;
};

// XGetClassHint reads at most this many 32-bit units of WM_CLASS.
constexpr uint32_t kClassHintLongs = 8192;

NameRequests send(xcb_connection_t* connection, xcb_window_t window, const NameAtoms& atoms) {
    auto any = static_cast<xcb_atom_t>(XCB_GET_PROPERTY_TYPE_ANY);
    NameRequests r;
    r.ownClass = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.ownClass), any, 0, 1 << 16);
    r.types = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.types), XCB_ATOM_ATOM, 0, 1 << 16);
    r.classHint = xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kClassHintLongs);
    r.netName = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.netName), any, 0, 1 << 16);
    r.name = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, any, 0, 1 << 16);
    return r;
}

// The class half of WM_CLASS as XGetClassHint splits it: the text after the first NUL, up to the
// next; nothing when the property holds no NUL before its end.
std::wstring resourceClass(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type != XCB_ATOM_STRING || reply->format != 8) return {};
    auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    std::string value(bytes, static_cast<size_t>(xcb_get_property_value_length(reply)));
    size_t nameEnd = value.find('\0');
    if (nameEnd == std::string::npos) return {};
    std::string rest = value.substr(nameEnd + 1);
    return fromUtf8(rest.substr(0, rest.find('\0')));
}

WindowNames receive(Display* display, xcb_connection_t* connection, const NameRequests& r, const NameAtoms& atoms) {
    auto ownClass = property(connection, r.ownClass);
    auto types = property(connection, r.types);
    auto classHint = property(connection, r.classHint);
    auto netName = property(connection, r.netName);
    auto name = property(connection, r.name);
    WindowNames names;
    names.title = title(display, netName.get(), name.get());
    auto typeItems = cardinals(types.get(), XA_ATOM);
    auto hasType = [&](Atom type) { return std::find(typeItems.begin(), typeItems.end(), static_cast<uint32_t>(type)) != typeItems.end(); };
    // A window of this layer names its class itself. The shell's own windows carry the names the
    // handheld's shell gives them, so the programs find the task bar and the input panel the way
    // they would on the device; any other window has the class half of WM_CLASS.
    if (auto own = text(display, ownClass.get())) {
        names.className = fromUtf8(*own);
    } else if (hasType(atoms.dock)) {
        names.className = L"HHTaskBar";
    } else if (hasType(atoms.toolbar) && names.title == L"Keyboard") {
        names.className = L"SipWndClass";
    } else {
        names.className = resourceClass(classHint.get());
    }
    return names;
}

}  // namespace

std::vector<WindowNames> namesAtOnce(Display* display, const std::vector<Window>& windows) {
    // The atoms are interned (and cached) before the first request goes out.
    NameAtoms atoms{atom(display, "_TASKREEL_CLASS"), atom(display, "_NET_WM_WINDOW_TYPE"),
                    atom(display, "_NET_WM_WINDOW_TYPE_DOCK"), atom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                    atom(display, "_NET_WM_NAME")};
    xcb_connection_t* connection = XGetXCBConnection(display);
    std::vector<NameRequests> requests;
    requests.reserve(windows.size());
    for (Window window : windows) requests.push_back(send(connection, static_cast<xcb_window_t>(window), atoms));
    std::vector<WindowNames> result;
    result.reserve(windows.size());
    for (const NameRequests& r : requests) result.push_back(receive(display, connection, r, atoms));
    return result;
}

}  // namespace device::x11
