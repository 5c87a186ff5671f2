// Other applications' windows, as wlr-foreign-toplevel-management tells them: a title, an
// application id and states per toplevel, each change made whole by a "done". Wayland keeps no
// stacking order for clients to read, so the bridge keeps the order of activation instead (the
// most recently activated first), which is what a task list shows as "most recent".
#include <algorithm>

#include "Bridge.h"
#include "device/host.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace device::wayland {
namespace bridge {
namespace {

constexpr uint32_t kToplevelManagerVersion = 3;

ToplevelRecord& recordOf(void* data) { return *static_cast<ToplevelRecord*>(data); }

// The activated toplevel: the most recently activated of those that say they are.
uint32_t findActive(const State& s) {
    uint32_t active = 0;
    uint64_t latest = 0;
    for (const auto& [handle, record] : s.toplevels) {
        if (record->announced && record->current.activated && record->activatedAt >= latest) {
            active = handle;
            latest = record->activatedAt;
        }
    }
    return active;
}

void noteActivation(State& s) {
    uint32_t active = findActive(s);
    if (active == s.activeToplevel) return;
    s.activeToplevel = active;
    s.pendingActivations.push_back(active);
}

void handleTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    recordOf(data).pending.title = fromUtf8(title ? title : "");
}

void handleAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    recordOf(data).pending.appId = appId ? appId : "";
}

void handleOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void handleOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

void handleState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel& pending = recordOf(data).pending;
    pending.activated = pending.minimized = pending.maximized = pending.fullscreen = false;
    const auto* entries = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        switch (entries[i]) {
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED: pending.activated = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED: pending.minimized = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED: pending.maximized = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN: pending.fullscreen = true; break;
            default: break;
        }
    }
}

void handleDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    ToplevelRecord& record = recordOf(data);
    State& s = state();
    bool becameActive = record.pending.activated && !(record.announced && record.current.activated);
    record.current = record.pending;
    record.announced = true;
    if (becameActive) record.activatedAt = ++s.activationClock;
    noteActivation(s);
}

void handleClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy) {
    State& s = state();
    uint32_t handle = recordOf(data).current.handle;
    zwlr_foreign_toplevel_handle_v1_destroy(proxy);
    s.toplevels.erase(handle);
    noteActivation(s);
}

void handleParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    handleTitle, handleAppId, handleOutputEnter, handleOutputLeave, handleState,
    handleDone,  handleClosed, handleParent,
};

void managerToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* proxy) {
    State& s = *static_cast<State*>(data);
    auto record = std::make_unique<ToplevelRecord>();
    record->proxy = proxy;
    // Handles count in the order of announcement and are never reused, so a stale one names nothing.
    uint32_t handle = kToplevelBase + ++s.toplevelsAnnounced;
    record->current.handle = record->pending.handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &kHandleListener, record.get());
    s.toplevels.emplace(handle, std::move(record));
}

void managerFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    State& s = *static_cast<State*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    s.toplevelManager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {managerToplevel, managerFinished};

// The announced toplevel with this handle, or null. With lock held.
ToplevelRecord* find(State& s, uint32_t handle) {
    auto found = s.toplevels.find(handle);
    return found != s.toplevels.end() && found->second->announced ? found->second.get() : nullptr;
}

// Sends one request to a toplevel; false when the handle names none.
bool request(uint32_t handle, const std::function<void(State&, zwlr_foreign_toplevel_handle_v1*)>& send) {
    if (!ensureConnected()) return false;
    State& s = state();
    std::lock_guard held(s.lock);
    ToplevelRecord* record = find(s, handle);
    if (!record) return false;
    send(s, record->proxy);
    flush(s);
    return true;
}

}  // namespace

void bindToplevelManager(State& s, uint32_t name, uint32_t version) {
    s.toplevelManager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        s.registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kToplevelManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(s.toplevelManager, &kManagerListener, &s);
}

}  // namespace bridge

// An application asked to close takes a moment to go (a toolkit application finishes its frame
// and its handlers first); a list taken meanwhile, as the switcher takes one right after a removal,
// would bring back the window the user just removed. For this long after the request the toplevel
// is left out of the list; one that is still there after it (its application asked the user
// whether to save, say) comes back.
constexpr std::chrono::milliseconds kClosingTime{1500};

std::vector<Toplevel> toplevels() {
    std::vector<Toplevel> list;
    if (!connected()) return list;
    bridge::State& s = bridge::state();
    std::vector<const bridge::ToplevelRecord*> records;
    {
        std::lock_guard held(s.lock);
        const auto now = std::chrono::steady_clock::now();
        for (const auto& [handle, record] : s.toplevels) {
            const bool closing = now - record->closeAsked < kClosingTime;
            if (record->announced && !closing) records.push_back(record.get());
        }
        // Activated ones by recency; the never activated keep their order of announcement.
        std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
            if (a->activatedAt == 0 || b->activatedAt == 0) return a->activatedAt != 0 && b->activatedAt == 0;
            return a->activatedAt > b->activatedAt;
        });
        for (const auto* record : records) list.push_back(record->current);
    }
    return list;
}

std::optional<Toplevel> toplevel(uint32_t handle) {
    if (!connected()) return std::nullopt;
    bridge::State& s = bridge::state();
    std::lock_guard held(s.lock);
    const bridge::ToplevelRecord* record = bridge::find(s, handle);
    if (!record) return std::nullopt;
    return record->current;
}

uint32_t activeToplevel() {
    if (!connected()) return 0;
    bridge::State& s = bridge::state();
    std::lock_guard held(s.lock);
    return s.activeToplevel;
}

bool activate(uint32_t handle) {
    bool seated = false;
    bool sent = bridge::request(handle, [&](bridge::State& s, zwlr_foreign_toplevel_handle_v1* proxy) {
        seated = s.seat.proxy != nullptr;
        if (seated) zwlr_foreign_toplevel_handle_v1_activate(proxy, s.seat.proxy);
    });
    return sent && seated;
}

bool close(uint32_t handle) {
    return bridge::request(handle, [handle](bridge::State& s, zwlr_foreign_toplevel_handle_v1* proxy) {
        zwlr_foreign_toplevel_handle_v1_close(proxy);
        if (bridge::ToplevelRecord* record = bridge::find(s, handle)) record->closeAsked = std::chrono::steady_clock::now();
    });
}

bool setMinimized(uint32_t handle, bool minimized) {
    return bridge::request(handle, [&](bridge::State&, zwlr_foreign_toplevel_handle_v1* proxy) {
        if (minimized) {
            zwlr_foreign_toplevel_handle_v1_set_minimized(proxy);
        } else {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(proxy);
        }
    });
}

void watchActivation(std::function<void(uint32_t handle)> watcher) {
    bridge::State& s = bridge::state();
    // Under delivery: once this returns, the previous watcher is not being called any more.
    std::lock_guard delivering(s.delivery);
    s.watcher = std::move(watcher);
}

}  // namespace device::wayland
