// The off-screen window surface: its checks, its buffers and its present. The server's part goes
// through XCB's checked requests, whose errors come back to the caller instead of to the
// process's Xlib error handler: a window that is gone, or a server that cannot attach a segment,
// is an answer here, not an event for someone else.
#include "OffscreenWindow.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/x11.h"

namespace device::gles {

namespace {

constexpr EGLint kPbufferBit = 0x0001;     // EGL_PBUFFER_BIT
constexpr EGLint kSurfaceHeight = 0x3056;  // EGL_HEIGHT
constexpr EGLint kSurfaceWidth = 0x3057;   // EGL_WIDTH
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

xcb_connection_t* connection() { return XGetXCBConnection(deviceDisplay()); }

// Sends a checked request's pending data and waits for the server's verdict on it.
bool succeeded(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection(), cookie);
    std::free(error);
    return error == nullptr;
}

// A window's geometry, null when it is gone: its error is taken here, not left to Xlib's handler.
xcb_get_geometry_reply_t* geometryReply(xcb_get_geometry_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection(), cookie, &error);
    std::free(error);
    return geometry;
}

bool attribute(EGLDisplay display, EGLConfig config, EGLint name, EGLint expected) {
    EGLint value = 0;
    return mesa().eglGetConfigAttrib(display, config, name, &value) && value == expected;
}

// A config whose pixels are the 5-6-5 ones read back below, and that can make pbuffers.
bool configFits(EGLDisplay display, EGLConfig config) {
    EGLint surfaces = 0;
    return mesa().eglGetConfigAttrib && mesa().eglCreatePbufferSurface && mesa().glReadPixels &&
           mesa().eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaces) && (surfaces & kPbufferBit) != 0 &&
           attribute(display, config, EGL_BUFFER_SIZE, 16) && attribute(display, config, EGL_RED_SIZE, 5) &&
           attribute(display, config, EGL_GREEN_SIZE, 6) && attribute(display, config, EGL_BLUE_SIZE, 5);
}

// Whether a visual's pixels are 5-6-5 words.
bool isRgb565(VisualID visualId) {
    XVisualInfo wanted{};
    wanted.visualid = visualId;
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(deviceDisplay(), VisualIDMask, &wanted, &count);
    bool masks = visual != nullptr && count > 0 && visual->c_class == TrueColor && visual->red_mask == kRed565 &&
                 visual->green_mask == kGreen565 && visual->blue_mask == kBlue565;
    if (visual != nullptr) XFree(visual);
    return masks;
}

// Whether the server stores 16-bit images as glReadPixels gives them at GL's default pack
// alignment: 16 bits a pixel in this machine's byte order, rows padded to 32 bits.
bool storesRowsAsRead() {
    const xcb_setup_t* setup = xcb_get_setup(connection());
    bool rows = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == 16) rows = format.data->bits_per_pixel == 16 && format.data->scanline_pad == 32;
    const uint16_t probe = 1;
    bool littleEndian = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    return rows && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && littleEndian;
}

// The window's depth when its pixels can be put as they are read back: 16-bit 5-6-5 words stored
// as read. 0 otherwise, or when the window is gone.
int layoutDepth(Window window) {
    xcb_connection_t* xcb = connection();
    // Both asked before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t asked = xcb_get_window_attributes(xcb, static_cast<xcb_window_t>(window));
    const xcb_get_geometry_cookie_t measured = xcb_get_geometry(xcb, static_cast<xcb_drawable_t>(window));
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(xcb, asked, &error);
    std::free(error);
    xcb_get_geometry_reply_t* geometry = geometryReply(measured);
    int depth = geometry != nullptr && attributes != nullptr ? geometry->depth : 0;
    VisualID visualId = attributes != nullptr ? attributes->visual : 0;
    std::free(attributes);
    std::free(geometry);
    return depth == 16 && isRgb565(visualId) && storesRowsAsRead() ? depth : 0;
}

}  // namespace

std::unique_ptr<OffscreenWindowSurface> OffscreenWindowSurface::create(EGLDisplay display, EGLConfig config, Window window) {
    Display* x = deviceDisplay();
    if (x == nullptr || !configFits(display, config)) return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection(), &xcb_shm_id);
    if (shm == nullptr || !shm->present) return nullptr;
    int depth = layoutDepth(window);
    if (depth == 0) return nullptr;
    std::unique_ptr<OffscreenWindowSurface> surface(new OffscreenWindowSurface(display, config, window, depth));
    if (surface->m_gc == 0 || !surface->fitWindow() || surface->m_segment == 0) return nullptr;
    return surface;
}

OffscreenWindowSurface::OffscreenWindowSurface(EGLDisplay display, EGLConfig config, Window window, int depth)
    : m_display(display), m_config(config), m_window(window), m_depth(depth) {
    m_gc = xcb_generate_id(connection());
    if (!succeeded(xcb_create_gc_checked(connection(), m_gc, static_cast<xcb_drawable_t>(window), 0, nullptr))) m_gc = 0;
}

OffscreenWindowSurface::~OffscreenWindowSurface() {
    releaseBuffers();
    if (m_gc != 0 && !device::x11::serverGone(ConnectionNumber(deviceDisplay()))) {
        xcb_free_gc(connection(), m_gc);
        xcb_flush(connection());
    }
}

EGLSurface OffscreenWindowSurface::bindable(bool configured) {
    if (configured) fitWindow();
    return m_segment != 0 ? m_pbuffer : EGL_NO_SURFACE;
}

// The pbuffer and the segment at the window's size, kept when it has not changed.
bool OffscreenWindowSurface::fitWindow() {
    xcb_get_geometry_reply_t* geometry = geometryReply(xcb_get_geometry(connection(), static_cast<xcb_drawable_t>(m_window)));
    if (geometry == nullptr) return false;
    int width = geometry->width, height = geometry->height;
    std::free(geometry);
    if (m_pbuffer != EGL_NO_SURFACE && width == m_width && height == m_height) return true;
    releaseBuffers();
    return makeBuffers(width, height);
}

bool OffscreenWindowSurface::makeBuffers(int width, int height) {
    const EGLint size[] = {kSurfaceWidth, width, kSurfaceHeight, height, EGL_NONE};
    m_pbuffer = mesa().eglCreatePbufferSurface(m_display, m_config, size);
    if (m_pbuffer == EGL_NO_SURFACE) return false;
    m_width = width;
    m_height = height;
    m_stride = (width * 2 + 3) & ~3;
    const int shmId = shmget(IPC_PRIVATE, static_cast<size_t>(m_stride) * static_cast<size_t>(height), IPC_CREAT | 0600);
    if (shmId < 0) return false;
    void* address = shmat(shmId, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        m_pixels = static_cast<uint8_t*>(address);
        m_segment = xcb_generate_id(connection());
        attached = succeeded(xcb_shm_attach_checked(connection(), m_segment, static_cast<uint32_t>(shmId), 0));
        if (!attached) m_segment = 0;
    }
    // Marked for removal once both sides hold it: it goes when both let go, even if the process
    // ends without doing so.
    shmctl(shmId, IPC_RMID, nullptr);
    return attached;
}

void OffscreenWindowSurface::releaseBuffers() {
    if (m_segment != 0) {
        // The server lets go of the segment before this side does; a server that is gone already has.
        if (!device::x11::serverGone(ConnectionNumber(deviceDisplay()))) succeeded(xcb_shm_detach_checked(connection(), m_segment));
        m_segment = 0;
    }
    if (m_pixels != nullptr) shmdt(m_pixels);
    m_pixels = nullptr;
    if (m_pbuffer != EGL_NO_SURFACE) mesa().eglDestroySurface(m_display, m_pbuffer);
    m_pbuffer = EGL_NO_SURFACE;
    m_width = m_height = 0;
}

void OffscreenWindowSurface::present() {
    if (m_pbuffer == EGL_NO_SURFACE || m_segment == 0) return;
    mesa().glReadPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, m_pixels);
    flipRows();
    succeeded(xcb_shm_put_image_checked(connection(), static_cast<xcb_drawable_t>(m_window), m_gc, static_cast<uint16_t>(m_width),
                                        static_cast<uint16_t>(m_height), 0, 0, static_cast<uint16_t>(m_width),
                                        static_cast<uint16_t>(m_height), 0, 0, static_cast<uint8_t>(m_depth),
                                        XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0));
}

// GL's rows run from the bottom of the picture up, the window's from the top down.
void OffscreenWindowSurface::flipRows() {
    std::vector<uint8_t> row(static_cast<size_t>(m_stride));
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = m_pixels + static_cast<size_t>(top) * m_stride;
        uint8_t* lower = m_pixels + static_cast<size_t>(bottom) * m_stride;
        std::memcpy(row.data(), upper, row.size());
        std::memcpy(upper, lower, row.size());
        std::memcpy(lower, row.data(), row.size());
    }
}

}  // namespace device::gles
