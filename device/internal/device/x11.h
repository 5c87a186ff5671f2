// The device layer's one bridge to the X display, used by the user, shell, gdi and gles areas.
// Private to the device layer: it brings Xlib's names with it, and the programs' targets do not
// have this folder on their include path.
//
// Each thread has its own connection, opened on first use to the display named by DISPLAY and
// closed when the thread ends (or when DISPLAY names another display) and nothing else holds it.
// Windows live as long as the connection of the thread that made them, as windows on the handheld
// die with their thread. One connection per thread means no thread ever waits for another's X
// traffic, and a thread's events arrive only on its own connection, which is what its message
// queue waits on. A window or screen DC holds the connection it was opened on (holdConnection).
//
// X errors never end the process: one handler, installed with the first connection, records each
// error on the connection that caused it, and the calls that care ask with ErrorTrap.
//
// A display that goes away ends the program: every wait on a connection (wait()) and connection()
// notice a connection the server closed, and when DISPLAY still names that display and no server
// answers there, the program ends at once with one line on standard error saying which display
// was lost (see displayLost). Xlib's own discovery of a dead connection, on any thread, and the
// gles binding's look after each frame end it the same way.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include "device/types.h"

#include <poll.h>

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device::x11 {

struct Connection {
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Display* display = nullptr;
    Window root = 0;
    int screen = 0;
    int fd = -1;
    std::string name;          // the display name it was opened with (":5")
    bool rootWatched = false;  // the user area listens to the root on this connection
};

// The calling thread's connection, or null when no display can be opened (the last error is then
// ERROR_NOT_SUPPORTED). Its socket is looked at every 20 ms at most: a connection whose server
// went away while DISPLAY still names it, with no server there any more, ends the program
// (displayLost); one to a display DISPLAY no longer names, or that a new server took over, is
// replaced quietly.
Connection* connection();
// The same connection, kept open for as long as the caller holds it, even past the thread's end.
std::shared_ptr<Connection> holdConnection();

// A second connection of the calling thread, for waiting on the window manager and the ping
// without touching the events the thread's message queue will read from the first.
Connection* watchConnection();

// Waits until the connection has data to read, one of `others` (at most 7) is ready, or
// `timeoutMs` passes (-1: no limit); returns poll's answer, with `others` filled in. A connection
// the server closed is noticed here: the program ends when DISPLAY still names its display and no
// server answers there; otherwise the wait returns -1 and the next connection() call replaces it.
int wait(Connection& connection, pollfd* others, int otherCount, int timeoutMs);

// ---- A lost display (shared with the gles binding library, which links this file's part) ----
// True when the server has closed the connection on `fd`. Reads nothing.
bool serverGone(int fd);
// Ends the program: one line on standard error ("Taskreel: the display connection to :5 was
// lost") and exit status 1, as Xlib's own ending had. Other threads that lose the same race stop
// where they are; the first one ends the process.
[[noreturn]] void displayLost(const char* displayName);
// Installs the handler that turns Xlib's discovery of a dead connection into displayLost.
void watchForLostDisplays();

// ---- Memory shared with the server (shared with the gles binding library, like the part above) ----
// A System V shared-memory segment that the server of a connection has attached (MIT-SHM), for
// images both sides read and write without passing them through the connection. The segment is
// marked for removal from the start, so it goes when both sides let go, even if the process ends
// without doing so.
// Sends a checked request and waits for the server's verdict: true when it succeeded. Its error
// comes back here instead of to the process's Xlib error handler.
bool requestSucceeded(xcb_connection_t* connection, xcb_void_cookie_t cookie);

class SharedSegment {
public:
    // Null when the server offers no MIT-SHM, no segment of that size can be made, or the server
    // cannot attach it (a display on another machine). Asks the server once per connection
    // whether it offers MIT-SHM, then one round trip for the attach.
    static std::unique_ptr<SharedSegment> attach(Display* display, size_t bytes);
    // The server lets go first (one round trip), then this side; with the server gone, this side
    // only.
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    uint32_t id() const { return m_id; }  // the server's name for it (ShmSeg)
    int shmId() const { return m_shmId; }
    uint8_t* data() const { return m_data; }

private:
    SharedSegment(Display* display, int shmId, uint8_t* data) : m_display(display), m_shmId(shmId), m_data(data) {}
    Display* m_display;
    int m_shmId;
    uint8_t* m_data;
    uint32_t m_id = 0;
};

// Interned atoms, cached for the process (atoms are the server's, not a connection's).
Atom atom(Display* display, const char* name);

// Records X errors raised by requests on `display` from the trap's creation on. failed() waits for
// the server to answer everything sent so far, so errors of requests without replies count too.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    bool failed();

private:
    Display* m_display;
    unsigned long m_serial;
};
// Registers a connection with the error handler (installing it with the lost-display handler on
// first use), and forgets it again. Errors of unregistered connections are recorded per thread.
void trackErrors(Display* display);
void forgetErrors(Display* display);

// Property readers that refuse garbage: a missing property, the wrong type, the wrong format or
// a window that vanished all give nothing.
// At most `maxItems` items are read (a window's icons may need more than the default).
std::optional<std::vector<unsigned long>> readCardinals(Display* display, Window window, Atom property, Atom type,
                                                        long maxItems = 1 << 16);
std::optional<Window> readWindow(Display* display, Window window, Atom property);
// Text properties of type UTF8_STRING, STRING (Latin-1) or COMPOUND_TEXT, as UTF-8.
std::optional<std::string> readText(Display* display, Window window, Atom property);
// The same decoding for a text property read by other means (windowsAtOnce).
std::optional<std::string> decodeText(Display* display, Atom type, int format, const unsigned char* data,
                                      unsigned long count);
std::vector<Atom> readAtoms(Display* display, Window window, Atom property);

// Sends a 32-bit client message. `target` receives it; with `toRoot` it goes to the root window
// with the masks a window manager listens to, as EWMH requests must.
void sendClientMessage(Display* display, Window window, Atom type, const long (&data)[5], bool toRoot);

// ---- Facts about any top-level window (ours or another client's) ----
enum class WmState { Absent, Withdrawn, Normal, Iconic };
WmState wmState(Display* display, Window window);
// The state the first item of a WM_STATE property names (shared with the batched reader).
WmState wmStateOf(unsigned long value);
// Whether a _NET_WM_PID item can be a process id at all: clients may write anything there.
bool plausiblePid(unsigned long pid);
bool isViewable(Display* display, Window window);
// Mapped by its client (viewable or not): false once unmapped or withdrawn, or gone.
bool isMapped(Display* display, Window window);
bool exists(Display* display, Window window);
bool isOverrideRedirect(Display* display, Window window);
// _NET_WM_NAME, else WM_NAME; empty when the window has no title.
std::wstring windowTitle(Display* display, Window window);
// The class as the handheld's programs know it (see GetClassNameW in device/user.h).
std::wstring windowClass(Display* display, Window window);
// _NET_WM_PID, else the X-Resource extension; 0 when neither knows.
DWORD windowProcess(Display* display, Window window);
// The outer frame in root coordinates.
bool frameRect(Display* display, Window window, RECT& rect);
bool supportsProtocol(Display* display, Window window, const char* protocol);

// What the facts above say about one window, for many windows at once: every request for every
// window is sent before the first answer is read, so the whole list costs one round trip rather
// than a dozen per window. A window that is gone has `exists` false and nothing else.
struct ListedWindow {
    bool exists = false;
    bool viewable = false;
    bool overrideRedirect = false;
    WmState state = WmState::Absent;
    bool hasRect = false;
    RECT rect{};  // as frameRect gives it
    std::wstring title;
    bool pingable = false;  // WM_PROTOCOLS names _NET_WM_PING
    DWORD pid = 0;          // _NET_WM_PID; 0 when the window has none (windowProcess asks further)
};
std::vector<ListedWindow> windowsAtOnce(Display* display, const std::vector<Window>& windows);

// windowClass and windowTitle of many windows at once, one round trip for the whole list.
struct WindowNames {
    std::wstring className;
    std::wstring title;
};
std::vector<WindowNames> namesAtOnce(Display* display, const std::vector<Window>& windows);

// Pings for many windows at once on the thread's watch connection: each window's ping goes out
// when first asked for, and the first request also sends the pings of every window named at the
// round's start, so that their answers come back together. answered() waits for one window's
// answer until `timeoutMs` after that window's ping went out (so a round of hung windows costs
// one timeout, not one each), keeping the other answers that arrive meanwhile. One round at a time
// per thread; pingAnswered must not be used on the thread while a round lasts.
class PingRound {
public:
    explicit PingRound(std::vector<Window> windows);
    ~PingRound();
    PingRound(const PingRound&) = delete;
    PingRound& operator=(const PingRound&) = delete;
    bool answered(Window window, int timeoutMs);

private:
    struct SentPing {
        Window window;
        long stamp;
        std::chrono::steady_clock::time_point sentAt;
    };
    void start();
    void send(Window window);
    const SentPing* sentPing(Window window) const;
    void take(Display* display);
    std::vector<Window> m_pending;
    std::vector<SentPing> m_sent;
    std::vector<Window> m_answered;
    bool m_started = false;
    Connection* m_watch = nullptr;
};
bool screenSize(Display* display, int& width, int& height);

// ---- Requests to a client or to the window manager ----
// WM_DELETE_WINDOW when the client takes it, else _NET_CLOSE_WINDOW.
void requestClose(Display* display, Window window);
void iconify(Display* display, Window window);
void activate(Display* display, Window window);
// Adds or removes a _NET_WM_STATE_* state: by request when the window is mapped, by writing the
// property while it is withdrawn.
void changeState(Display* display, Window window, bool add, const char* state);

// ---- The window manager's view ----
// _MB_CURRENT_APP_WINDOW, else the top of the stacking list, else _NET_ACTIVE_WINDOW; 0 for none.
Window foregroundWindow(Display* display);
// Top-level client windows, topmost first (see EnumWindows in device/user.h).
std::vector<Window> topLevelWindows(Display* display);
// The direct children of `parent`, bottom to top as XQueryTree lists them; none when it is gone.
std::vector<Window> childWindows(Display* display, Window parent);

// Waits on the watch connection until `condition` holds or the time is up, re-checking whenever
// the root's properties or `watched`'s structure or properties change. Never spins.
bool waitFor(const std::function<bool(Display*)>& condition, Window watched, int timeoutMs);
// Sends _NET_WM_PING and waits for the answer. Only for windows that take the protocol.
bool pingAnswered(Window window, int timeoutMs);

}  // namespace device::x11
