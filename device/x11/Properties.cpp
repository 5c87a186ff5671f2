// The process-wide atom cache, the defensive property readers and client messages of x11.h.
#include <X11/Xatom.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/host.h"
#include "device/x11.h"

namespace device::x11 {

namespace {

// The names the layer asks for on almost every path. They are interned together at a display's
// first atom, in one round trip instead of one per name: a second start of a program asks for a
// dozen of them before it can hand over to the running instance. The text types among them are
// why the batched readers can decode titles without an intern request between their replies.
constexpr const char* kCommonAtoms[] = {
    "UTF8_STRING", "COMPOUND_TEXT", "WM_PROTOCOLS", "WM_STATE", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_NAME",
    "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_FRAME_EXTENTS", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_MB_CURRENT_APP_WINDOW",
    "_TASKREEL_CLASS", "_TASKREEL_MESSAGE"};

using AtomKey = std::pair<std::string, std::string>;

struct AtomCache {
    std::mutex lock;
    std::map<AtomKey, Atom> atoms;
    std::set<std::string> primedDisplays;
};

// Made on first use, so that any static initializer may already ask for an atom.
AtomCache& atomCache() {
    static AtomCache cache;
    return cache;
}

// Interns the common names with `name` in one request; false when the server did not answer all.
bool internTogether(Display* display, const char* name) {
    std::vector<char*> names;
    for (const char* common : kCommonAtoms) names.push_back(const_cast<char*>(common));
    names.push_back(const_cast<char*>(name));
    std::vector<Atom> values(names.size(), None);
    if (!XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, values.data())) return false;
    AtomCache& cache = atomCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (size_t i = 0; i < names.size(); ++i) cache.atoms[{DisplayString(display), names[i]}] = values[i];
    return true;
}

}  // namespace

Atom atom(Display* display, const char* name) {
    // Keyed by the display too: a process may meet a second device, whose server numbers its
    // atoms differently.
    AtomCache& cache = atomCache();
    AtomKey key{DisplayString(display), name};
    bool primed = false;
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto found = cache.atoms.find(key);
        if (found != cache.atoms.end()) return found->second;
        primed = !cache.primedDisplays.insert(key.first).second;
    }
    if (!primed && internTogether(display, name)) {
        std::lock_guard<std::mutex> guard(cache.lock);
        return cache.atoms[key];
    }
    Atom value = XInternAtom(display, name, False);
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.atoms[key] = value;
    return value;
}

namespace {

// One property read. Everything is checked before it is used: the property may be missing,
// of another type or format than its name promises, or cut short.
struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~RawProperty() {
        if (data) XFree(data);
    }
};

bool readRaw(Display* display, Window window, Atom property, Atom type, RawProperty& raw, long maxLongs = 1 << 16) {
    unsigned long remaining = 0;
    int status = XGetWindowProperty(display, window, property, 0, maxLongs, False, type, &raw.type, &raw.format,
                                    &raw.count, &remaining, &raw.data);
    if (status != Success || raw.type == None || !raw.data) return false;
    if (type != AnyPropertyType && raw.type != type) return false;
    return true;
}

}  // namespace

std::optional<std::vector<unsigned long>> readCardinals(Display* display, Window window, Atom property, Atom type,
                                                        long maxItems) {
    RawProperty raw;
    if (!readRaw(display, window, property, type, raw, maxItems) || raw.format != 32) return std::nullopt;
    // Xlib hands 32-bit items over as longs.
    const unsigned long* items = reinterpret_cast<const unsigned long*>(raw.data);
    return std::vector<unsigned long>(items, items + raw.count);
}

std::optional<Window> readWindow(Display* display, Window window, Atom property) {
    auto values = readCardinals(display, window, property, XA_WINDOW);
    if (!values || values->empty() || (*values)[0] == 0) return std::nullopt;
    return static_cast<Window>((*values)[0] & 0xFFFFFFFFul);
}

std::vector<Atom> readAtoms(Display* display, Window window, Atom property) {
    auto values = readCardinals(display, window, property, XA_ATOM);
    if (!values) return {};
    return std::vector<Atom>(values->begin(), values->end());
}

std::optional<std::string> readText(Display* display, Window window, Atom property) {
    RawProperty raw;
    if (!readRaw(display, window, property, AnyPropertyType, raw)) return std::nullopt;
    return decodeText(display, raw.type, raw.format, raw.data, raw.count);
}

std::optional<std::string> decodeText(Display* display, Atom type, int format, const unsigned char* data,
                                      unsigned long count) {
    if (format != 8 || !data) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(data), count);
    // A title may carry trailing NULs; some clients even put several strings in one property.
    auto end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    Atom utf8 = atom(display, "UTF8_STRING");
    if (type == utf8) return toUtf8(fromUtf8(bytes));  // repairs invalid sequences
    if (type == XA_STRING) {
        std::wstring wide;
        for (unsigned char c : bytes) wide.push_back(static_cast<wchar_t>(c));
        return toUtf8(wide);
    }
    if (type == atom(display, "COMPOUND_TEXT")) {
        // Xlib's converter reads the bytes without changing them.
        XTextProperty text{const_cast<unsigned char*>(data), type, format, count};
        char** list = nullptr;
        int listCount = 0;
        std::string result;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &listCount) >= Success && list && listCount > 0) {
            result = list[0];
        }
        if (list) XFreeStringList(list);
        return result;
    }
    return std::nullopt;
}

void sendClientMessage(Display* display, Window window, Atom type, const long (&data)[5], bool toRoot) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    Window target = toRoot ? DefaultRootWindow(display) : window;
    long mask = toRoot ? (SubstructureRedirectMask | SubstructureNotifyMask) : NoEventMask;
    XSendEvent(display, target, False, mask, &event);
    XFlush(display);
}

}  // namespace device::x11
