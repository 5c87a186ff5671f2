// Reading the device's screen from outside, the way a person sees it, for the probes of the
// benchmarks (invoke_probe, soak_probe): one shared-memory image of the root window read again on
// every grab, the server's reports of drawing on the screen (DAMAGE) to wait for instead of
// reading as fast as the server answers (which takes a core and much of the X server from what is
// measured), the area drawn on since the watch began (a pixel can only have changed where the
// server reported drawing, so a reading is worth its cost only once enough was drawn), and the
// share of pixels two readings differ in.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// One shared-memory image of the whole root window, read again on every call of grab().
class ScreenReader {
public:
    bool open() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display)) return false;
        int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_root, &attributes);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen),
                                  ZPixmap, nullptr, &m_shm, attributes.width, attributes.height);
        if (!m_image) return false;
        m_shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height,
                             IPC_CREAT | 0600);
        if (m_shm.shmid < 0) return false;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        bool attached = XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        return attached;
    }

    // Asks the server to report drawing anywhere on the screen; false without DAMAGE.
    bool watchDrawing() {
        int eventBase = 0, errorBase = 0;
        if (!XDamageQueryExtension(m_display, &eventBase, &errorBase)) return false;
        m_damageEvent = eventBase + XDamageNotify;
        m_damage = XDamageCreate(m_display, m_root, XDamageReportNonEmpty);
        m_parts = XFixesCreateRegion(m_display, nullptr, 0);
        m_drawn = XFixesCreateRegion(m_display, nullptr, 0);
        XSync(m_display, False);
        return m_damage != 0;
    }

    // Waits up to `ms` for a drawing (or for `otherFd` to become readable); true after a drawing,
    // whose region is cleared so that the next drawing is reported again.
    bool waitForDrawing(int ms, int otherFd) {
        bool drawn = takeDrawingEvents();
        if (!drawn) {
            pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {otherFd, POLLIN, 0}};
            if (::poll(fds, otherFd >= 0 ? 2 : 1, ms) > 0) drawn = takeDrawingEvents();
        }
        if (drawn) {
            XDamageSubtract(m_display, m_damage, None, m_parts);
            XFixesUnionRegion(m_display, m_drawn, m_drawn, m_parts);
        }
        return drawn;
    }

    // The number of pixels drawn on since watchDrawing (one round trip): the rectangles of a
    // region do not overlap, so their areas add up.
    long drawnArea() {
        int count = 0;
        XRectangle* rectangles = XFixesFetchRegion(m_display, m_drawn, &count);
        long area = 0;
        for (int i = 0; i < count; ++i) area += static_cast<long>(rectangles[i].width) * rectangles[i].height;
        if (rectangles) XFree(rectangles);
        return area;
    }

    ~ScreenReader() {
        if (m_damage) XDamageDestroy(m_display, m_damage);
        if (m_parts) XFixesDestroyRegion(m_display, m_parts);
        if (m_drawn) XFixesDestroyRegion(m_display, m_drawn);
        if (m_image) {
            XShmDetach(m_display, &m_shm);
            XDestroyImage(m_image);
            shmdt(m_shm.shmaddr);
        }
        if (m_display) XCloseDisplay(m_display);
    }

    // Copies the screen's rows (without padding) into `pixels`.
    bool grab(std::vector<char>& pixels) {
        if (!XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes)) return false;
        size_t bytes = static_cast<size_t>(m_image->bytes_per_line) * m_image->height;
        pixels.assign(m_image->data, m_image->data + bytes);
        return true;
    }

    int pixelCount() const { return m_image->width * m_image->height; }
    int bytesPerPixel() const { return m_image->bits_per_pixel / 8; }

private:
    bool takeDrawingEvents() {
        bool drawn = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_damageEvent) drawn = true;
        }
        return drawn;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Damage m_damage = 0;
    XserverRegion m_parts = 0;  // the latest drawing
    XserverRegion m_drawn = 0;  // all drawing since the watch began
    int m_damageEvent = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
};

template <typename Pixel>
inline size_t countChanged(const char* a, const char* b, size_t bytes) {
    size_t changed = 0;
    for (size_t i = 0; i + sizeof(Pixel) <= bytes; i += sizeof(Pixel)) {
        Pixel p, q;
        std::memcpy(&p, a + i, sizeof(Pixel));
        std::memcpy(&q, b + i, sizeof(Pixel));
        changed += p != q ? 1 : 0;
    }
    return changed;
}

// The share of pixels that differ. The probe's own reading time is part of every figure, so the
// common depths compare whole pixels at once rather than byte strings.
inline double changedShare(const std::vector<char>& a, const std::vector<char>& b, int pixels, int bytesPerPixel) {
    if (a.size() != b.size() || pixels <= 0) return 1.0;
    size_t changed = 0;
    if (bytesPerPixel == 2) {
        changed = countChanged<uint16_t>(a.data(), b.data(), a.size());
    } else if (bytesPerPixel == 4) {
        changed = countChanged<uint32_t>(a.data(), b.data(), a.size());
    } else {
        for (size_t i = 0; i + bytesPerPixel <= a.size(); i += bytesPerPixel)
            if (std::memcmp(&a[i], &b[i], bytesPerPixel) != 0) ++changed;
    }
    return static_cast<double>(changed) / pixels;
}

}  // namespace bench
