// Mesa's entry points for the binding, opened the first time a call needs them.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Host.h"

namespace device::gles {

namespace {

// llvmpipe rasterizes with as many threads as there are processors. The switcher's first frame
// after a call-up meets Matchbox and the X server busy with its window, and with one thread per
// core it waited for them: twice as many threads brought the wheel on screen about 2 ms sooner on
// the handheld's two cores (the invoke benchmark), at the same CPU per frame. Read when Mesa
// creates its screen; a value the user set is kept.
void chooseRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long threads = std::clamp(processors * 2, 2L, 16L);
    ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

}  // namespace

const Mesa& mesa() {
    static const Mesa bound = [] {
        chooseRasterizerThreads();
        Mesa m;
        device::SystemLibrary egl("libEGL.so.1");
        device::SystemLibrary gles("libGLESv1_CM.so.1");
        egl.bind("eglGetDisplay", m.eglGetDisplay);
        egl.bindOptional("eglGetPlatformDisplay", m.eglGetPlatformDisplay);
        egl.bind("eglCreateWindowSurface", m.eglCreateWindowSurface);
        egl.bind("eglQuerySurface", m.eglQuerySurface);
        egl.bindOptional("eglCreatePbufferSurface", m.eglCreatePbufferSurface);
        egl.bindOptional("eglSwapInterval", m.eglSwapInterval);
        gles.bind("glViewport", m.glViewport);
        gles.bindOptional("glTexSubImage2D", m.glTexSubImage2D);
        gles.bindOptional("glTexEnvx", m.glTexEnvx);
        gles.bindOptional("glReadPixels", m.glReadPixels);
#define DEVICE_GLES_BIND(name) (#name[0] == 'e' ? egl : gles).bind(#name, m.name);
        DEVICE_GLES_SAME_SIGNATURE(DEVICE_GLES_BIND)
#undef DEVICE_GLES_BIND
        return m;
    }();
    return bound;
}

}  // namespace device::gles
