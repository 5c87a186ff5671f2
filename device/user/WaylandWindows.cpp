// This process's windows on a Wayland compositor: each window record gets a surface of the bridge
// (a full-screen window is an overlay above every application, any other an xdg toplevel), and
// what the compositor reports about the surface becomes the window's messages, posted to the
// queue of the thread that owns it: the stylus (pointer or touch), the keys, a new size, a close.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"

namespace device::user::wayland_host {

namespace {

// Bit 29 marks a window of one of the device's programs; the process id and a counter below it
// make the handle unique on the device, so that another process can name it.
constexpr unsigned long kOwnWindowBit = 0x20000000ul;
constexpr unsigned long kProcessMask = 0x3FFFFFul;  // pid_max's limit on 64-bit Linux
constexpr unsigned long kCounterMask = 0x7Ful;
constexpr int kConfigureTimeoutMs = 2000;

// What the bridge's thread and the owner share about one window.
struct OwnWindow {
    std::shared_ptr<wayland::Surface> surface;
    std::atomic<bool> pressed{false};
};

std::mutex& ownLock() {
    static std::mutex lock;
    return lock;
}

std::map<unsigned long, std::shared_ptr<OwnWindow>>& ownWindows() {
    static std::map<unsigned long, std::shared_ptr<OwnWindow>> windows;
    return windows;
}

std::shared_ptr<OwnWindow> ownWindow(unsigned long handle) {
    std::lock_guard lock(ownLock());
    auto found = ownWindows().find(handle);
    return found != ownWindows().end() ? found->second : nullptr;
}

unsigned long newHandle() {
    static std::atomic<unsigned long> counter{0};
    const unsigned long process = (static_cast<unsigned long>(::getpid()) & kProcessMask) << 7;
    for (;;) {
        const unsigned long n = ++counter & kCounterMask;
        const unsigned long handle = kOwnWindowBit | process | n;
        if (n != 0 && ownWindow(handle) == nullptr) return handle;
    }
}

// The handheld's virtual key of a Linux input event code (what wl_keyboard sends); 0 for none.
UINT virtualKey(uint32_t code) {
    static const std::map<uint32_t, UINT> keys = {
        {KEY_UP, VK_UP},         {KEY_DOWN, VK_DOWN},     {KEY_LEFT, VK_LEFT},        {KEY_RIGHT, VK_RIGHT},
        {KEY_PAGEUP, VK_PRIOR},  {KEY_PAGEDOWN, VK_NEXT}, {KEY_HOME, VK_HOME},        {KEY_END, VK_END},
        {KEY_ENTER, VK_RETURN},  {KEY_KPENTER, VK_RETURN}, {KEY_SELECT, VK_RETURN},   {KEY_OK, VK_RETURN},
        {KEY_ESC, VK_ESCAPE},    {KEY_BACK, VK_ESCAPE},   {KEY_DELETE, VK_DELETE},    {KEY_BACKSPACE, VK_BACK},
        {KEY_TAB, VK_TAB},       {KEY_SPACE, VK_SPACE},   {KEY_INSERT, VK_INSERT},    {KEY_LEFTSHIFT, VK_SHIFT},
        {KEY_RIGHTSHIFT, VK_SHIFT}, {KEY_LEFTCTRL, VK_CONTROL}, {KEY_RIGHTCTRL, VK_CONTROL},
        {KEY_LEFTALT, VK_MENU},  {KEY_RIGHTALT, VK_MENU},
    };
    if (auto found = keys.find(code); found != keys.end()) return found->second;
    if (code >= KEY_F1 && code <= KEY_F10) return VK_F1 + (code - KEY_F1);
    if (code == KEY_F11 || code == KEY_F12) return VK_F1 + 10 + (code - KEY_F11);
    if (code >= KEY_1 && code <= KEY_9) return '1' + (code - KEY_1);
    if (code == KEY_0) return '0';
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint32_t firsts[] = {KEY_Q, KEY_A, KEY_Z};
    for (int row = 0; row < 3; ++row) {
        const uint32_t length = static_cast<uint32_t>(std::char_traits<char>::length(rows[row]));
        if (code >= firsts[row] && code < firsts[row] + length) return static_cast<UINT>(rows[row][code - firsts[row]]);
    }
    return 0;
}

LPARAM pointLParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<SHORT>(x), static_cast<SHORT>(y))); }

// On the bridge's thread: the surface's news as the owner thread's messages.
void deliver(const std::weak_ptr<WindowRecord>& weak, OwnWindow& own, const wayland::SurfaceEvent& event) {
    WindowPtr record = weak.lock();
    if (record == nullptr) return;
    const HWND window = hwndOf(record->xid);
    auto post = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        record->queue->post(MSG{window, message, wParam, lParam, event.timeMs, {event.x, event.y}});
    };
    using Kind = wayland::SurfaceEvent::Kind;
    switch (event.kind) {
    case Kind::Configured:
        updateWindow(record, [&](WindowRecord& w) {
            w.lastRect = RECT{0, 0, event.width, event.height};
            w.needsPaint = true;
        });
        post(WM_SIZE, 0, static_cast<LPARAM>(MAKELONG(event.width, event.height)));  // SIZE_RESTORED
        break;
    case Kind::PointerDown:
        own.pressed = true;
        post(WM_LBUTTONDOWN, MK_LBUTTON, pointLParam(event.x, event.y));
        break;
    case Kind::PointerMove:
        // As on the handheld, the stylus moves only while it touches the screen.
        if (own.pressed) post(WM_MOUSEMOVE, MK_LBUTTON, pointLParam(event.x, event.y));
        break;
    case Kind::PointerUp:
        own.pressed = false;
        post(WM_LBUTTONUP, 0, pointLParam(event.x, event.y));
        break;
    case Kind::KeyDown:
    case Kind::KeyUp: {
        const UINT key = virtualKey(event.key);
        if (key == 0) break;
        const bool down = event.kind == Kind::KeyDown;
        const LPARAM flags = 1 | static_cast<LPARAM>((event.key & 0xFF) << 16) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
        post(down ? WM_KEYDOWN : WM_KEYUP, key, flags);
        break;
    }
    case Kind::FocusGained:
    case Kind::FocusLost: post(WM_WINDOWPOSCHANGED, 0, 0); break;
    case Kind::Closed: post(WM_CLOSE, 0, 0); break;
    }
}

// The window of this process in front, 0 when none is.
std::atomic<unsigned long> g_inFront{0};

bool coversOutput(int x, int y, int width, int height) {
    int outputWidth = 0, outputHeight = 0;
    if (!wayland::outputSize(outputWidth, outputHeight)) return true;  // nothing to compare: a full screen
    return x <= 0 && y <= 0 && x + width >= outputWidth && y + height >= outputHeight;
}

}  // namespace

bool createWindow(WindowRecord& record) {
    if (!wayland::connected()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    record.xid = newHandle();
    return true;
}

// The surface is made once the record is shared, so that its events can find the record.
void attachSurface(const WindowPtr& record, int x, int y, int width, int height) {
    auto own = std::make_shared<OwnWindow>();
    std::weak_ptr<WindowRecord> weak = record;
    OwnWindow* state = own.get();
    own->surface = wayland::Surface::create(coversOutput(x, y, width, height), width, height, record->text,
                                            device::toUtf8(record->className),
                                            [weak, state](const wayland::SurfaceEvent& event) { deliver(weak, *state, event); });
    {
        std::lock_guard lock(ownLock());
        ownWindows()[record->xid] = own;
    }
    if (own->surface) wayland::registerSurface(static_cast<uint32_t>(record->xid), own->surface);
    publishWindow(*record);
}

void destroyWindow(const WindowRecord& record) {
    withdrawWindow(record);
    wayland::unregisterSurface(static_cast<uint32_t>(record.xid));
    std::shared_ptr<OwnWindow> own;
    {
        std::lock_guard lock(ownLock());
        auto found = ownWindows().find(record.xid);
        if (found == ownWindows().end()) return;
        own = found->second;
        ownWindows().erase(found);
    }
    if (own->surface) own->surface->hide();
}

void setTitle(const WindowRecord& record, const std::wstring& title) {
    if (auto own = ownWindow(record.xid); own && own->surface) own->surface->setTitle(title);
    publishWindow(record);
}

BOOL showOwn(const WindowPtr& record, int command) {
    bool wasShown = false, wasMinimized = false;
    updateWindow(record, [&](WindowRecord& w) {
        wasShown = w.shown;
        wasMinimized = w.minimized;
    });
    const BOOL wasVisible = wasShown && !wasMinimized;
    std::shared_ptr<OwnWindow> own = ownWindow(record->xid);
    if (own == nullptr || own->surface == nullptr) return wasVisible;
    switch (command) {
    case SW_HIDE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // A compositor has no minimised overlay: the window leaves the screen either way, and its
        // record says which the program asked for.
        updateWindow(record, [&](WindowRecord& w) {
            w.shown = command != SW_HIDE;
            w.minimized = command != SW_HIDE;
        });
        own->surface->hide();
        {
            unsigned long shown = record->xid;
            g_inFront.compare_exchange_strong(shown, 0);  // only when this window was the one in front
        }
        return wasVisible;
    default:
        updateWindow(record, [](WindowRecord& w) {
            w.shown = true;
            w.minimized = false;
            w.needsPaint = true;
        });
        if (!own->surface->shown()) own->surface->show();
        // The program draws right after this; the compositor must have given the size first.
        own->surface->waitConfigured(kConfigureTimeoutMs);
        int width = 0, height = 0;
        if (own->surface->size(width, height) && coversOutput(0, 0, width, height)) g_inFront = record->xid;
        return wasVisible;
    }
}

bool onScreen(const WindowRecord& record) {
    std::shared_ptr<OwnWindow> own = ownWindow(record.xid);
    return own && own->surface && own->surface->shown();
}

HWND foregroundWindow() {
    if (const unsigned long own = g_inFront.load()) {
        if (WindowPtr record = findWindow(hwndOf(own)); record && onScreen(*record)) return hwndOf(own);
    }
    const uint32_t active = wayland::activeToplevel();
    return active != 0 ? hwndOf(active) : nullptr;
}

void ownWindowsLeaveFront() {
    const unsigned long own = g_inFront.exchange(0);
    if (own == 0) return;
    if (WindowPtr record = findWindow(hwndOf(own)))
        record->queue->post(MSG{hwndOf(own), WM_WINDOWPOSCHANGED, 0, 0, GetTickCount(), {0, 0}});
}

bool ownWindowHandle(HWND window) { return (xidOf(window) & kOwnWindowBit) != 0 && xidOf(window) < wayland::kToplevelBase; }

}  // namespace device::user::wayland_host
