// The Wayland bridge's one private state and the seams between its files. Start reading at
// Connection.cpp (connecting, the registry, the thread that reads and dispatches, a lost
// compositor); Toplevels.cpp, ScreenCopy.cpp, Surfaces.cpp and Input.cpp each translate one part of
// the protocol, with one listener table per kind of object.
//
// Locking. Every listener runs on the bridge's thread with State::lock held (the thread dispatches
// under it), and every other thread holds it while it creates a proxy, sets its listener and sends
// requests. So a proxy's first event can never be dispatched before its listener is set, and a
// proxy destroyed under the lock gets no further callbacks. What the bridge tells the outside (a
// surface's sink, the activation watcher) is queued under the lock and called after it is released,
// under State::delivery: whoever removes a sink or the watcher takes that mutex too, so no call is
// in flight once the removal returns. Lock order: delivery before lock, never the other way.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/wayland.h"

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_screencopy_manager_v1;

namespace device::wayland::bridge {

// How long start-up waits for the compositor's answers before giving up on it.
constexpr int kStartBoundMs = 10000;

struct OutputState {
    wl_output* proxy = nullptr;
    uint32_t name = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // As of the last "done": the mode after the transform. 0 while unknown.
    int width = 0;
    int height = 0;
};

struct ToplevelRecord {
    zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
    Toplevel current;   // as of the last "done"
    Toplevel pending;   // what arrives before the next "done"
    bool announced = false;
    uint64_t activatedAt = 0;  // the activation clock when it last became activated; 0: never
    std::chrono::steady_clock::time_point closeAsked{};  // when close() was last sent for it
};

// The seat and what the bridge knows about the input going to this process's surfaces. Surfaces
// are named by their ids (Surfaces.cpp), never by pointers, so a surface that went away is simply
// not found.
struct SeatState {
    wl_seat* proxy = nullptr;
    uint32_t name = 0;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_touch* touch = nullptr;
    uint64_t pointerFocus = 0;
    int pointerX = 0;
    int pointerY = 0;
    bool buttonDown = false;
    uint64_t touchFocus = 0;
    int32_t touchId = -1;  // the touch point that acts as the stylus; -1: none down
    int touchX = 0;
    int touchY = 0;
    uint64_t keyboardFocus = 0;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;  // notified after every dispatch
    std::recursive_mutex delivery;

    wl_display* display = nullptr;
    std::thread::id bridgeThread;
    std::string displayName;  // "wayland-0", for what the bridge says on standard error
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    OutputState output;
    SeatState seat;

    // Toplevels by handle, which is also their order of announcement.
    std::map<uint32_t, std::unique_ptr<ToplevelRecord>> toplevels;
    uint32_t toplevelsAnnounced = 0;
    uint64_t activationClock = 0;
    uint32_t activeToplevel = 0;

    // This process's surfaces, shown or not: the wl_surface of each and the id of its Surface.
    std::map<wl_surface*, uint64_t> surfaceIds;

    // Queued under lock, delivered after it (see above).
    std::vector<std::pair<uint64_t, SurfaceEvent>> pendingEvents;
    std::vector<uint32_t> pendingActivations;
    // Under delivery only.
    std::map<uint64_t, SurfaceSink> sinks;
    std::function<void(uint32_t)> watcher;
};

// The process's one bridge state.
State& state();
// Connects on first use (Connection.cpp); false when there is no usable compositor.
bool ensureConnected();
// Sends what was queued; a compositor that is gone ends the program. With lock held or not.
void flush(State& s);
// Ends the program with one line on standard error.
[[noreturn]] void compositorLost(const std::string& displayName);
// Hands queued sink events and activation changes out. Without lock, on the bridge's thread.
void deliverPending(State& s);
// Waits on s.changed until `done` holds or the bound runs out; returns done().
bool waitFor(State& s, std::unique_lock<std::mutex>& held, int timeoutMs, const std::function<bool()>& done);

// Registry hooks of the other files, called from the registry's listener with lock held.
void bindToplevelManager(State& s, uint32_t name, uint32_t version);  // Toplevels.cpp
void bindSeat(State& s, uint32_t name, uint32_t version);             // Input.cpp
void seatRemoved(State& s, uint32_t name);                            // Input.cpp

// The id of this process's Surface whose wl_surface this is; 0 for none (or one that is gone).
uint64_t surfaceIdOf(State& s, wl_surface* surface);
void queueSurfaceEvent(State& s, uint64_t surfaceId, const SurfaceEvent& event);

}  // namespace device::wayland::bridge
