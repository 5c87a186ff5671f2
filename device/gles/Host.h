// What the binding's parts share: Mesa's entry points, opened when the first call needs them, and
// on X11 the device's X display, which the binding opens once and Mesa identifies its EGL display
// by (on Wayland the display is the bridge's connection: WaylandWindow.h).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "device/gles.h"
#include "device/library.h"

namespace device::gles {

// The signatures Mesa publishes where they differ from the handheld's: its native display is an
// Xlib Display and its native window an X window id.
using GetDisplayProc = EGLDisplay (*)(void* nativeDisplay);
using GetPlatformDisplayProc = EGLDisplay (*)(unsigned platform, void* nativeDisplay, const intptr_t* attributes);
using CreateWindowSurfaceProc = EGLSurface (*)(EGLDisplay, EGLConfig, unsigned long window, const EGLint*);
using SwapIntervalProc = EGLBoolean (*)(EGLDisplay, EGLint interval);
using CreatePbufferSurfaceProc = EGLSurface (*)(EGLDisplay, EGLConfig, const EGLint* attributes);
using QuerySurfaceProc = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint attribute, EGLint* value);
using ViewportProc = void (*)(GLint x, GLint y, GLsizei width, GLsizei height);
using ReadPixelsProc = void (*)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

constexpr EGLint kSurfaceHeight = 0x3056;  // EGL_HEIGHT
constexpr EGLint kSurfaceWidth = 0x3057;   // EGL_WIDTH

struct Mesa {
    GetDisplayProc eglGetDisplay = nullptr;
    GetPlatformDisplayProc eglGetPlatformDisplay = nullptr;
    CreateWindowSurfaceProc eglCreateWindowSurface = nullptr;
    QuerySurfaceProc eglQuerySurface = nullptr;
    ViewportProc glViewport = nullptr;
    // Beyond what the programs must have: the callers do without them.
    decltype(&::glTexSubImage2D) glTexSubImage2D = nullptr;
    decltype(&::glTexEnvx) glTexEnvx = nullptr;
    CreatePbufferSurfaceProc eglCreatePbufferSurface = nullptr;
    SwapIntervalProc eglSwapInterval = nullptr;
    ReadPixelsProc glReadPixels = nullptr;
#define DEVICE_GLES_SAME_SIGNATURE(X)                                                                           \
    X(eglInitialize) X(eglChooseConfig) X(eglCreateContext) X(eglMakeCurrent) X(eglWaitGL) X(eglSwapBuffers)        \
    X(eglDestroyContext) X(eglDestroySurface) X(eglTerminate) X(eglGetConfigAttrib) X(eglQueryString) X(eglGetError) \
    X(glClear) X(glClearColor) X(glGetIntegerv) X(glEnable) X(glGenTextures) X(glBindTexture) X(glTexImage2D)      \
    X(glTexParameterx) X(glGetError) X(glDeleteTextures) X(glColor4f) X(glVertexPointer) X(glDrawElements)        \
    X(glClearDepthf) X(glEnableClientState) X(glFinish) X(glGetString) X(glTexCoordPointer) X(glBlendFunc)       \
    X(glDisable)
    DEVICE_GLES_SAME_SIGNATURE(DEVICE_LIBRARY_FUNCTION)
};

// Mesa's libraries, opened on first use and kept for the life of the process (as this library is).
// Each entry point is checked where it is called, so EGL works without the GL library and the
// other way round; one that cannot be opened is reported once on standard error.
const Mesa& mesa();

// The device's X display, opened once (null when there is none).
Display* deviceDisplay();

// Ends the program when the device's display went away under Mesa.
void checkDisplay();

// Fails a call that never reached Mesa with `error`, which the next eglGetError reports.
EGLBoolean eglRefuse(EGLint error);

}  // namespace device::gles
