// The seat: the first button of a pointer and the first finger of a touch screen are the stylus,
// keys are Linux key codes (the keymap is not needed: the device layer maps codes itself), and the
// keyboard's focus is the window's focus. Each becomes a SurfaceEvent for the surface it is on.
// The seat itself may come and go at any time (a headless compositor makes one only when an input
// device appears), so everything here starts from the registry.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <algorithm>

#include "Bridge.h"

namespace device::wayland {
namespace bridge {
namespace {

// Turns the seat's pointer, touch and keyboard callbacks into SurfaceEvents queued for one
// surface. The registry listener calls bindSeat; the capabilities event then creates or drops the
// device proxies, whose listeners keep focus, position and press state in State::seat. Button, key
// and lift events carry no position or no surface, so they rely on what an earlier enter, down or
// motion stored. Everything here runs with State::lock held and only queues; deliverPending calls
// the sinks once the lock is released.
constexpr uint32_t kSeatVersion = 5;

State& stateOf(void* data) { return *static_cast<State*>(data); }

// Callers pass 0 for what a kind does not carry: focus events have no position or time, key events
// no position.
void send(State& s, uint64_t surfaceId, SurfaceEvent::Kind kind, int x, int y, uint32_t timeMs, uint32_t key = 0) {
    SurfaceEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.timeMs = timeMs;
    event.key = key;
    queueSurfaceEvent(s, surfaceId, event);
}

// ---- wl_pointer ----

void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    // Entering queues nothing. The position is stored because a button press may come before any
    // motion, and wl_pointer's button event has no coordinates.
    SeatState& seat = stateOf(data).seat;
    seat.pointerFocus = surfaceIdOf(stateOf(data), surface);
    // wl_fixed_t counts in 1/256 and the conversion drops the fraction: 2688 is 10.5 and becomes
    // 10.
    seat.pointerX = wl_fixed_to_int(x);
    seat.pointerY = wl_fixed_to_int(y);
}

void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    SeatState& seat = stateOf(data).seat;
    // Later events must not go to the surface that was left. With buttonDown cleared too, a
    // release that arrives afterwards matches the stored state and is dropped by pointerButton.
    seat.pointerFocus = 0;
    seat.buttonDown = false;
}

void pointerMotion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    State& s = stateOf(data);
    s.seat.pointerX = wl_fixed_to_int(x);
    s.seat.pointerY = wl_fixed_to_int(y);
    send(s, s.seat.pointerFocus, SurfaceEvent::Kind::PointerMove, s.seat.pointerX, s.seat.pointerY, time);
}

void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t pressed) {
    State& s = stateOf(data);
    if (button != BTN_LEFT) return;
    bool down = pressed == WL_POINTER_BUTTON_STATE_PRESSED;
    // Only changes pass, so downs and ups alternate: a second press while buttonDown is true, or a
    // release while it is false, queues nothing.
    if (down == s.seat.buttonDown) return;
    s.seat.buttonDown = down;
    send(s, s.seat.pointerFocus, down ? SurfaceEvent::Kind::PointerDown : SurfaceEvent::Kind::PointerUp,
         s.seat.pointerX, s.seat.pointerY, time);
}

// libwayland aborts when an event arrives whose listener entry is null, so ignored events need a
// function as well.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

// The entries are matched to the struct's fields by position, so their order must follow the
// protocol header.
const wl_pointer_listener kPointerListener = {
    pointerEnter,      pointerLeave,    pointerMotion,       pointerButton,       pointerAxis,
    pointerFrame,      pointerAxisSource, pointerAxisStop,   pointerAxisDiscrete, pointerAxisValue120,
};

// ---- wl_touch: the first finger down is the stylus until it lifts ----

void touchDown(void* data, wl_touch*, uint32_t, uint32_t time, wl_surface* surface, int32_t id, wl_fixed_t x,
               wl_fixed_t y) {
    State& s = stateOf(data);
    // Further fingers are ignored while one is down. If finger 0 is down, finger 1 is dropped
    // here; when 0 lifts, 1 does not take over, since its id does not match -1, and the next new
    // touch becomes the stylus.
    if (s.seat.touchId >= 0) return;
    s.seat.touchId = id;
    s.seat.touchFocus = surfaceIdOf(s, surface);
    s.seat.touchX = wl_fixed_to_int(x);
    s.seat.touchY = wl_fixed_to_int(y);
    send(s, s.seat.touchFocus, SurfaceEvent::Kind::PointerDown, s.seat.touchX, s.seat.touchY, time);
}

void touchUp(void* data, wl_touch*, uint32_t, uint32_t time, int32_t id) {
    State& s = stateOf(data);
    if (id != s.seat.touchId) return;
    // The protocol gives no position for a lift, so the last stored one is used. The event must be
    // queued before the focus is cleared, or it would lose its surface.
    send(s, s.seat.touchFocus, SurfaceEvent::Kind::PointerUp, s.seat.touchX, s.seat.touchY, time);
    s.seat.touchId = -1;
    s.seat.touchFocus = 0;
}

void touchMotion(void* data, wl_touch*, uint32_t time, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    State& s = stateOf(data);
    if (id != s.seat.touchId) return;
    s.seat.touchX = wl_fixed_to_int(x);
    s.seat.touchY = wl_fixed_to_int(y);
    send(s, s.seat.touchFocus, SurfaceEvent::Kind::PointerMove, s.seat.touchX, s.seat.touchY, time);
}

void touchFrame(void*, wl_touch*) {}

// The compositor took the touch sequence over: for the surface, the stylus lifted where it was.
void touchCancel(void* data, wl_touch*) {
    State& s = stateOf(data);
    if (s.seat.touchId < 0) return;
    // A cancel carries no time either, hence 0.
    send(s, s.seat.touchFocus, SurfaceEvent::Kind::PointerUp, s.seat.touchX, s.seat.touchY, 0);
    s.seat.touchId = -1;
    s.seat.touchFocus = 0;
}

void touchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void touchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

const wl_touch_listener kTouchListener = {touchDown,   touchUp,    touchMotion,     touchFrame,
                                          touchCancel, touchShape, touchOrientation};

// ---- wl_keyboard ----

void keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); }

void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    State& s = stateOf(data);
    // The array of keys already held is ignored: no KeyDown is queued for them.
    s.seat.keyboardFocus = surfaceIdOf(s, surface);
    send(s, s.seat.keyboardFocus, SurfaceEvent::Kind::FocusGained, 0, 0, 0);
}

void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    State& s = stateOf(data);
    // Uses the stored focus rather than the event's surface argument, so it must come before the
    // reset.
    send(s, s.seat.keyboardFocus, SurfaceEvent::Kind::FocusLost, 0, 0, 0);
    s.seat.keyboardFocus = 0;
}

void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t pressed) {
    State& s = stateOf(data);
    bool down = pressed == WL_KEYBOARD_KEY_STATE_PRESSED;
    // The code goes out unchanged: KEY_A stays 30, without the offset of 8 that XKB keycodes add.
    send(s, s.seat.keyboardFocus, down ? SurfaceEvent::Kind::KeyDown : SurfaceEvent::Kind::KeyUp, 0, 0, time, key);
}

void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                keyboardKey,    keyboardModifiers, keyboardRepeatInfo};

// ---- wl_seat ----

void releaseDevices(SeatState& seat) {
    if (seat.pointer) wl_pointer_destroy(seat.pointer);
    if (seat.keyboard) wl_keyboard_destroy(seat.keyboard);
    if (seat.touch) wl_touch_destroy(seat.touch);
    seat.pointer = nullptr;
    seat.keyboard = nullptr;
    seat.touch = nullptr;
    // Ids and press state go with the proxies. A touchId left at 0 or more would make touchDown
    // refuse every finger of the next touch device.
    seat.pointerFocus = seat.touchFocus = seat.keyboardFocus = 0;
    seat.buttonDown = false;
    seat.touchId = -1;
}

// Each event gives the full set of capabilities, so it is compared with the proxies that exist.
// After 3 (pointer and keyboard), a 2 destroys the pointer and leaves the keyboard as it is; a
// repeated 3 changes nothing.
void seatCapabilities(void* data, wl_seat* proxy, uint32_t capabilities) {
    State& s = stateOf(data);
    SeatState& seat = s.seat;
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (pointer && !seat.pointer) {
        seat.pointer = wl_seat_get_pointer(proxy);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &s);
    } else if (!pointer && seat.pointer) {
        wl_pointer_destroy(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerFocus = 0;
        seat.buttonDown = false;
    }
    if (keyboard && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(proxy);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &s);
    } else if (!keyboard && seat.keyboard) {
        wl_keyboard_destroy(seat.keyboard);
        seat.keyboard = nullptr;
        seat.keyboardFocus = 0;
    }
    if (touch && !seat.touch) {
        seat.touch = wl_seat_get_touch(proxy);
        wl_touch_add_listener(seat.touch, &kTouchListener, &s);
    } else if (!touch && seat.touch) {
        wl_touch_destroy(seat.touch);
        seat.touch = nullptr;
        seat.touchFocus = 0;
        // Frees the stylus role, as the finger's lift can no longer arrive through the destroyed
        // proxy.
        seat.touchId = -1;
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

}  // namespace

void bindSeat(State& s, uint32_t name, uint32_t version) {
    // Binding above the offered version is a protocol error, and above kSeatVersion brings events
    // not planned for: an offer of 7 binds 5, an offer of 3 binds 3.
    s.seat.proxy = static_cast<wl_seat*>(wl_registry_bind(s.registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    s.seat.name = name;
    wl_seat_add_listener(s.seat.proxy, &kSeatListener, &s);
}

void seatRemoved(State& s, uint32_t name) {
    if (!s.seat.proxy || s.seat.name != name) return;
    releaseDevices(s.seat);
    wl_seat_destroy(s.seat.proxy);
    // The null proxy is what lets registryGlobal bind a seat announced later; while one is bound,
    // it passes over others.
    s.seat = SeatState{};
}

}  // namespace bridge
}  // namespace device::wayland
