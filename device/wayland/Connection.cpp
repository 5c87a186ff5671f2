// The connection to the compositor: opened once per process on first use, the registry bound in
// one place, and then a thread of the bridge that reads and dispatches every event for the rest of
// the process. Other threads only send requests and wait (with a bound) for what the dispatched
// events change. A compositor that goes away ends the program, as a lost X display does: whatever
// the program was waiting for would never come.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "Bridge.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "LayerShellProtocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace device::wayland {
namespace bridge {
namespace {

// The versions this bridge speaks: at most what its protocol XML describes.
constexpr uint32_t kCompositorVersion = 4;  // wl_surface.damage_buffer
constexpr uint32_t kShmVersion = 1;
constexpr uint32_t kOutputVersion = 2;  // "done", so a mode and its transform change together
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kLayerShellVersion = 2;
constexpr uint32_t kScreencopyVersion = 1;

using Clock = std::chrono::steady_clock;

// A line on standard error, written at once (another thread may hold stdio's locks).
void say(const std::string& line) {
    std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written <= 0 && errno != EINTR) break;
        if (written > 0) done += static_cast<size_t>(written);
    }
}

// ---- wl_output ----

void outputGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t transform) {
    static_cast<State*>(data)->output.transform = transform;
}

void outputDone(void* data, wl_output*) {
    auto& output = static_cast<State*>(data)->output;
    // The odd transforms turn the output by a quarter: its width is the mode's height.
    bool turned = (output.transform & 1) != 0;
    output.width = turned ? output.modeHeight : output.modeWidth;
    output.height = turned ? output.modeWidth : output.modeHeight;
}

void outputMode(void* data, wl_output* proxy, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto& output = static_cast<State*>(data)->output;
    output.modeWidth = width;
    output.modeHeight = height;
    // Before version 2 no "done" follows: the mode is the whole news.
    if (wl_output_get_version(proxy) < WL_OUTPUT_DONE_SINCE_VERSION) outputDone(data, proxy);
}

void outputScale(void*, wl_output*, int32_t) {}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, outputName,
                                            outputDescription};

// ---- xdg_wm_base ----

void wmBasePing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

const xdg_wm_base_listener kWmBaseListener = {wmBasePing};

// ---- wl_registry ----

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t ours) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, ours)));
}

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    State& s = *static_cast<State*>(data);
    std::string_view kind = interface;
    if (kind == wl_compositor_interface.name && !s.compositor) {
        s.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
        s.compositorVersion = std::min(version, kCompositorVersion);
    } else if (kind == wl_shm_interface.name && !s.shm) {
        s.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, kShmVersion);
    } else if (kind == wl_output_interface.name && !s.output.proxy) {
        s.output.proxy = bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
        s.output.name = name;
        wl_output_add_listener(s.output.proxy, &kOutputListener, &s);
    } else if (kind == xdg_wm_base_interface.name && !s.wmBase) {
        s.wmBase = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(s.wmBase, &kWmBaseListener, &s);
    } else if (kind == zwlr_layer_shell_v1_interface.name && !s.layerShell) {
        s.layerShell = bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (kind == zwlr_screencopy_manager_v1_interface.name && !s.screencopy) {
        s.screencopy = bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface, version,
                                                        kScreencopyVersion);
    } else if (kind == zwlr_foreign_toplevel_manager_v1_interface.name && !s.toplevelManager) {
        bindToplevelManager(s, name, version);
    } else if (kind == wl_seat_interface.name && !s.seat.proxy) {
        // A headless compositor has no seat until an input device appears: it may come any time.
        bindSeat(s, name, version);
    }
}

void registryGlobalRemove(void* data, wl_registry*, uint32_t name) {
    State& s = *static_cast<State*>(data);
    if (s.seat.proxy && s.seat.name == name) seatRemoved(s, name);
    if (s.output.proxy && s.output.name == name) {
        wl_output_destroy(s.output.proxy);
        s.output = OutputState{};
    }
}

const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

// ---- Start-up, before the bridge's thread exists (the caller holds the lock) ----

void syncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener = {syncDone};

// wl_display_roundtrip with a bound: a compositor that does not answer costs a time-out.
bool roundTrip(wl_display* display, int timeoutMs) {
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool failed = false;
    while (!done && !failed) {
        if (wl_display_prepare_read(display) != 0) {
            failed = wl_display_dispatch_pending(display) < 0;
            continue;
        }
        wl_display_flush(display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{wl_display_get_fd(display), POLLIN, 0};
        int ready = left > 0 ? ::poll(&entry, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            failed = !(ready < 0 && errno == EINTR);
            continue;
        }
        failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
    }
    wl_callback_destroy(callback);
    return done;
}

// ---- The bridge's thread ----

void dispatchLocked(State& s) {
    if (wl_display_dispatch_pending(s.display) < 0) compositorLost(s.displayName);
}

[[noreturn]] void run(State* bridge) {
    State& s = *bridge;
    for (;;) {
        {
            std::lock_guard held(s.lock);
            while (wl_display_prepare_read(s.display) != 0) dispatchLocked(s);
        }
        s.changed.notify_all();
        deliverPending(s);
        flush(s);
        pollfd entry{wl_display_get_fd(s.display), POLLIN, 0};
        if (::poll(&entry, 1, -1) < 0) {
            wl_display_cancel_read(s.display);
            if (errno != EINTR) compositorLost(s.displayName);
            continue;
        }
        if (wl_display_read_events(s.display) < 0) compositorLost(s.displayName);
        {
            std::lock_guard held(s.lock);
            dispatchLocked(s);
        }
        s.changed.notify_all();
        deliverPending(s);
    }
}

std::string displayNameFromEnvironment() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// What the device cannot do without; the first one missing, or null.
const char* missingProtocol(const State& s) {
    if (!s.compositor) return wl_compositor_interface.name;
    if (!s.shm) return wl_shm_interface.name;
    if (!s.layerShell) return zwlr_layer_shell_v1_interface.name;
    if (!s.toplevelManager) return zwlr_foreign_toplevel_manager_v1_interface.name;
    if (!s.screencopy) return zwlr_screencopy_manager_v1_interface.name;
    return nullptr;
}

bool connectNow(State& s) {
    std::lock_guard held(s.lock);
    s.displayName = displayNameFromEnvironment();
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        say("no Wayland compositor answers on " + s.displayName);
        return false;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // The first round trip announces the globals; the second brings what the bound ones say at
    // once (the output's mode, the toplevels, the seat's capabilities).
    bool answered = roundTrip(s.display, kStartBoundMs) && roundTrip(s.display, kStartBoundMs);
    const char* missing = answered ? missingProtocol(s) : nullptr;
    if (!answered || missing) {
        say(answered ? "the Wayland compositor " + s.displayName + " lacks " + missing
                     : "the Wayland compositor " + s.displayName + " does not answer");
        // The proxies go with the connection; nothing of it is used again.
        wl_display_disconnect(s.display);
        s.display = nullptr;
        return false;
    }
    // The thread lives as long as the process; exit() must not wait for it.
    std::thread thread(run, &s);
    s.bridgeThread = thread.get_id();
    thread.detach();
    return true;
}

}  // namespace

State& state() {
    static State* bridge = new State;  // never destroyed: the bridge's thread uses it to the end
    return *bridge;
}

bool ensureConnected() {
    static std::once_flag once;
    static bool connected = false;
    std::call_once(once, [] { connected = connectNow(state()); });
    return connected;
}

void flush(State& s) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
    while (wl_display_flush(s.display) < 0) {
        if (errno != EAGAIN) compositorLost(s.displayName);
        // The socket is full: wait for the compositor to read, within the bound.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{wl_display_get_fd(s.display), POLLOUT, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) == 0) compositorLost(s.displayName);
    }
}

void compositorLost(const std::string& displayName) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        // Another thread is already ending the program; it must not be raced to exit().
        for (;;) ::pause();
    }
    say("the Wayland compositor " + displayName + " was lost");
    // _exit: static destructors and atexit handlers would talk to the dead compositor (Mesa's
    // among them) or wait for threads that never return.
    ::_exit(1);
}

bool waitFor(State& s, std::unique_lock<std::mutex>& held, int timeoutMs, const std::function<bool()>& done) {
    // On the bridge's own thread (a sink or the watcher) nothing would be dispatched while it waits.
    if (std::this_thread::get_id() == s.bridgeThread) return done();
    return s.changed.wait_until(held, Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0)), done);
}

void deliverPending(State& s) {
    std::lock_guard delivering(s.delivery);
    std::vector<std::pair<uint64_t, SurfaceEvent>> events;
    std::vector<uint32_t> activations;
    {
        std::lock_guard held(s.lock);
        events.swap(s.pendingEvents);
        activations.swap(s.pendingActivations);
    }
    // Each call goes to a copy: a sink or watcher that removes itself must not destroy what runs.
    for (const auto& [id, event] : events) {
        auto found = s.sinks.find(id);
        if (found == s.sinks.end() || !found->second) continue;
        SurfaceSink sink = found->second;
        sink(event);
    }
    for (uint32_t handle : activations) {
        if (!s.watcher) continue;
        auto watcher = s.watcher;
        watcher(handle);
    }
}

}  // namespace bridge

bool connected() { return bridge::ensureConnected(); }

wl_display* display() { return connected() ? bridge::state().display : nullptr; }

bool outputSize(int& width, int& height) {
    if (!connected()) return false;
    bridge::State& s = bridge::state();
    std::lock_guard held(s.lock);
    if (s.output.width <= 0 || s.output.height <= 0) return false;
    width = s.output.width;
    height = s.output.height;
    return true;
}

}  // namespace device::wayland
