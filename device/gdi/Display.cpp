// Window and screen DCs on the X11 host (the Wayland host's are in WaylandDisplay.cpp). Each such DC owns a WindowSurface: a buffer in the visual's pixel
// format that pixman draws into, shared with the X server through MIT-SHM when the server offers
// it (a local server always does), else sent with XPutImage and read with XGetImage.
//
// After each drawing call the changed rectangle is put into the window, and XSync waits until
// the server has read it, so the program may draw into the buffer again at once. A call that
// blends with what is already there (text, alpha) first reads the window back, so it blends with
// what the user sees. A screen DC used as a source reads the root window, which is what the user
// sees; shared memory makes that about 0.3 ms for a whole 480x800 screen instead of 10 ms.
//
// A surface works on the X connection of the thread that opened it (the bridge's, device/x11.h),
// and holds that connection for as long as it lives, so a DC may outlive its thread's use of X.
// Its X errors never end the process: the bridge's handler records them, and the shared segment's
// attach is a checked request whose error comes back to it.
#include "device/wayland.h"
#include "device/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Objects.h"
#include "device/host.h"

namespace device::gdi {

namespace {

// The stored format of a visual, when it is one the raster engine has.
const PixelFormat* formatOfVisual(Display* display, Visual* visual, int depth) {
    int count = 0;
    int bitsPerPixel = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    if (visual == nullptr || visual->c_class != TrueColor || ImageByteOrder(display) != LSBFirst) return nullptr;
    return formatForMasks(bitsPerPixel, static_cast<uint32_t>(visual->red_mask),
                          static_cast<uint32_t>(visual->green_mask), static_cast<uint32_t>(visual->blue_mask));
}

}  // namespace

class X11WindowSurface final : public WindowSurface {
public:
    Surface* begin(const pixman_box32_t& area, bool readsDestination) override;
    void end(const pixman_box32_t& area) override;
    Surface* source(const pixman_box32_t& area) override;
    const PixelFormat* format() const override { return surface.format; }
    bool size(int* width, int* height) override;
    void close() override;

    std::shared_ptr<device::x11::Connection> connection;
    std::mutex mutex;  // one drawing call at a time, whichever thread makes it
    Window xid = 0;
    bool screen = false;
    bool viewable = false;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::unique_ptr<device::x11::SharedSegment> segment;  // the image's pixels, when shared
    XShmSegmentInfo shmInfo{};                             // the segment as Xlib's calls name it
    Surface surface;

    bool usingShm() const { return segment != nullptr; }

    // Brings the buffer to the window's current size; false when the window is gone.
    bool refreshGeometry(Display* display) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xid, &attributes) == 0) return false;
        viewable = attributes.map_state == IsViewable;
        if (image != nullptr && attributes.width == surface.width && attributes.height == surface.height) return true;
        releaseImage();
        visual = attributes.visual;
        depth = attributes.depth;
        surface.format = formatOfVisual(display, visual, depth);
        if (surface.format == nullptr || attributes.width <= 0 || attributes.height <= 0) return false;
        return createImage(display, attributes.width, attributes.height);
    }

    bool createImage(Display* display, int width, int height) {
        image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shmInfo,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image != nullptr) {
            segment = device::x11::SharedSegment::attach(display, static_cast<size_t>(image->bytes_per_line) * height);
            if (segment) {
                shmInfo = XShmSegmentInfo{static_cast<ShmSeg>(segment->id()), segment->shmId(),
                                          reinterpret_cast<char*>(segment->data()), False};
                image->data = shmInfo.shmaddr;
            } else {
                XDestroyImage(image);  // it has no pixels yet
                image = nullptr;
            }
        }
        if (image == nullptr) {
            const int rowBytes = alignedRowBytes(width, surface.format->bitsPerPixel);
            auto* data = static_cast<char*>(std::calloc(static_cast<size_t>(rowBytes) * height, 1));
            if (data == nullptr) return false;
            image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, rowBytes);
            if (image == nullptr) {
                std::free(data);
                return false;
            }
        }
        if (image->bits_per_pixel != surface.format->bitsPerPixel || image->bytes_per_line % 4 != 0) {
            releaseImage();
            return false;
        }
        surface.width = width;
        surface.height = height;
        surface.top = reinterpret_cast<uint8_t*>(image->data);
        surface.stride = image->bytes_per_line;
        surface.image = pixman_image_create_bits(surface.format->pixman, width, height,
                                                 reinterpret_cast<uint32_t*>(image->data), surface.stride);
        return surface.image != nullptr;
    }

    void releaseImage() {
        if (surface.image != nullptr) pixman_image_unref(surface.image);
        surface.image = nullptr;
        if (image == nullptr) return;
        if (usingShm()) image->data = nullptr;
        segment.reset();
        XDestroyImage(image);  // frees the calloc'ed data of a plain image
        image = nullptr;
    }

    // Reads the whole window into the buffer. A window that is not viewable cannot be read; the
    // buffer then keeps what was last drawn.
    void fetch(Display* display) {
        if (!viewable && !screen) return;
        if (usingShm()) {
            XShmGetImage(display, xid, image, 0, 0, AllPlanes);
        } else {
            XGetSubImage(display, xid, 0, 0, static_cast<unsigned>(surface.width), static_cast<unsigned>(surface.height),
                         AllPlanes, ZPixmap, image, 0, 0);
        }
    }

    // Reads the whole screen, the root's size checked in the same round trip. The root keeps its
    // visual and depth for its life; only its size changes (RandR, a turn of the display). So the
    // image is asked for at the buffer's size and the root's geometry right behind it, both on the
    // connection's XCB side, which sends the two before waiting for either answer: a screen read
    // costs one round trip instead of the two of XGetWindowAttributes and the one of the image.
    // A root of another size than the buffer (its image then fails or is the wrong part) is read
    // again the usual way at its new size. False when the screen cannot be read.
    bool fetchScreen(Display* display) {
        if (!usingShm() || image == nullptr) return readWhole(display);
        xcb_connection_t* xcb = XGetXCBConnection(display);
        const xcb_shm_get_image_cookie_t pixels = xcb_shm_get_image(
            xcb, static_cast<xcb_drawable_t>(xid), 0, 0, static_cast<uint16_t>(surface.width),
            static_cast<uint16_t>(surface.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
            static_cast<xcb_shm_seg_t>(shmInfo.shmseg), 0);
        const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(xcb, static_cast<xcb_drawable_t>(xid));
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_shm_get_image_reply(xcb, pixels, &error));
        const bool read = error == nullptr;
        std::free(error);
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(xcb, geometry, nullptr);
        const bool sameSize = size != nullptr && size->width == surface.width && size->height == surface.height;
        std::free(size);
        if (read && sameSize) return true;
        return readWhole(display);
    }

    // Reads the drawable's size, then all of it. False when it cannot be read.
    bool readWhole(Display* display) {
        if (!refreshGeometry(display)) return false;
        fetch(display);
        return true;
    }

    void put(Display* display, const pixman_box32_t& area) {
        const int x1 = std::max(area.x1, 0), y1 = std::max(area.y1, 0);
        const int x2 = std::min(area.x2, surface.width), y2 = std::min(area.y2, surface.height);
        if (x2 <= x1 || y2 <= y1) return;
        const auto w = static_cast<unsigned>(x2 - x1), h = static_cast<unsigned>(y2 - y1);
        if (usingShm())
            XShmPutImage(display, xid, gc, image, x1, y1, x1, y1, w, h, False);
        else
            XPutImage(display, xid, gc, image, x1, y1, x1, y1, w, h);
        // The server must have read the pixels before the program draws into them again.
        XSync(display, False);
    }
};

namespace {

// Frees a surface's client side only: its server went away, and any request to it now would be
// fatal to Xlib. The segment disappears as this side lets go (it was marked for removal at creation).
void abandonSurface(X11WindowSurface* surface) {
    if (surface->surface.image != nullptr) pixman_image_unref(surface->surface.image);
    if (surface->image != nullptr) {
        if (surface->usingShm()) surface->image->data = nullptr;
        surface->segment.reset();  // with the server gone, this side only
        XDestroyImage(surface->image);
    }
    delete surface;
}

void destroySurface(X11WindowSurface* surface) {
    if (device::x11::serverGone(surface->connection->fd)) {
        abandonSurface(surface);
        return;
    }
    {
        std::lock_guard lock(surface->mutex);
        Display* display = surface->connection->display;
        surface->releaseImage();
        if (surface->gc != nullptr) XFreeGC(display, surface->gc);
        XSync(display, False);
    }
    delete surface;
}

// The surface of the thread's last released screen DC, kept for its next one. Captures take a
// screen DC each time; keeping its shared-memory segment and image spares the creation, attach,
// page faults and detach of a whole screen's buffer on both sides of the connection, which cost
// several times the copy of the screen itself.
class ParkedScreen {
public:
    ParkedScreen() = default;
    ParkedScreen(const ParkedScreen&) = delete;
    ParkedScreen& operator=(const ParkedScreen&) = delete;
    ~ParkedScreen() { discard(); }

    // The parked surface when it works on this connection; one of another connection (a device
    // replaced by a new one) is let go.
    X11WindowSurface* take(const std::shared_ptr<device::x11::Connection>& connection) {
        if (m_surface != nullptr && m_surface->connection != connection) discard();
        return std::exchange(m_surface, nullptr);
    }
    // False when a surface is parked already; the caller then destroys its own.
    bool park(X11WindowSurface* surface) {
        if (m_surface != nullptr) return false;
        m_surface = surface;
        return true;
    }

private:
    void discard() {
        if (m_surface != nullptr) destroySurface(std::exchange(m_surface, nullptr));
    }
    X11WindowSurface* m_surface = nullptr;
};

thread_local ParkedScreen t_parkedScreen;

}  // namespace

// Not on the X11 host: the window and screen of a Wayland compositor (WaylandDisplay.cpp).
WindowSurface* openWaylandSurface(HWND window, bool screen);
bool waylandScreenInfo(int* width, int* height, int* bitsPerPixel);

namespace {

X11WindowSurface* openX11Surface(HWND window, bool screen) {
    std::shared_ptr<device::x11::Connection> connection = device::x11::holdConnection();
    if (connection == nullptr) return nullptr;  // the bridge set ERROR_NOT_SUPPORTED
    Display* display = connection->display;
    if (screen) {
        // Every use of a surface brings it to the root's size first (refreshGeometry), so a parked
        // one is taken as it is, without a round trip of its own.
        if (X11WindowSurface* parked = t_parkedScreen.take(connection)) return parked;
    }
    auto* surface = new X11WindowSurface;
    surface->connection = std::move(connection);
    surface->screen = screen;
    surface->xid = screen ? DefaultRootWindow(display) : static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    if (!surface->refreshGeometry(display)) {
        surface->releaseImage();
        delete surface;
        SetLastError(screen ? ERROR_NOT_SUPPORTED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    XGCValues values{};
    values.subwindow_mode = screen ? IncludeInferiors : ClipByChildren;
    values.graphics_exposures = False;
    surface->gc = XCreateGC(display, surface->xid, GCSubwindowMode | GCGraphicsExposures, &values);
    return surface;
}

}  // namespace

void X11WindowSurface::close() {
    if (screen && image != nullptr && t_parkedScreen.park(this)) return;
    destroySurface(this);
}

Surface* X11WindowSurface::begin(const pixman_box32_t&, bool readsDestination) {
    std::lock_guard lock(mutex);
    Display* display = connection->display;
    if (!refreshGeometry(display)) return nullptr;
    if (readsDestination) fetch(display);
    return &surface;
}

void X11WindowSurface::end(const pixman_box32_t& area) {
    std::lock_guard lock(mutex);
    if (image != nullptr) put(connection->display, area);
}

Surface* X11WindowSurface::source(const pixman_box32_t&) {
    std::lock_guard lock(mutex);
    Display* display = connection->display;
    const bool read = screen ? fetchScreen(display) : readWhole(display);
    return read ? &surface : nullptr;
}

bool X11WindowSurface::size(int* width, int* height) {
    std::lock_guard lock(mutex);
    if (!refreshGeometry(connection->display)) return false;
    *width = surface.width;
    *height = surface.height;
    return true;
}

WindowSurface* openWindowSurface(HWND window, bool screen) {
    if (device::wayland::active()) return openWaylandSurface(window, screen);
    return openX11Surface(window, screen);
}

void closeWindowSurface(WindowSurface* surface) { surface->close(); }

Surface* windowSurfaceBegin(WindowSurface& surface, const pixman_box32_t& area, bool readsDestination) {
    return surface.begin(area, readsDestination);
}

void windowSurfaceEnd(WindowSurface& surface, const pixman_box32_t& area) { surface.end(area); }

Surface* windowSurfaceSource(WindowSurface& surface, const pixman_box32_t& area) { return surface.source(area); }

const PixelFormat* windowSurfaceFormat(const WindowSurface& surface) { return surface.format(); }

bool windowSurfaceSize(WindowSurface& surface, int* width, int* height) { return surface.size(width, height); }

bool screenInfo(int* width, int* height, int* bitsPerPixel) {
    if (device::wayland::active()) return waylandScreenInfo(width, height, bitsPerPixel);
    device::x11::Connection* connection = device::x11::connection();
    if (connection == nullptr) return false;
    Display* display = connection->display;
    // The root's size now, not the size at connection time: the device may have been turned.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
    const PixelFormat* format = formatOfVisual(display, DefaultVisual(display, DefaultScreen(display)), static_cast<int>(depth));
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bitsPerPixel = format != nullptr ? format->bitsPerPixel : static_cast<int>(depth);
    return true;
}

}  // namespace device::gdi

using namespace device::gdi;

HDC GetDC(HWND window) {
    WindowSurface* surface = openWindowSurface(window, window == nullptr);
    if (surface == nullptr) return nullptr;
    auto* dc = new DC;
    dc->type = window == nullptr ? DcType::Screen : DcType::Window;
    dc->window = window;
    dc->windowSurface = surface;
    exchangeSelection(dc->brush, static_cast<device::gdi::Brush*>(GetStockObject(WHITE_BRUSH)));
    exchangeSelection(dc->pen, static_cast<device::gdi::Pen*>(GetStockObject(BLACK_PEN)));
    exchangeSelection(dc->font, static_cast<device::gdi::Font*>(GetStockObject(SYSTEM_FONT)));
    registerObject(dc);
    return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND window, HDC handle) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr || dc->type == DcType::Memory || dc->window != window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return destroyObject(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc != nullptr && dc->type == DcType::Window ? dc->window : nullptr;
}
