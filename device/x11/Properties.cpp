// The process-wide atom cache, the defensive property readers and client messages of x11.h.
#include <X11/Xatom.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/host.h"
#include "device/x11.h"

namespace device::x11 {

Atom atom(Display* display, const char* name) {
    // Keyed by the display too: a process may meet a second device, whose server numbers its
    // atoms differently.
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, Atom> cache;
    std::pair<std::string, std::string> key{DisplayString(display), name};
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = cache.find(key);
        if (found != cache.end()) return found->second;
    }
    Atom value = XInternAtom(display, name, False);
    std::lock_guard<std::mutex> guard(lock);
    cache[key] = value;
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
