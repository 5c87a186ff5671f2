// The one X error handler of the process. Xlib has a single handler for every connection, so
// the layer installs exactly one and dispatches by connection: each registered connection keeps
// its last error (with the request serial it belongs to) for the ErrorTrap that asks. Errors on
// connections the bridge did not open (the gles binding's display for Mesa, a test's own) are
// recorded for the thread that caused them. No X error ever ends the process.
#include <map>
#include <mutex>

#include "device/x11.h"

namespace device::x11 {
namespace {

struct ErrorRecord {
    int code = 0;
    unsigned long serial = 0;
};

struct Registry {
    std::mutex lock;
    std::map<Display*, ErrorRecord> records;
};

Registry& registry() {
    // Never destroyed: threads that end after the process began to exit still close connections.
    static auto* instance = new Registry;
    return *instance;
}

thread_local ErrorRecord t_unregistered;

int recordError(Display* display, XErrorEvent* event) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.records.find(display);
    ErrorRecord& record = found != r.records.end() ? found->second : t_unregistered;
    record.code = event->error_code;
    record.serial = event->serial;
    return 0;
}

}  // namespace

void trackErrors(Display* display) {
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        XSetErrorHandler(recordError);
        watchForLostDisplays();
    });
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.records[display] = ErrorRecord{};
}

void forgetErrors(Display* display) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.records.erase(display);
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display), m_serial(NextRequest(display)) {}

bool ErrorTrap::failed() {
    XSync(m_display, False);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.records.find(m_display);
    const ErrorRecord& record = found != r.records.end() ? found->second : t_unregistered;
    return record.code != 0 && record.serial >= m_serial;
}

}  // namespace device::x11
