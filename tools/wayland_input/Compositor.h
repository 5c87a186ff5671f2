// The input tool's connection to the compositor: a virtual pointer and a virtual keyboard, as a
// stylus and the device's keys, and the list of toplevels (other applications' windows) that the
// compositor announces. One thread; the server's loop calls dispatch() when the connection's file
// descriptor is readable.
//
// A headless compositor has no seat until an input device exists, and a virtual keyboard needs a
// seat: the pointer is created first (on no seat in particular, so the compositor makes its
// default one), then the keyboard on the seat that then appears.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;

namespace taskreel::input {

struct ToplevelInfo {
    std::string appId;
    std::string title;
    bool activated = false;
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
};

class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Connects to WAYLAND_DISPLAY and sets up the pointer, the seat and the keyboard, waiting at
    // most `timeoutMs` for the seat. False with `why` filled when something is missing.
    bool open(int timeoutMs, std::string& why);

    int fd() const;
    // Reads and handles what the compositor sent; false once the connection is lost.
    bool dispatch();
    // Sends what is queued and waits until the compositor has handled it.
    bool roundtrip();
    // Sends what is queued, without waiting.
    void flush();

    // The output in pixels (its current mode, turned by its transform).
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Absolute pointer positions in output pixels; each call is one pointer frame.
    void pointerMove(int x, int y);
    void pointerButton(bool pressed);
    // Presses and releases the key with this evdev code (KEY_*), without modifiers.
    void key(uint32_t evdevCode);
    // The evdev code of a key that types the keysym named `name` (F12, Escape, Return, a, 7,
    // space...), looked up in the keyboard's own keymap; 0 when no key does.
    uint32_t keyCode(const std::string& name) const;

    // Toplevels whose first description is complete, in the order the compositor announced them.
    std::vector<ToplevelInfo> toplevels() const;
    // Called after every change of the list or of a toplevel's description.
    void onToplevelsChanged(std::function<void()> callback) { m_changed = std::move(callback); }

    // For the listener tables of Compositor.cpp.
    struct Globals;
    struct Toplevel;

private:
    friend struct Listeners;
    bool waitForSeat(int timeoutMs);
    bool createKeyboard(std::string& why);
    uint32_t now() const;

    wl_display* m_display = nullptr;
    std::unique_ptr<Globals> m_globals;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    std::function<void()> m_changed;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace taskreel::input
