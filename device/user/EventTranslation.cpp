// The one place where X events become window messages. Each event type has its handler in the
// table at the bottom, so translateEvent is a lookup; window procedures only ever see messages.
#include "EventTranslation.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <deque>
#include <map>
#include <utility>

#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

namespace device::user {
namespace {

// What a batch of events changed, delivered once per window by finishTranslation.
thread_local std::map<unsigned long, UINT> t_positionChanges;
thread_local bool t_foregroundChanged = false;
thread_local bool t_screenChanged = false;

// Characters of recent key presses, keyed by the WM_KEYDOWN's time and scan code.
struct KeyText {
    DWORD time;
    LPARAM lParam;
    std::wstring text;
};
thread_local std::deque<KeyText> t_keyTexts;

LPARAM pointLParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<SHORT>(x), static_cast<SHORT>(y))); }

void post(MessageQueue& queue, Window window, UINT message, WPARAM wParam, LPARAM lParam, int x = 0, int y = 0) {
    queue.post(MSG{hwndOf(window), message, wParam, lParam, GetTickCount(), {x, y}});
}

void notePositionChange(Window window, UINT flags) {
    auto [entry, inserted] = t_positionChanges.emplace(window, flags);
    if (!inserted) entry->second &= flags;  // a flag that says "unchanged" only survives if always true
    entry->second |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW);
}

using Handler = void (*)(MessageQueue&, XEvent&, const WindowPtr&);

void onExpose(MessageQueue&, XEvent& event, const WindowPtr& window) {
    if (window) updateWindow(window, [](WindowRecord& w) { w.needsPaint = true; });
    (void)event;
}

void onButtonPress(MessageQueue& queue, XEvent& event, const WindowPtr& window) {
    if (!window || event.xbutton.button != Button1) return;
    post(queue, event.xbutton.window, WM_LBUTTONDOWN, MK_LBUTTON, pointLParam(event.xbutton.x, event.xbutton.y),
         event.xbutton.x_root, event.xbutton.y_root);
}

void onButtonRelease(MessageQueue& queue, XEvent& event, const WindowPtr& window) {
    if (!window || event.xbutton.button != Button1) return;
    post(queue, event.xbutton.window, WM_LBUTTONUP, 0, pointLParam(event.xbutton.x, event.xbutton.y),
         event.xbutton.x_root, event.xbutton.y_root);
}

void onMotion(MessageQueue& queue, XEvent& event, const WindowPtr& window) {
    // A stylus only moves while it touches the screen.
    if (!window || !(event.xmotion.state & Button1Mask)) return;
    post(queue, event.xmotion.window, WM_MOUSEMOVE, MK_LBUTTON, pointLParam(event.xmotion.x, event.xmotion.y),
         event.xmotion.x_root, event.xmotion.y_root);
}

std::wstring keyCharacters(XKeyEvent& key, KeySym& symbol) {
    char buffer[32];
    int length = XLookupString(&key, buffer, sizeof buffer, &symbol, nullptr);
    // Unicode key symbols (as the on-screen keyboard sends for characters beyond Latin-1).
    if (symbol >= 0x01000100 && symbol <= 0x0110FFFF) return std::wstring(1, static_cast<wchar_t>(symbol - 0x01000000));
    std::wstring text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(buffer[i])));
    return text;
}

void onKey(MessageQueue& queue, XEvent& event, const WindowPtr& window) {
    if (!window) return;
    KeySym symbol = NoSymbol;
    std::wstring text = keyCharacters(event.xkey, symbol);
    UINT key = virtualKeyOf(symbol);
    LPARAM lParam = static_cast<LPARAM>(1u | ((event.xkey.keycode & 0xFFu) << 16));
    bool down = event.type == KeyPress;
    if (!down) lParam |= static_cast<LPARAM>(0xC0000000u);
    DWORD time = GetTickCount();
    queue.post(MSG{hwndOf(event.xkey.window), down ? WM_KEYDOWN : WM_KEYUP, key, lParam, time, {0, 0}});
    if (down && !text.empty()) {
        t_keyTexts.push_back(KeyText{time, lParam, text});
        if (t_keyTexts.size() > 64) t_keyTexts.pop_front();
    }
}

void onClientMessage(MessageQueue& queue, XEvent& event, const WindowPtr& window) {
    if (!window || event.xclient.format != 32) return;
    Display* display = event.xclient.display;
    Atom type = event.xclient.message_type;
    const long* data = event.xclient.data.l;
    if (type == x11::atom(display, "WM_PROTOCOLS")) {
        Atom protocol = static_cast<Atom>(data[0]);
        if (protocol == x11::atom(display, "WM_DELETE_WINDOW")) {
            post(queue, event.xclient.window, WM_CLOSE, 0, 0);
        } else if (protocol == x11::atom(display, "_NET_WM_PING")) {
            // Answering here means answering while the thread pumps messages: a thread that
            // stopped pumping stops answering, as a hung application does.
            XEvent reply = event;
            reply.xclient.window = DefaultRootWindow(display);
            XSendEvent(display, reply.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            XFlush(display);
        }
        return;
    }
    if (type == x11::atom(display, kPostedMessageAtom)) {
        // Only 32 bits travel; lParam keeps its sign, wParam is unsigned.
        post(queue, event.xclient.window, static_cast<UINT>(data[0]),
             static_cast<WPARAM>(static_cast<uint32_t>(data[1])), static_cast<LPARAM>(static_cast<int32_t>(data[2])));
    }
}

void onMap(MessageQueue&, XEvent& event, const WindowPtr& window) {
    if (!window) return;
    // A map the program has undone since (a window created shown and hidden before its events
    // were read) tells nothing any more: the window would count as shown while withdrawn, and
    // showing it again would only ask the window manager to activate what it no longer manages.
    if (!x11::isMapped(event.xmap.display, event.xmap.window)) return;
    updateWindow(window, [](WindowRecord& w) {
        w.shown = true;
        w.minimized = false;
    });
    notePositionChange(event.xmap.window, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void onUnmap(MessageQueue&, XEvent& event, const WindowPtr& window) {
    if (!window) return;
    notePositionChange(event.xunmap.window, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
}

void onConfigure(MessageQueue&, XEvent& event, const WindowPtr& window) {
    Display* display = event.xconfigure.display;
    if (event.xconfigure.window == DefaultRootWindow(display)) {
        t_screenChanged = true;
        return;
    }
    if (window) notePositionChange(event.xconfigure.window, SWP_NOZORDER);
}

void onProperty(MessageQueue&, XEvent& event, const WindowPtr& window) {
    Display* display = event.xproperty.display;
    Atom name = event.xproperty.atom;
    if (event.xproperty.window == DefaultRootWindow(display)) {
        if (name == x11::atom(display, "_MB_CURRENT_APP_WINDOW") || name == x11::atom(display, "_NET_ACTIVE_WINDOW") ||
            name == x11::atom(display, "_NET_CLIENT_LIST_STACKING")) {
            t_foregroundChanged = true;
        }
        return;
    }
    if (window && name == x11::atom(display, "WM_STATE")) {
        bool iconic = x11::wmState(display, event.xproperty.window) == x11::WmState::Iconic;
        updateWindow(window, [iconic](WindowRecord& w) { w.minimized = iconic; });
        notePositionChange(event.xproperty.window,
                           SWP_NOMOVE | SWP_NOSIZE | (iconic ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    }
}

void onDestroy(MessageQueue&, XEvent& event, const WindowPtr& window) {
    // Destroyed from outside (the connection of a dying thread, or a rude client): forget it.
    if (window && !window->destroying) removeWindow(event.xdestroywindow.window);
}

struct HandlerTable {
    Handler handlers[LASTEvent] = {};
    HandlerTable() {
        handlers[Expose] = onExpose;
        handlers[ButtonPress] = onButtonPress;
        handlers[ButtonRelease] = onButtonRelease;
        handlers[MotionNotify] = onMotion;
        handlers[KeyPress] = onKey;
        handlers[KeyRelease] = onKey;
        handlers[ClientMessage] = onClientMessage;
        handlers[MapNotify] = onMap;
        handlers[UnmapNotify] = onUnmap;
        handlers[ConfigureNotify] = onConfigure;
        handlers[PropertyNotify] = onProperty;
        handlers[DestroyNotify] = onDestroy;
    }
};

const HandlerTable& handlerTable() {
    static const HandlerTable table;
    return table;
}

}  // namespace

void translateEvent(MessageQueue& queue, XEvent& event) {
    if (event.type < 0 || event.type >= LASTEvent) return;
    Handler handler = handlerTable().handlers[event.type];
    if (!handler) return;
    WindowPtr window = findWindow(hwndOf(event.xany.window));
    if (window && window->queue.get() != &queue) window = nullptr;
    handler(queue, event, window);
}

void finishTranslation(MessageQueue& queue) {
    auto changes = std::exchange(t_positionChanges, {});
    bool foreground = std::exchange(t_foregroundChanged, false);
    bool screen = std::exchange(t_screenChanged, false);
    for (const WindowPtr& window : windowsOf(&queue)) {
        if (screen) callWindowProc(window, WM_SETTINGCHANGE, 0, 0);
        auto change = changes.find(window->xid);
        if (change == changes.end() && !foreground) continue;
        UINT flags = change != changes.end() ? change->second : (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        WINDOWPOS position = windowPosOf(window, flags);
        callWindowProc(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
}

std::wstring charactersOfKey(const MSG& keyDown) {
    for (auto it = t_keyTexts.rbegin(); it != t_keyTexts.rend(); ++it) {
        if (it->time == keyDown.time && it->lParam == keyDown.lParam) return it->text;
    }
    return {};
}

UINT virtualKeyOf(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<UINT>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<UINT>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<UINT>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12) return static_cast<UINT>(VK_F1 + (symbol - XK_F1));
    static const std::pair<KeySym, UINT> keys[] = {
        {XK_BackSpace, VK_BACK},    {XK_Tab, VK_TAB},       {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},   {XK_Prior, VK_PRIOR},   {XK_Next, VK_NEXT},
        {XK_End, VK_END},           {XK_Home, VK_HOME},     {XK_Left, VK_LEFT},     {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},     {XK_Insert, VK_INSERT}, {XK_Delete, VK_DELETE},
        {XK_KP_Delete, VK_DELETE},  {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},    {XK_Alt_R, VK_MENU},
        // Shift-Tab, which the keyboard map gives its own symbol.
        {XK_ISO_Left_Tab, VK_TAB},
        // A D-pad: its arrows and its action key (the keypad's centre, or a Select key) are the
        // handheld's arrow keys and Return.
        {XK_KP_Up, VK_UP},          {XK_KP_Down, VK_DOWN},  {XK_KP_Left, VK_LEFT},  {XK_KP_Right, VK_RIGHT},
        {XK_KP_Prior, VK_PRIOR},    {XK_KP_Next, VK_NEXT},  {XK_KP_Begin, VK_RETURN}, {XK_Select, VK_RETURN},
    };
    for (auto [keySymbol, key] : keys) {
        if (keySymbol == symbol) return key;
    }
    return 0;
}

}  // namespace device::user
