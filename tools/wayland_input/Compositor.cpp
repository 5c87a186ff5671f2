// The Wayland side of the input tool: the registry bound in one place, one listener table per
// kind of object, and blocking round trips only where an answer is needed (start-up, and after
// each command so that its answer means the compositor has handled the events).
#include "Compositor.h"

#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace taskreel::input {

// What the registry announced and what was made from it. A pointer stays null until its object is
// there, which is what open() and waitForSeat() test.
struct Compositor::Globals {
    wl_registry* registry = nullptr;
    wl_output* output = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    // The current mode before the transform is applied; outputDone derives the size that callers
    // see from it.
    int modeWidth = 0;
    int modeHeight = 0;
    int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

// Its address is the listener's `data`, so each one is held by a unique_ptr and stays in place
// while the vector of pointers grows or shrinks.
struct Compositor::Toplevel {
    Compositor* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    ToplevelInfo pending;  // what the events since the last "done" said
    ToplevelInfo shown;    // the description as of the last "done"
    bool described = false;
};

// The listener tables. Each function receives the object it listens to as `data`.
struct Listeners {
    // Runs once for each global the compositor announces, during open()'s first round trip or
    // later, as the seat may come. The first output and the first seat are kept, and further ones
    // stay unbound.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<Compositor*>(data);
        Compositor::Globals& g = *self->m_globals;
        auto bind = [&](const wl_interface* wanted, uint32_t highest) {
            // Asking for a higher version than the compositor offers is a protocol error, and a
            // higher one than the tables know could bring events they have no function for, so the
            // lower of the two is bound: an output offered at version 4 is bound at 2.
            return wl_registry_bind(registry, name, wanted, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_output_interface.name) == 0 && g.output == nullptr) {
            g.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(g.output, &output, self);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
            g.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
            g.pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            g.keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            g.toplevelManager = static_cast<zwlr_foreign_toplevel_manager_v1*>(bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
            // The listener is attached before control returns to libwayland, so the toplevels
            // announced next find it in place.
            zwlr_foreign_toplevel_manager_v1_add_listener(g.toplevelManager, &toplevelManager, self);
        }
    }
    // Events that need no action still get an empty function, because libwayland aborts the
    // program when an event arrives whose entry is null.
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registry{global, globalRemove};

    static void outputGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                               const char*, int32_t transform) {
        static_cast<Compositor*>(data)->m_globals->transform = transform;
    }
    static void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // An output may list several modes; only the one flagged as current counts.
        if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
        Compositor::Globals& g = *static_cast<Compositor*>(data)->m_globals;
        g.modeWidth = width;
        g.modeHeight = height;
    }
    // The size is taken once the output has said everything, so a rotated output never shows a
    // mode with the old transform.
    static void outputDone(void* data, wl_output*) {
        auto* self = static_cast<Compositor*>(data);
        const Compositor::Globals& g = *self->m_globals;
        // The odd transform values are the quarter turns, where width and height change places: a
        // mode of 800x480 with transform 1 gives an output of 480x800.
        bool turned = (g.transform & 1) != 0;  // 90 and 270 degrees, flipped or not
        self->m_width = turned ? g.modeHeight : g.modeWidth;
        self->m_height = turned ? g.modeWidth : g.modeHeight;
    }
    static void outputScale(void*, wl_output*, int32_t) {}
    // The two null entries belong to the name and description events of version 4, which an output
    // bound at version 2 or lower is not sent.
    static constexpr wl_output_listener output{outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

    static void toplevelAdded(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<Compositor*>(data);
        auto toplevel = std::make_unique<Compositor::Toplevel>();
        toplevel->owner = self;
        toplevel->handle = handle;
        // Attached inside the event that announces the handle, so its first title, app id and
        // states, which follow, are not lost. The raw pointer has to be taken before the move
        // below empties `toplevel`.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &toplevelHandle, toplevel.get());
        self->m_toplevels.push_back(std::move(toplevel));
    }
    static void toplevelsFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}
    static constexpr zwlr_foreign_toplevel_manager_v1_listener toplevelManager{toplevelAdded, toplevelsFinished};

    static Compositor::Toplevel& of(void* data) { return *static_cast<Compositor::Toplevel*>(data); }
    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) { of(data).pending.title = text; }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) { of(data).pending.appId = text; }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        ToplevelInfo& info = of(data).pending;
        // The event carries the whole set of states, not a change, so the flags start from false:
        // after an event with maximized, one with activated alone clears maximized.
        info.activated = info.maximized = info.minimized = info.fullscreen = false;
        const auto* first = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            switch (first[i]) {
                case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED: info.activated = true; break;
                case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED: info.maximized = true; break;
                case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED: info.minimized = true; break;
                case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN: info.fullscreen = true; break;
                default: break;
            }
        }
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Compositor::Toplevel& toplevel = of(data);
        // `pending` is copied and not emptied: an update may carry only what changed, so a new
        // title alone must keep the earlier app id and states. The callback comes after the copy,
        // so toplevels() called from it already gives the new description.
        toplevel.shown = toplevel.pending;
        toplevel.described = true;
        if (toplevel.owner->m_changed) toplevel.owner->m_changed();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        // The owner is read first, because erase_if frees the Toplevel that `data` points to.
        // After the destroy call, `handle` serves only as a value to compare.
        Compositor* self = of(data).owner;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        std::erase_if(self->m_toplevels, [handle](const auto& toplevel) { return toplevel->handle == handle; });
        if (self->m_changed) self->m_changed();
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
    // The entries stand in the protocol's event order. title and appId have the same signature, so
    // swapping them would still compile and would exchange the two texts.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener toplevelHandle{title,  appId,  outputEnter, outputLeave,
                                                                             state,  done,   closed,      parent};
};

Compositor::Compositor() : m_globals(std::make_unique<Globals>()) {}

// Also runs after an open() that stopped halfway or was never called, hence the tests for null.
Compositor::~Compositor() {
    Globals& g = *m_globals;
    if (g.keymap) xkb_keymap_unref(g.keymap);
    if (g.xkb) xkb_context_unref(g.xkb);
    if (m_display) wl_display_disconnect(m_display);
}

// Each step uses what the one before it left: connection, globals, pointer, seat, keyboard. `why`
// must be empty on entry, since the check after the globals takes any text in it for a failure.
bool Compositor::open(int timeoutMs, std::string& why) {
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        why = "no compositor answers on WAYLAND_DISPLAY";
        return false;
    }
    Globals& g = *m_globals;
    g.registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(g.registry, &Listeners::registry, this);
    // The first round trip lists the globals, the second the output's mode and the toplevels.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        why = "the compositor closed the connection";
        return false;
    }
    if (!g.pointerManager) why = "the compositor offers no zwlr_virtual_pointer_manager_v1";
    else if (!g.keyboardManager) why = "the compositor offers no zwp_virtual_keyboard_manager_v1";
    else if (!g.toplevelManager) why = "the compositor offers no zwlr_foreign_toplevel_manager_v1";
    else if (m_width <= 0 || m_height <= 0) why = "the compositor has no output";
    if (!why.empty()) return false;
    g.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointerManager, g.seat);
    if (!waitForSeat(timeoutMs)) {
        why = "no seat appeared after the pointer was made";
        return false;
    }
    // The closing round trip makes sure that the compositor has taken in the keymap before the
    // first key is sent.
    return createKeyboard(why) && roundtrip();
}

bool Compositor::waitForSeat(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Sends the pointer request that open() queued and handles a seat announced straight away, so
    // even a time-out of 0 can succeed.
    if (wl_display_roundtrip(m_display) < 0) return false;
    while (!m_globals->seat) {
        // Other events can end a poll early, so the time left is worked out anew in each round:
        // with 2000 ms allowed and an event after 300, the next poll gets at most 1700. An
        // interrupted or expired poll comes back here too, and the deadline decides.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) > 0 && !dispatch()) return false;
    }
    return true;
}

// The keymap goes to the compositor as a sealed-size memory file holding the keymap's text with
// its terminating NUL, which is what the compositor maps and compiles.
bool Compositor::createKeyboard(std::string& why) {
    Globals& g = *m_globals;
    g.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Null names select the library's default layout, which the XKB_DEFAULT_* environment
    // variables can change. A context that could not be made leaves the keymap null, so the one
    // test below covers both failures.
    if (g.xkb) g.keymap = xkb_keymap_new_from_names(g.xkb, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!g.keymap) {
        why = "libxkbcommon could not compile the default keymap";
        return false;
    }
    char* text = xkb_keymap_get_as_string(g.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    size_t size = std::strlen(text) + 1;
    int fd = ::memfd_create("taskreel-keymap", MFD_CLOEXEC);
    // A partial write counts as a failure, since the size announced below would then exceed what
    // the file holds.
    bool written = fd >= 0 && ::write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (!written) {
        if (fd >= 0) ::close(fd);
        why = "the keymap could not be written to a memory file";
        return false;
    }
    // The seat is set by now, because open() calls this only after waitForSeat() has succeeded.
    g.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboardManager, g.seat);
    // The keymap has to precede any key event, which the protocol otherwise treats as an error.
    // libwayland duplicates the descriptor when it queues the request, so this one can be closed
    // right after.
    zwp_virtual_keyboard_v1_keymap(g.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    ::close(fd);
    return true;
}

int Compositor::fd() const { return wl_display_get_fd(m_display); }

// Blocks when no event is queued or readable, so callers poll fd() first. The listeners, and with
// them the toplevel callback, run inside this call.
bool Compositor::dispatch() { return wl_display_dispatch(m_display) >= 0; }

// Listeners run here as well: a round trip may take in toplevel events that a later poll on fd()
// no longer reports.
bool Compositor::roundtrip() { return wl_display_roundtrip(m_display) >= 0; }

void Compositor::flush() { wl_display_flush(m_display); }

uint32_t Compositor::now() const {
    timespec time{};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    // In milliseconds: 12 s and 345678901 ns give 12345. The cast keeps the low 32 bits, so the
    // value starts again from 0 about every 49.7 days.
    return static_cast<uint32_t>(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

// Sending the output's size as the extent makes the unit one pixel: x 240 of 480 is the middle. A
// negative value would become a huge one in the cast, so the range is checked beforehand, as
// Call::place does. The requests are only queued until a flush or a round trip.
void Compositor::pointerMove(int x, int y) {
    zwlr_virtual_pointer_v1* pointer = m_globals->pointer;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height));
    zwlr_virtual_pointer_v1_frame(pointer);
}

void Compositor::pointerButton(bool pressed) {
    zwlr_virtual_pointer_v1* pointer = m_globals->pointer;
    zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    // The frame marks the group of events as complete; until it comes, a compositor may hold the
    // button back.
    zwlr_virtual_pointer_v1_frame(pointer);
}

// Takes the kernel's code, as keyCode() returns it, not the XKB code, which is 8 higher. Press and
// release go out as a pair, so no key stays held between commands.
void Compositor::key(uint32_t evdevCode) {
    zwp_virtual_keyboard_v1* keyboard = m_globals->keyboard;
    zwp_virtual_keyboard_v1_key(keyboard, now(), evdevCode, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard, now(), evdevCode, WL_KEYBOARD_KEY_STATE_RELEASED);
}

// The key whose lowest level gives the keysym wins, so "a" and "A" both name the A key, which is
// pressed without Shift.
uint32_t Compositor::keyCode(const std::string& name) const {
    xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    // The spelling as given is tried first, because case can matter: "a" and "A" are different
    // keysyms. Only a name unknown in that form is looked up without regard to case, so "escape"
    // finds Escape.
    if (wanted == XKB_KEY_NoSymbol) wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol || !m_globals->keymap) return 0;
    xkb_keymap* keymap = m_globals->keymap;
    // With the levels as the outer loop, every key is tried at level 0 before any at level 1. On a
    // US layout "a" is found at level 0 and "A" at level 1, both on XKB code 38, which gives 30.
    for (xkb_level_index_t level = 0; level < 4; ++level) {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
            const xkb_keysym_t* symbols = nullptr;
            // Only the first layout is searched. A key that lacks this level gives a count of 0,
            // hence an empty range, and max() does the same for a negative count.
            int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &symbols);
            if (std::find(symbols, symbols + std::max(count, 0), wanted) != symbols + std::max(count, 0)) {
                return code - 8;  // XKB numbers keys 8 above the kernel's codes
            }
        }
    }
    return 0;
}

std::vector<ToplevelInfo> Compositor::toplevels() const {
    std::vector<ToplevelInfo> list;
    for (const auto& toplevel : m_toplevels) {
        // A toplevel announced but not yet followed by its first "done" is left out, so nobody
        // counts a window whose title and app id may still be missing.
        if (toplevel->described) list.push_back(toplevel->shown);
    }
    return list;
}

}  // namespace taskreel::input
