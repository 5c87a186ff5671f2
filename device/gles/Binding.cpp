// "libGLES_CM.dll": the handheld's OpenGL ES 1.x library, as a binding over the system's Mesa.
//
// Where to start reading: Host.h holds the system's entry points (Mesa.cpp opens them once, when
// the first call needs them); below are the exported functions. GL calls go straight through. EGL
// calls translate the handheld's native handles: a window DC (any DC, or EGL_DEFAULT_DISPLAY)
// stands for the device's X display, which this library opens once; a window handle is the X
// window id.
//
// A window surface is, where the server shares memory with us, an off-screen one
// (OffscreenWindow.h): Mesa draws into a pbuffer, and a swap shows it through MIT-SHM instead of
// sending the frame through the connection. The program's handle then names our object; the
// EGL calls that take a surface give Mesa the pbuffer.
//
// eglMakeCurrent keeps the viewport equal to the window's size. The handheld's window has the
// screen's size from its creation on, and its programs never set a viewport (glViewport is not
// even among the entry points they bind); here the window manager may give the window its final
// size only after the surface was first bound, and GL keeps the viewport of that first binding.
// The size is read again only when the server has reported the window configured since (the
// library listens to its windows' structure changes), not at every binding: each read is a round
// trip to the server, and a program binds its context in every frame.
//
// eglChooseConfig puts the configs whose native visual is the device's first. EGL's own order is
// not the device's: depending on the attributes asked for and on Mesa's version, deeper configs
// (RGBA8888, RGB888) come first, and on the device's 16-bit (RGB565) windows those draw wrong
// colours without reporting any error. The programs take the first config they are given, so that
// first config must be one that draws right.
//
// A display that goes away must end the program, not leave it drawing frames into a dead
// connection: Mesa talks to the server through XCB, which marks the connection broken and carries
// on without a word. So every frame (eglSwapBuffers) and every failed binding looks at the
// connection, and a dead one ends the program through the bridge's lost-display handling
// (device/x11.h), whose code this library carries.
//
// On a Wayland host (WaylandWindow.h) the display is Mesa's on the Wayland bridge's connection, a
// window surface wraps the window's wl_surface, and its size follows the compositor's configure at
// each binding. No X display is opened there, no off-screen surface is made and no X visual orders
// the configs; the opaque configs come first instead, because a compositor blends a buffer that has
// an alpha channel with what lies under it, and the switcher's background is cleared with its
// translucency setting's alpha. A lost compositor is the bridge's to handle: it ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <mutex>
#include <vector>

#include "device/gles.h"
#include "device/host.h"
#include "device/x11.h"
#include "Host.h"
#include "OffscreenWindow.h"
#include "WaylandWindow.h"

namespace {

// EGL_KHR_platform_x11: the platform of a display given by an Xlib Display pointer.
constexpr unsigned kPlatformX11 = 0x31D5;

// Mesa can spin inside one call on a connection whose server went away (its image upload then
// loops on a request size of zero), so a check after the call would never run. A thread of its own
// waits for the server to hang up the display's socket (it reads nothing) and ends the program as
// the rest of the layer does, unless DISPLAY names another display by then (a test process that
// stops its device lets go of it first).
void watchDisplaySocket(Display* display) {
    int fd = ConnectionNumber(display);
    std::string name = DisplayString(display);
    std::thread([fd, name] {
        pollfd entry{fd, POLLRDHUP, 0};
        while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
        }
        if ((entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return;  // closed by us, or poll failed
        const char* current = std::getenv("DISPLAY");
        if (current != nullptr && name == current) device::x11::displayLost(name.c_str());
    }).detach();
}

}  // namespace

namespace device::gles {

// Opened once: Mesa identifies an EGL display by this pointer.
Display* deviceDisplay() {
    static std::mutex lock;
    static Display* display = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (display == nullptr) {
        display = XOpenDisplay(nullptr);
        if (display != nullptr) {
            device::x11::watchForLostDisplays();
            watchDisplaySocket(display);
        }
    }
    return display;
}

void checkDisplay() {
    if (wayland::active()) return;
    static Display* const display = deviceDisplay();
    if (display != nullptr && device::x11::serverGone(ConnectionNumber(display))) {
        device::x11::displayLost(DisplayString(display));
    }
}

}  // namespace device::gles

namespace {

using device::gles::checkDisplay;
using device::gles::deviceDisplay;
using device::gles::kSurfaceHeight;
using device::gles::kSurfaceWidth;
using device::gles::mesa;
using device::gles::Mesa;

// The visual of the device's windows: the device layer creates them with the screen's default one.
VisualID deviceVisual() {
    Display* display = deviceDisplay();
    return display ? XVisualIDFromVisual(DefaultVisual(display, DefaultScreen(display))) : 0;
}

// The surface and size each context's viewport was last set for. Contexts are bound on one thread
// at a time, but may move between threads, so the table is shared.
struct ViewportRecord {
    EGLSurface surface = EGL_NO_SURFACE;
    EGLint width = 0;
    EGLint height = 0;
};
std::mutex g_viewportLock;
std::map<EGLContext, ViewportRecord> g_viewports;

// The X window of each window surface, and whether the server reported a change of its geometry
// since its size was last read. Mesa reads a surface's size with a round trip to the server per
// value, and a program binds its context once or more in every frame: the library asks only after
// the window was configured, which the server tells this connection by itself.
struct SurfaceWindow {
    Window window = 0;
    bool configured = true;
};
std::map<EGLSurface, SurfaceWindow> g_surfaceWindows;

void watchSurfaceWindow(EGLSurface surface, Window window) {
    Display* display = deviceDisplay();
    if (display == nullptr) return;
    XSelectInput(display, window, StructureNotifyMask);
    XFlush(display);
    std::lock_guard<std::mutex> guard(g_viewportLock);
    g_surfaceWindows[surface] = {window, true};
}

void forgetSurface(EGLSurface surface) {
    std::lock_guard<std::mutex> guard(g_viewportLock);
    g_surfaceWindows.erase(surface);
}

// Takes the events the server has sent this library's connection so far, without waiting: only
// the structure changes of the surfaces' windows are asked for, and all of them are taken, so
// none piles up. Then whether the surface's window was configured since the last call; a surface
// the library does not know is taken as configured, so its size is read.
bool takeConfigured(EGLSurface surface) {
    Display* display = deviceDisplay();
    std::lock_guard<std::mutex> guard(g_viewportLock);
    while (display != nullptr && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ConfigureNotify) continue;
        for (auto& known : g_surfaceWindows)
            if (known.second.window == event.xconfigure.window) known.second.configured = true;
    }
    auto known = g_surfaceWindows.find(surface);
    if (known == g_surfaceWindows.end()) return true;
    bool configured = known->second.configured;
    known->second.configured = false;
    return configured;
}

// After a context was bound to a surface (Mesa's own: a window surface, or the pbuffer of an
// off-screen one): a viewport of the surface's current size, when that size is not the one the
// context last had. The size is read only when the context was last bound to another surface or
// the window was `configured` since; a `known` size (a Wayland window's, which Mesa takes only
// when it draws the next frame) is not read at all.
struct SurfaceSize {
    EGLint width = 0;
    EGLint height = 0;
};
void followSurfaceSize(EGLDisplay display, EGLSurface surface, EGLContext context, bool configured, const SurfaceSize* known) {
    const Mesa& m = mesa();
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !m.eglQuerySurface || !m.glViewport) return;
    {
        std::lock_guard<std::mutex> guard(g_viewportLock);
        auto record = g_viewports.find(context);
        if (!configured && record != g_viewports.end() && record->second.surface == surface) return;
    }
    EGLint width = known ? known->width : 0, height = known ? known->height : 0;
    if (!known &&
        (!m.eglQuerySurface(display, surface, kSurfaceWidth, &width) || !m.eglQuerySurface(display, surface, kSurfaceHeight, &height)))
        return;
    std::lock_guard<std::mutex> guard(g_viewportLock);
    ViewportRecord& record = g_viewports[context];
    bool resized = record.width != width || record.height != height;
    record = {surface, width, height};
    if (resized) m.glViewport(0, 0, width, height);
}

void forgetContext(EGLContext context) {
    std::lock_guard<std::mutex> guard(g_viewportLock);
    g_viewports.erase(context);
}

// The off-screen window surfaces, by the handle the program holds (the object's address).
std::mutex g_offscreenLock;
std::map<EGLSurface, std::unique_ptr<device::gles::OffscreenWindowSurface>> g_offscreen;

device::gles::OffscreenWindowSurface* offscreenSurface(EGLSurface surface) {
    std::lock_guard<std::mutex> guard(g_offscreenLock);
    auto found = g_offscreen.find(surface);
    return found != g_offscreen.end() ? found->second.get() : nullptr;
}

// The surface Mesa knows for a handle of the program's, the pbuffer of an off-screen one read
// again when `configured`.
EGLSurface mesaSurface(EGLSurface surface, bool configured) {
    device::gles::OffscreenWindowSurface* offscreen = offscreenSurface(surface);
    return offscreen != nullptr ? offscreen->bindable(configured) : surface;
}

// The draw surface this thread's last binding named, as the program named it.
thread_local EGLSurface t_currentDraw = EGL_NO_SURFACE;

// An error of the binding's own (a call that never reached Mesa), reported by the next eglGetError.
thread_local EGLint t_bindingError = EGL_SUCCESS;

}  // namespace

EGLBoolean device::gles::eglRefuse(EGLint error) {
    t_bindingError = error;
    return EGL_FALSE;
}

namespace {

EGLBoolean refuse(EGLint error) { return device::gles::eglRefuse(error); }

}  // namespace

extern "C" {

EGLDisplay eglGetDisplay(EGLNativeDisplayType) {
    if (device::gles::wayland::active()) return device::gles::wayland::display();
    Display* display = deviceDisplay();
    if (display == nullptr) return EGL_NO_DISPLAY;
    if (mesa().eglGetPlatformDisplay) return mesa().eglGetPlatformDisplay(kPlatformX11, display, nullptr);
    if (mesa().eglGetDisplay) return mesa().eglGetDisplay(display);
    return EGL_NO_DISPLAY;
}

EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
    return mesa().eglInitialize ? mesa().eglInitialize(display, major, minor) : refuse(EGL_NOT_INITIALIZED);
}

EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint configSize, EGLint* count) {
    const Mesa& m = mesa();
    if (!m.eglChooseConfig || !m.eglGetConfigAttrib) return refuse(EGL_NOT_INITIALIZED);
    if (count == nullptr) return refuse(EGL_BAD_PARAMETER);
    EGLint total = 0;
    if (!m.eglChooseConfig(display, attributes, nullptr, 0, &total)) return EGL_FALSE;
    if (configs == nullptr) {
        *count = total;
        return EGL_TRUE;
    }
    std::vector<EGLConfig> all(static_cast<size_t>(std::max(total, 0)));
    if (total > 0 && !m.eglChooseConfig(display, attributes, all.data(), total, &total)) return EGL_FALSE;
    all.resize(static_cast<size_t>(std::max(total, 0)));
    if (device::gles::wayland::active()) {
        std::stable_partition(all.begin(), all.end(), [&](EGLConfig config) {
            EGLint alpha = 0;
            return m.eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &alpha) && alpha == 0;
        });
    } else {
        VisualID visual = deviceVisual();
        std::stable_partition(all.begin(), all.end(), [&](EGLConfig config) {
            EGLint id = 0;
            return m.eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &id) && static_cast<VisualID>(id) == visual;
        });
    }
    EGLint copied = std::min<EGLint>(std::max(configSize, 0), static_cast<EGLint>(all.size()));
    std::copy_n(all.begin(), copied, configs);
    *count = copied;
    return EGL_TRUE;
}

EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window, const EGLint* attributes) {
    if (!mesa().eglCreateWindowSurface) {
        refuse(EGL_NOT_INITIALIZED);
        return EGL_NO_SURFACE;
    }
    if (window == nullptr) {
        refuse(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    if (device::gles::wayland::active())
        return device::gles::wayland::createWindowSurface(display, config, static_cast<uint32_t>(device::xidOf(window)), attributes);
    const auto xid = static_cast<Window>(device::xidOf(window));
    EGLSurface surface = EGL_NO_SURFACE;
    if (auto offscreen = device::gles::OffscreenWindowSurface::create(display, config, xid)) {
        surface = static_cast<EGLSurface>(offscreen.get());
        std::lock_guard<std::mutex> guard(g_offscreenLock);
        g_offscreen[surface] = std::move(offscreen);
    } else {
        surface = mesa().eglCreateWindowSurface(display, config, xid, attributes);
    }
    if (surface != EGL_NO_SURFACE) watchSurfaceWindow(surface, xid);
    return surface;
}

EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext shareContext, const EGLint* attributes) {
    if (!mesa().eglCreateContext) {
        refuse(EGL_NOT_INITIALIZED);
        return EGL_NO_CONTEXT;
    }
    return mesa().eglCreateContext(display, config, shareContext, attributes);
}

EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context) {
    if (!mesa().eglMakeCurrent) return refuse(EGL_NOT_INITIALIZED);
    const bool binding = draw != EGL_NO_SURFACE && context != EGL_NO_CONTEXT;
    SurfaceSize waylandSize;
    const bool onWayland = binding && device::gles::wayland::fitWindow(draw, waylandSize.width, waylandSize.height);
    bool configured = onWayland || (binding && !device::gles::wayland::active() && takeConfigured(draw));
    EGLSurface mesaDraw = mesaSurface(draw, configured);
    EGLSurface mesaRead = read == draw ? mesaDraw : mesaSurface(read, false);
    // Mesa would take no surface for a context that can do without one, and the frames drawn
    // into it would show nowhere.
    if ((draw != EGL_NO_SURFACE && mesaDraw == EGL_NO_SURFACE) || (read != EGL_NO_SURFACE && mesaRead == EGL_NO_SURFACE))
        return refuse(EGL_BAD_ALLOC);
    if (!mesa().eglMakeCurrent(display, mesaDraw, mesaRead, context)) {
        checkDisplay();
        return EGL_FALSE;
    }
    t_currentDraw = context != EGL_NO_CONTEXT ? draw : EGL_NO_SURFACE;
    if (onWayland) device::gles::wayland::bound(display, draw);
    followSurfaceSize(display, mesaDraw, context, configured, onWayland ? &waylandSize : nullptr);
    return EGL_TRUE;
}

EGLBoolean eglWaitGL(void) { return mesa().eglWaitGL ? mesa().eglWaitGL() : refuse(EGL_NOT_INITIALIZED); }

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    if (!mesa().eglSwapBuffers) return refuse(EGL_NOT_INITIALIZED);
    if (device::gles::OffscreenWindowSurface* offscreen = offscreenSurface(surface)) {
        // The frame is read from the pbuffer bound to this thread's context.
        if (surface != t_currentDraw) return refuse(EGL_BAD_SURFACE);
        offscreen->present();
        checkDisplay();
        return EGL_TRUE;
    }
    // A hidden window's frame would show nowhere, and its surface may not take a buffer.
    if (!device::gles::wayland::mayPresent(surface)) return EGL_TRUE;
    EGLBoolean swapped = mesa().eglSwapBuffers(display, surface);
    checkDisplay();
    return swapped;
}

EGLBoolean eglDestroyContext(EGLDisplay display, EGLContext context) {
    forgetContext(context);
    return mesa().eglDestroyContext ? mesa().eglDestroyContext(display, context) : refuse(EGL_NOT_INITIALIZED);
}

EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface) {
    forgetSurface(surface);
    EGLBoolean destroyed = EGL_FALSE;
    if (device::gles::wayland::destroyWindowSurface(display, surface, destroyed)) {
        if (t_currentDraw == surface) t_currentDraw = EGL_NO_SURFACE;
        return destroyed;
    }
    std::unique_ptr<device::gles::OffscreenWindowSurface> offscreen;
    {
        std::lock_guard<std::mutex> guard(g_offscreenLock);
        auto found = g_offscreen.find(surface);
        if (found != g_offscreen.end()) {
            offscreen = std::move(found->second);
            g_offscreen.erase(found);
        }
    }
    // Its pbuffer goes with it; Mesa keeps one that is still bound until it is let go. Its handle
    // (an address a later surface may get) no longer names this thread's binding.
    if (!offscreen) return mesa().eglDestroySurface ? mesa().eglDestroySurface(display, surface) : refuse(EGL_NOT_INITIALIZED);
    if (t_currentDraw == surface) t_currentDraw = EGL_NO_SURFACE;
    return EGL_TRUE;
}

// Mesa's display stays initialised for the life of the process, as the handheld's driver stays
// loaded: Mesa's eglTerminate unloads its driver (llvmpipe with LLVM), and a driver loaded again
// maps its code caches anew (an executable heap of 10 MB, of which some 12 KB are touched) without
// ever giving the old ones back, so a program that terminates and initialises EGL in every pass
// of its restart loop grew with each pass. The program destroyed its contexts and surfaces with
// their own calls before this one; its next eglInitialize finds the display initialised.
EGLBoolean eglTerminate(EGLDisplay display) {
    if (!mesa().eglTerminate) return refuse(EGL_NOT_INITIALIZED);
    if (display == EGL_NO_DISPLAY) return refuse(EGL_BAD_DISPLAY);
    return EGL_TRUE;
}

EGLBoolean eglGetConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value) {
    return mesa().eglGetConfigAttrib ? mesa().eglGetConfigAttrib(display, config, attribute, value) : refuse(EGL_NOT_INITIALIZED);
}

const char* eglQueryString(EGLDisplay display, EGLint name) {
    if (!mesa().eglQueryString) {
        refuse(EGL_NOT_INITIALIZED);
        return nullptr;
    }
    return mesa().eglQueryString(display, name);
}

EGLint eglGetError(void) {
    EGLint mesaError = mesa().eglGetError ? mesa().eglGetError() : EGL_SUCCESS;
    EGLint error = t_bindingError != EGL_SUCCESS ? t_bindingError : mesaError;
    t_bindingError = EGL_SUCCESS;
    return error;
}

// GL calls reach Mesa unchanged. Without Mesa no context can ever be current, so they do nothing.
void glClear(GLbitfield mask) {
    if (mesa().glClear) mesa().glClear(mask);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (mesa().glClearColor) mesa().glClearColor(red, green, blue, alpha);
}

void glGetIntegerv(GLenum name, GLint* values) {
    if (mesa().glGetIntegerv) mesa().glGetIntegerv(name, values);
}

void glEnable(GLenum capability) {
    if (mesa().glEnable) mesa().glEnable(capability);
}

void glGenTextures(GLsizei count, GLuint* textures) {
    if (mesa().glGenTextures) mesa().glGenTextures(count, textures);
}

void glBindTexture(GLenum target, GLuint texture) {
    if (mesa().glBindTexture) mesa().glBindTexture(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format,
                  GLenum type, const GLvoid* pixels) {
    if (mesa().glTexImage2D) mesa().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const GLvoid* pixels) {
    if (mesa().glTexSubImage2D) mesa().glTexSubImage2D(target, level, xOffset, yOffset, width, height, format, type, pixels);
}

void glTexEnvx(GLenum target, GLenum name, GLfixed value) {
    if (mesa().glTexEnvx) mesa().glTexEnvx(target, name, value);
}

void glTexParameterx(GLenum target, GLenum name, GLfixed value) {
    if (mesa().glTexParameterx) mesa().glTexParameterx(target, name, value);
}

GLenum glGetError(void) { return mesa().glGetError ? mesa().glGetError() : static_cast<GLenum>(GL_INVALID_OPERATION); }

void glDeleteTextures(GLsizei count, const GLuint* textures) {
    if (mesa().glDeleteTextures) mesa().glDeleteTextures(count, textures);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (mesa().glColor4f) mesa().glColor4f(red, green, blue, alpha);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (mesa().glVertexPointer) mesa().glVertexPointer(size, type, stride, pointer);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (mesa().glDrawElements) mesa().glDrawElements(mode, count, type, indices);
}

void glClearDepthf(GLclampf depth) {
    if (mesa().glClearDepthf) mesa().glClearDepthf(depth);
}

void glEnableClientState(GLenum array) {
    if (mesa().glEnableClientState) mesa().glEnableClientState(array);
}

void glFinish(void) {
    if (mesa().glFinish) mesa().glFinish();
}

const GLubyte* glGetString(GLenum name) { return mesa().glGetString ? mesa().glGetString(name) : nullptr; }

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (mesa().glTexCoordPointer) mesa().glTexCoordPointer(size, type, stride, pointer);
}

void glBlendFunc(GLenum sourceFactor, GLenum destinationFactor) {
    if (mesa().glBlendFunc) mesa().glBlendFunc(sourceFactor, destinationFactor);
}

void glDisable(GLenum capability) {
    if (mesa().glDisable) mesa().glDisable(capability);
}

}  // extern "C"
