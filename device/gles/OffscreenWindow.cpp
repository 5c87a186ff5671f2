// The off-screen window surface: its checks, its buffers and its present. The server's part goes
// through XCB's checked requests and replies with their errors taken, which come back to the
// caller instead of to the process's Xlib error handler: a window that is gone is an answer here,
// not an event for someone else.
#include "OffscreenWindow.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace device::gles {

namespace {

constexpr EGLint kPbufferBit = 0x0001;  // EGL_PBUFFER_BIT
constexpr uint8_t kDepth = 16;
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// A window's geometry, null when it is gone.
xcb_get_geometry_reply_t* geometryReply(xcb_connection_t* xcb, xcb_get_geometry_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, cookie, &error);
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
bool isRgb565(Display* x, VisualID visualId) {
    XVisualInfo wanted{};
    wanted.visualid = visualId;
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
    bool masks = visual != nullptr && count > 0 && visual->c_class == TrueColor && visual->red_mask == kRed565 &&
                 visual->green_mask == kGreen565 && visual->blue_mask == kBlue565;
    if (visual != nullptr) XFree(visual);
    return masks;
}

// Whether the server stores 16-bit images as glReadPixels gives them at GL's default pack
// alignment: 16 bits a pixel in this machine's byte order, rows padded to 32 bits.
bool storesRowsAsRead(xcb_connection_t* xcb) {
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    bool rows = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == kDepth) rows = format.data->bits_per_pixel == 16 && format.data->scanline_pad == 32;
    return rows && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && std::endian::native == std::endian::little;
}

// Whether the window's pixels can be put as they are read back: 16-bit 5-6-5 words stored as
// read. False too when the window is gone.
bool putsAsRead(Display* x, Window window) {
    xcb_connection_t* xcb = XGetXCBConnection(x);
    // Both asked before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t asked = xcb_get_window_attributes(xcb, static_cast<xcb_window_t>(window));
    const xcb_get_geometry_cookie_t measured = xcb_get_geometry(xcb, static_cast<xcb_drawable_t>(window));
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(xcb, asked, &error);
    std::free(error);
    xcb_get_geometry_reply_t* geometry = geometryReply(xcb, measured);
    const bool known = geometry != nullptr && attributes != nullptr;
    const bool depth = known && geometry->depth == kDepth;
    const VisualID visualId = known ? attributes->visual : 0;
    std::free(attributes);
    std::free(geometry);
    return depth && isRgb565(x, visualId) && storesRowsAsRead(xcb);
}

}  // namespace

std::unique_ptr<OffscreenWindowSurface> OffscreenWindowSurface::create(EGLDisplay display, EGLConfig config, Window window) {
    Display* x = deviceDisplay();
    if (x == nullptr || !configFits(display, config) || !putsAsRead(x, window)) return nullptr;
    std::unique_ptr<OffscreenWindowSurface> surface(new OffscreenWindowSurface(display, config, window));
    if (surface->m_gc == 0 || !surface->fitWindow()) return nullptr;
    return surface;
}

OffscreenWindowSurface::OffscreenWindowSurface(EGLDisplay display, EGLConfig config, Window window)
    : m_x(deviceDisplay()), m_xcb(XGetXCBConnection(m_x)), m_display(display), m_config(config), m_window(window) {
    m_gc = xcb_generate_id(m_xcb);
    const auto made = xcb_create_gc_checked(m_xcb, m_gc, static_cast<xcb_drawable_t>(window), 0, nullptr);
    if (!device::x11::requestSucceeded(m_xcb, made)) m_gc = 0;
}

OffscreenWindowSurface::~OffscreenWindowSurface() {
    releaseBuffers();
    if (m_gc != 0 && !device::x11::serverGone(ConnectionNumber(m_x))) {
        xcb_free_gc(m_xcb, m_gc);
        xcb_flush(m_xcb);
    }
}

EGLSurface OffscreenWindowSurface::bindable(bool configured) {
    if (configured) fitWindow();
    return m_segment ? m_pbuffer : EGL_NO_SURFACE;
}

// The pbuffer and the segment at the window's size, kept when it has not changed. False when the
// window is gone or they could not be made.
bool OffscreenWindowSurface::fitWindow() {
    xcb_get_geometry_reply_t* geometry = geometryReply(m_xcb, xcb_get_geometry(m_xcb, static_cast<xcb_drawable_t>(m_window)));
    if (geometry == nullptr) return false;
    int width = geometry->width, height = geometry->height;
    std::free(geometry);
    if (m_segment && width == m_width && height == m_height) return true;
    releaseBuffers();
    return makeBuffers(width, height);
}

bool OffscreenWindowSurface::makeBuffers(int width, int height) {
    const EGLint size[] = {kSurfaceWidth, width, kSurfaceHeight, height, EGL_NONE};
    m_pbuffer = mesa().eglCreatePbufferSurface(m_display, m_config, size);
    if (m_pbuffer == EGL_NO_SURFACE) return false;
    m_stride = (width * 2 + 3) & ~3;
    m_segment = device::x11::SharedSegment::attach(m_x, static_cast<size_t>(m_stride) * static_cast<size_t>(height));
    if (!m_segment) return false;
    m_width = width;
    m_height = height;
    m_row.resize(static_cast<size_t>(m_stride));
    return true;
}

void OffscreenWindowSurface::releaseBuffers() {
    m_segment.reset();
    if (m_pbuffer != EGL_NO_SURFACE) mesa().eglDestroySurface(m_display, m_pbuffer);
    m_pbuffer = EGL_NO_SURFACE;
    m_width = m_height = 0;
}

void OffscreenWindowSurface::present() {
    if (!m_segment) return;
    mesa().glReadPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, m_segment->data());
    flipRows();
    const auto width = static_cast<uint16_t>(m_width), height = static_cast<uint16_t>(m_height);
    // Its answer, success or a window gone, says the server is done with the segment.
    device::x11::requestSucceeded(m_xcb, xcb_shm_put_image_checked(m_xcb, static_cast<xcb_drawable_t>(m_window), m_gc, width, height,
                                                                   0, 0, width, height, 0, 0, kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                   0, m_segment->id(), 0));
}

// GL's rows run from the bottom of the picture up, the window's from the top down.
void OffscreenWindowSurface::flipRows() {
    uint8_t* pixels = m_segment->data();
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels + static_cast<size_t>(top) * m_stride;
        uint8_t* lower = pixels + static_cast<size_t>(bottom) * m_stride;
        std::memcpy(m_row.data(), upper, m_row.size());
        std::memcpy(upper, lower, m_row.size());
        std::memcpy(lower, m_row.data(), m_row.size());
    }
}

}  // namespace device::gles
