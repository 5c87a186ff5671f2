// The facts about many windows in one round trip. Xlib waits for each answer before it sends the
// next request; the same connection's XCB side lets every request for every window go out first
// and the answers be collected afterwards. Each answer is checked as the single-window readers
// of x11.h check theirs: a window that vanished, a missing property, the wrong type or format
// give nothing.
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

// One window's requests still awaiting answers. A cookie holds no data, only the number by which
// receive fetches the matching reply, so each one is to be redeemed once, on the connection that
// issued it.
struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t extents, state, netName, name, protocols, pid;
};

// Interned once per call and shared by every window. All but ping name a property to request; ping
// is looked for among the items of the protocols property.
struct Atoms {
    Atom extents, wmState, netName, protocols, ping, pid;
};

// Queues nine requests and waits for no answer. A window that has already vanished causes no
// failure here: the error takes the place of the reply and shows up when receive collects it.
Requests send(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, const Atoms& atoms) {
    Requests r;
    r.attributes = xcb_get_window_attributes(connection, window);
    r.geometry = xcb_get_geometry(connection, window);
    // The geometry reply gives a position relative to the parent, which may be a window manager's
    // frame, so the window's own corner (0, 0) is translated to root coordinates instead.
    r.origin = xcb_translate_coordinates(connection, window, root, 0, 0);
    // Property lengths count 32-bit units, so 4 asks for exactly the four margins.
    r.extents = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.extents), XCB_ATOM_CARDINAL, 0, 4);
    r.state = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.wmState), static_cast<xcb_atom_t>(atoms.wmState), 0, 2);
    // Units of four bytes again: up to 262144 bytes of title. A request naming the wrong type
    // returns no data, so any type is let through and title receives the reply as it came.
    r.netName = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.netName), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16);
    r.name = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16);
    r.protocols = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.protocols), XCB_ATOM_ATOM, 0, 64);
    r.pid = xcb_get_property(connection, 0, window, static_cast<xcb_atom_t>(atoms.pid), XCB_ATOM_CARDINAL, 0, 1);
    return r;
}

// Adds the frame margins, which arrive as left, right, top, bottom, to the window's own area. A
// window of 800 by 600 at (100, 100) with margins 5, 5, 30, 5 gives left 95, top 70, right 905,
// bottom 705. Without geometry or origin, facts stays untouched.
void fillRect(ListedWindow& facts, const xcb_get_geometry_reply_t* geometry, const xcb_translate_coordinates_reply_t* origin,
              const xcb_get_property_reply_t* extentsReply) {
    if (!geometry || !origin) return;
    long left = 0, right = 0, top = 0, bottom = 0;
    auto extents = cardinals(extentsReply, XA_CARDINAL);
    if (extents.size() == 4) {
        // The items are unsigned on the wire; frameRect reads them as longs of 32-bit values.
        left = static_cast<long>(extents[0]);
        right = static_cast<long>(extents[1]);
        top = static_cast<long>(extents[2]);
        bottom = static_cast<long>(extents[3]);
        // One implausible pair discards all four margins, leaving the bare window area: 4000 + 97
        // on the sides also drops a normal top margin. A sum of exactly 4096 still passes.
        if (left + right > 4096 || top + bottom > 4096) left = right = top = bottom = 0;
    }
    facts.hasRect = true;
    facts.rect.left = origin->dst_x - left;
    facts.rect.top = origin->dst_y - top;
    facts.rect.right = origin->dst_x + static_cast<LONG>(geometry->width) + right;
    facts.rect.bottom = origin->dst_y + static_cast<LONG>(geometry->height) + bottom;
}

ListedWindow receive(Display* display, xcb_connection_t* connection, const Requests& r, const Atoms& atoms) {
    ListedWindow facts;
    // All nine replies are fetched before anything is judged, because xcb holds an unfetched reply
    // in the connection's memory. An early return must not move above these lines.
    auto attributes = collect<xcb_get_window_attributes_reply_t>(connection, r.attributes, xcb_get_window_attributes_reply);
    auto geometry = collect<xcb_get_geometry_reply_t>(connection, r.geometry, xcb_get_geometry_reply);
    auto origin = collect<xcb_translate_coordinates_reply_t>(connection, r.origin, xcb_translate_coordinates_reply);
    auto extents = property(connection, r.extents);
    auto state = property(connection, r.state);
    auto netName = property(connection, r.netName);
    auto name = property(connection, r.name);
    auto protocols = property(connection, r.protocols);
    auto pid = property(connection, r.pid);
    // The attributes alone decide whether the window exists. Without them the defaults go back,
    // even if another request was answered before the window vanished.
    if (!attributes) return facts;
    facts.exists = true;
    facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    facts.overrideRedirect = attributes->override_redirect != 0;
    auto stateItems = cardinals(state.get(), atoms.wmState);
    if (!stateItems.empty()) {
        facts.state = wmStateOf(stateItems[0]);
    }
    fillRect(facts, geometry.get(), origin.get(), extents.get());
    facts.title = title(display, netName.get(), name.get());
    auto names = cardinals(protocols.get(), XA_ATOM);
    facts.pingable = std::find(names.begin(), names.end(), static_cast<uint32_t>(atoms.ping)) != names.end();
    auto pids = cardinals(pid.get(), XA_CARDINAL);
    // The property is written by the client itself, so the number is only a claim and is kept only
    // when plausible.
    if (!pids.empty() && plausiblePid(pids[0])) facts.pid = pids[0];
    return facts;
}

}  // namespace

// Returns one entry per given window in the same order, vanished ones included, so callers can
// match the two lists by index. The answers are no single snapshot: a window can change or vanish
// between two of its requests.
std::vector<ListedWindow> windowsAtOnce(Display* display, const std::vector<Window>& windows) {
    // The atoms are interned (and cached) before the first request goes out.
    Atoms atoms{atom(display, "_NET_FRAME_EXTENTS"), atom(display, "WM_STATE"), atom(display, "_NET_WM_NAME"),
                atom(display, "WM_PROTOCOLS"), atom(display, "_NET_WM_PING"), atom(display, "_NET_WM_PID")};
    // This is the display's own connection, not a second one; it stays owned by the display and
    // must not be disconnected here.
    xcb_connection_t* connection = XGetXCBConnection(display);
    auto root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    // This loop must finish before the first receive. Joining it with the loop below would bring
    // back a wait for every window.
    for (Window window : windows) requests.push_back(send(connection, static_cast<xcb_window_t>(window), root, atoms));
    std::vector<ListedWindow> result;
    result.reserve(windows.size());
    for (const Requests& r : requests) result.push_back(receive(display, connection, r, atoms));
    return result;
}

}  // namespace device::x11
