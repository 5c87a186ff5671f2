// A window surface that Mesa draws off screen, into a pbuffer of the window's size, and that a
// swap shows in the window through MIT-SHM. Mesa's own window surface (EGL's software path on X11
// has no shared-memory present, unlike its GLX path) sends the whole frame through the connection
// in every swap, 768 KB at 480x800, which the server must read from its socket while the
// rasterizer threads want the same two cores. Here a swap reads the frame back into a segment the
// server shares and sends one request; the server copies from memory, and is done with the
// segment when it answers, before the next frame is read into it.
//
// Taken only where the picture is exactly the window surface's: a 5-6-5 config that can make
// pbuffers, a 16-bit TrueColor window of the same layout, and a server that attaches the segment
// (so one on this machine). Anything else gets Mesa's window surface, as before.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Host.h"
#include "device/x11.h"

namespace device::gles {

class OffscreenWindowSurface {
public:
    // Null when this window, config or server cannot be drawn this way.
    static std::unique_ptr<OffscreenWindowSurface> create(EGLDisplay display, EGLConfig config, Window window);
    ~OffscreenWindowSurface();
    OffscreenWindowSurface(const OffscreenWindowSurface&) = delete;
    OffscreenWindowSurface& operator=(const OffscreenWindowSurface&) = delete;

    // The pbuffer to bind. With `configured` (the server reported the window configured since the
    // last call) the window's size is read, and a window of another size gets a pbuffer and a
    // segment of its new size; the frame drawn next covers them. A window that is gone keeps what
    // it had. EGL_NO_SURFACE when the new size's pbuffer or segment could not be made: frames
    // drawn then could not be shown.
    EGLSurface bindable(bool configured);
    // Shows what was drawn into the bound pbuffer in the window. The window may be gone by now:
    // the frame is then lost, as it would be with a window surface.
    void present();

private:
    OffscreenWindowSurface(EGLDisplay display, EGLConfig config, Window window);
    bool fitWindow();
    bool makeBuffers(int width, int height);
    void releaseBuffers();
    void flipRows();

    Display* m_x;
    xcb_connection_t* m_xcb;
    EGLDisplay m_display;
    EGLConfig m_config;
    Window m_window;
    uint32_t m_gc = 0;
    EGLSurface m_pbuffer = EGL_NO_SURFACE;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::unique_ptr<device::x11::SharedSegment> m_segment;
    std::vector<uint8_t> m_row;  // one row, for turning the frame upright
};

}  // namespace device::gles
