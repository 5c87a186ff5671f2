// Shared-memory segments attached to the server, and the checked requests they are made with:
// their errors come back to the caller instead of to the process's Xlib error handler, so a
// server that cannot attach the segment is an answer here in whatever process uses this.
#include <X11/Xlib-xcb.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "device/x11.h"

namespace device::x11 {

bool requestSucceeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

std::unique_ptr<SharedSegment> SharedSegment::attach(Display* display, size_t bytes) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    // XCB asks the server once per connection and keeps the answer.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || !extension->present) return nullptr;
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return nullptr;
    void* address = shmat(shmId, nullptr, 0);
    // Marked for removal while this side holds it, before the server is asked to attach it (Linux
    // lets the server attach a marked segment that is still held): a process that ends during the
    // attach's round trip, as one whose display goes away does, leaves nothing behind.
    shmctl(shmId, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    std::unique_ptr<SharedSegment> segment(new SharedSegment(display, shmId, static_cast<uint8_t*>(address)));
    const uint32_t id = xcb_generate_id(connection);
    if (!requestSucceeded(connection, xcb_shm_attach_checked(connection, id, static_cast<uint32_t>(shmId), 0))) return nullptr;
    segment->m_id = id;
    return segment;
}

SharedSegment::~SharedSegment() {
    if (m_id != 0 && !serverGone(ConnectionNumber(m_display))) {
        xcb_connection_t* connection = XGetXCBConnection(m_display);
        requestSucceeded(connection, xcb_shm_detach_checked(connection, m_id));
    }
    shmdt(m_data);
}

}  // namespace device::x11
