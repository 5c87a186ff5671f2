// The per-thread X connections, the process-wide atom cache, the error trap and the defensive
// property readers of device/include/device/x11.h.
#include <X11/Xatom.h>

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

namespace device::x11 {
namespace {

// The last error raised on this thread, with the request serial it belongs to.
thread_local int t_errorCode = 0;
thread_local unsigned long t_errorSerial = 0;

int recordError(Display*, XErrorEvent* event) {
    t_errorCode = event->error_code;
    t_errorSerial = event->serial;
    return 0;
}

// True when the server has closed the connection. Xlib treats any traffic on a dead connection as
// fatal and exits, so a thread that outlives its device (a test that stopped its session) must
// not even say goodbye.
bool serverGone(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    if (entry.revents & (POLLHUP | POLLERR)) return true;
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A thread's connection to the display named by DISPLAY. A thread that outlives its device (a
// test process that starts a second device) gets a new connection when DISPLAY names another
// display or the server went away; the old one is closed, or abandoned when its server is gone.
class ThreadConnection {
public:
    ~ThreadConnection() { drop(); }
    Connection* get() {
        const char* wanted = std::getenv("DISPLAY");
        std::string name = wanted ? wanted : "";
        // The same name may be a new server: a device stopped and the next one took its number.
        if (m_connection.display && name == m_name && !serverGone(m_connection.fd)) return &m_connection;
        if (!m_connection.display && m_failed && name == m_name) return nullptr;
        drop();
        m_name = name;
        static std::once_flag handlers;
        std::call_once(handlers, [] {
            XInitThreads();
            XSetErrorHandler(recordError);
        });
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            m_failed = true;
            return nullptr;
        }
        m_failed = false;
        m_connection = Connection{};
        m_connection.display = display;
        m_connection.screen = DefaultScreen(display);
        m_connection.root = RootWindow(display, m_connection.screen);
        m_connection.fd = ConnectionNumber(display);
        return &m_connection;
    }

private:
    void drop() {
        if (!m_connection.display) return;
        if (serverGone(m_connection.fd)) {
            // Keep the dead Display reachable (a leak checker's root) for the rest of the
            // process: freeing it would mean talking to the server. Never destroyed, so it
            // outlives the threads that end after the process began to exit.
            static std::mutex lock;
            static auto* abandoned = new std::vector<Display*>;
            std::lock_guard<std::mutex> guard(lock);
            abandoned->push_back(m_connection.display);
        } else {
            XCloseDisplay(m_connection.display);
        }
        m_connection = Connection{};
    }

    Connection m_connection;
    std::string m_name;
    bool m_failed = false;
};

thread_local ThreadConnection t_connection;
thread_local ThreadConnection t_watchConnection;

}  // namespace

Connection* connection() {
    Connection* result = t_connection.get();
    if (!result) SetLastError(ERROR_NOT_SUPPORTED);
    return result;
}

Connection* watchConnection() {
    Connection* result = t_watchConnection.get();
    if (!result) SetLastError(ERROR_NOT_SUPPORTED);
    return result;
}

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

ErrorTrap::ErrorTrap(Display* display) : m_display(display), m_serial(NextRequest(display)) {}

bool ErrorTrap::failed() {
    XSync(m_display, False);
    return t_errorCode != 0 && t_errorSerial >= m_serial;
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

std::optional<std::vector<unsigned long>> readCardinals(Display* display, Window window, Atom property, Atom type) {
    RawProperty raw;
    if (!readRaw(display, window, property, type, raw) || raw.format != 32) return std::nullopt;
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
    if (!readRaw(display, window, property, AnyPropertyType, raw) || raw.format != 8) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(raw.data), raw.count);
    // A title may carry trailing NULs; some clients even put several strings in one property.
    auto end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    Atom utf8 = atom(display, "UTF8_STRING");
    if (raw.type == utf8) return toUtf8(fromUtf8(bytes));  // repairs invalid sequences
    if (raw.type == XA_STRING) {
        std::wstring wide;
        for (unsigned char c : bytes) wide.push_back(static_cast<wchar_t>(c));
        return toUtf8(wide);
    }
    if (raw.type == atom(display, "COMPOUND_TEXT")) {
        XTextProperty text{raw.data, raw.type, raw.format, raw.count};
        char** list = nullptr;
        int count = 0;
        std::string result;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list && count > 0) {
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
