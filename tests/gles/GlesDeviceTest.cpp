// OpenGL ES through the device layer's "libGLES_CM.dll" on a bare 240x320 device (16-bit, or 24): the
// program's way in (LoadLibraryW by module name, the window DC as the native display, the window
// handle as the native window, the first config), a frame drawn from a screenshot-shaped 16-bit
// picture, and what the screen then shows, read back through GDI as the user would see it.
//
// The first config matters: Mesa's own first config is RGBA8888, which draws wrong colours on a
// 16-bit window without reporting any error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "device/gdi.h"
#include "device/user.h"
#include "render/GlesMath.h"
#include "render/MemoryDC.h"
#include "render/OpenGLBinding.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Mesa's llvmpipe leaves 112 bytes behind at exit once it has drawn with a texture, in a bare
// program too; the sanitizer build cannot tell them from ours, because the driver is unloaded by
// the time leaks are reported. Leak checking is off for this program alone (outside a sanitizer
// build nobody asks for these options).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

using taskreel::test::DeviceOptions;
using taskreel::test::DeviceSession;

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr int kTextureWidth = 256;
constexpr int kTextureHeight = 512;

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Rgb {
    int red, green, blue;
};

const Rgb kYellow{255, 255, 0};

bool near(const Rgb& a, const Rgb& b) {
    // A 5- or 6-bit channel read back at 8 bits is within 8 of the exact value.
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 && std::abs(a.blue - b.blue) <= 8;
}

::testing::AssertionResult shows(const Rgb& seen, const Rgb& expected) {
    if (near(seen, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "screen shows (" << seen.red << ", " << seen.green << ", " << seen.blue << "), expected ("
                                         << expected.red << ", " << expected.green << ", " << expected.blue << ")";
}

// One device for the whole program: the device layer and the binding each keep the X display
// they first opened for the life of the process. A build of this program may ask scripts/device
// for more (a server without shared memory) and for a screen of another depth (24 bits, as
// today's handhelds have).
#ifndef TASKREEL_GLES_DEVICE_OPTIONS
#define TASKREEL_GLES_DEVICE_OPTIONS ""
#endif
#ifndef TASKREEL_GLES_DEVICE_DEPTH
#define TASKREEL_GLES_DEVICE_DEPTH 16
#endif
constexpr int kDepth = TASKREEL_GLES_DEVICE_DEPTH;
DeviceSession* s_session = nullptr;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        s_session = new DeviceSession(DeviceOptions{kWidth, kHeight, false, false, "", TASKREEL_GLES_DEVICE_OPTIONS, kDepth});
    }
    void TearDown() override {
        delete s_session;
        s_session = nullptr;
    }
};
::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

class GlesFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_session->started()) << s_session->output();
        m_settings.loadDefaults();
        m_settings.m_bLog = false;
        s_pSettings = &m_settings;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.lpszClassName = L"GlesFrameTest";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, L"GlesFrameTest", L"GLES frame", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ShowWindow(m_window, SW_SHOW);
        ASSERT_TRUE(loadOpenGL()) << "libGLES_CM.so must lie beside the test program";
        m_hDC = GetDC(m_window);
        m_display = s_gles.eglGetDisplay(m_hDC);
        ASSERT_NE(m_display, EGL_NO_DISPLAY);
        EGLint major = 0, minor = 0;
        ASSERT_TRUE(s_gles.eglInitialize(m_display, &major, &minor)) << s_gles.eglGetError();
    }

    void TearDown() override {
        if (m_context) {
            s_gles.eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            s_gles.eglDestroyContext(m_display, m_context);
        }
        if (m_surface) s_gles.eglDestroySurface(m_display, m_surface);
        if (m_display) s_gles.eglTerminate(m_display);
        unloadOpenGL();
        if (m_hDC) ReleaseDC(m_window, m_hDC);
        if (m_window) DestroyWindow(m_window);
        s_pSettings = nullptr;
    }

    // The program's configuration: the first config, no attributes for the surface or context.
    void createContext(const std::vector<EGLint>& attributes = {EGL_NONE}) {
        EGLConfig configs[100] = {};
        EGLint count = 0;
        ASSERT_TRUE(s_gles.eglChooseConfig(m_display, attributes.data(), configs, 100, &count));
        ASSERT_GT(count, 0);
        m_surface = s_gles.eglCreateWindowSurface(m_display, configs[0], m_window, nullptr);
        ASSERT_NE(m_surface, EGL_NO_SURFACE) << s_gles.eglGetError();
        m_context = s_gles.eglCreateContext(m_display, configs[0], EGL_NO_CONTEXT, nullptr);
        ASSERT_NE(m_context, EGL_NO_CONTEXT) << s_gles.eglGetError();
        ASSERT_TRUE(s_gles.eglMakeCurrent(m_display, m_surface, m_surface, m_context)) << s_gles.eglGetError();
        EXPECT_NE(std::string(reinterpret_cast<const char*>(s_gles.glGetString(GL_VERSION))).find("OpenGL ES-CM 1."), std::string::npos);
    }

    // A screenshot-shaped picture drawn with GDI into the R5G6B5 bottom-up DIB section the back end
    // captures into, and placed in the texture as a capture is: quadrants red (top left), green
    // (top right), blue (bottom left), white.
    GLuint uploadQuadrantPicture() {
        ChMemoryDC picture;
        EXPECT_TRUE(picture.createTexelDibSelected(kWidth, kHeight));
        HDC memory = picture.dc();
        const struct {
            RECT area;
            COLORREF colour;
        } quadrants[] = {{{0, 0, kWidth / 2, kHeight / 2}, RGB(255, 0, 0)},
                         {{kWidth / 2, 0, kWidth, kHeight / 2}, RGB(0, 255, 0)},
                         {{0, kHeight / 2, kWidth / 2, kHeight}, RGB(0, 0, 255)},
                         {{kWidth / 2, kHeight / 2, kWidth, kHeight}, RGB(255, 255, 255)}};
        for (const auto& quadrant : quadrants) {
            HBRUSH brush = CreateSolidBrush(quadrant.colour);
            FillRect(memory, &quadrant.area, brush);
            DeleteObject(brush);
        }
        std::vector<uint16_t> texels(static_cast<size_t>(kTextureWidth) * kTextureHeight, 0);
        gles::placeTexels(static_cast<const uint16_t*>(picture.bits()), kWidth, kHeight, texels.data(), kTextureWidth);

        GLuint texture = 0;
        s_gles.glGenTextures(1, &texture);
        s_gles.glBindTexture(GL_TEXTURE_2D, texture);
        s_gles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureWidth, kTextureHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        EXPECT_EQ(s_gles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return texture;
    }

    // Clears to yellow and draws the picture at half scale in the middle of the screen; with a
    // back colour, dims the whole frame with it as the window manager's back quad does.
    void drawFrame(GLuint texture, unsigned int backColor) {
        // Bound afresh for every frame, as the switcher's frame does.
        s_gles.eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        EXPECT_TRUE(s_gles.eglMakeCurrent(m_display, m_surface, m_surface, m_context));
        s_gles.glClearColor(1.0f, 1.0f, 0.0f, 1.0f);  // kYellow
        s_gles.glClear(GL_COLOR_BUFFER_BIT);
        float vertices[16], coords[8];
        gles::quadVertices(kWidth / 2, kHeight / 2, 0.5f, kWidth, kHeight, vertices);
        gles::quadTexCoords(kWidth, kHeight, kTextureWidth, kTextureHeight, false, coords);
        s_gles.glDisable(GL_BLEND);
        s_gles.glEnable(GL_TEXTURE_2D);
        s_gles.glBindTexture(GL_TEXTURE_2D, texture);
        s_gles.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        s_gles.glEnableClientState(GL_VERTEX_ARRAY);
        s_gles.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        s_gles.glVertexPointer(4, GL_FLOAT, 0, vertices);
        s_gles.glTexCoordPointer(2, GL_FLOAT, 0, coords);
        s_gles.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, gles::kQuadIndices);
        if (gles::hasBackQuad(backColor)) {
            float back[16], backCoords[8], colour[4];
            gles::backQuad(back, backCoords);
            gles::backColour(backColor, colour);
            s_gles.glEnable(GL_BLEND);
            s_gles.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s_gles.glDisable(GL_TEXTURE_2D);
            s_gles.glColor4f(colour[0], colour[1], colour[2], colour[3]);
            s_gles.glVertexPointer(4, GL_FLOAT, 0, back);
            s_gles.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, gles::kQuadIndices);
        }
        EXPECT_EQ(s_gles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        s_gles.glFinish();
        s_gles.eglWaitGL();
        EXPECT_TRUE(s_gles.eglSwapBuffers(m_display, m_surface));
    }

    // The whole screen through GDI, as 0x00RRGGBB values, top row first.
    static std::vector<uint32_t> screen() {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xDEADBEEF);
        HDC screenDC = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (screenDC && dib) {
            HGDIOBJ old = SelectObject(memory, dib);
            BitBlt(memory, 0, 0, kWidth, kHeight, screenDC, 0, 0, SRCCOPY);
            const auto* source = static_cast<const uint32_t*>(bits);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
            SelectObject(memory, old);
        }
        if (dib) DeleteObject(dib);
        DeleteDC(memory);
        if (screenDC) ReleaseDC(nullptr, screenDC);
        return pixels;
    }

    static Rgb at(const std::vector<uint32_t>& pixels, int x, int y) {
        uint32_t value = pixels[static_cast<size_t>(y) * kWidth + x];
        return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)};
    }

    // Draws until the window, mapped and sized asynchronously, shows the frame's clear colour in
    // two opposite corners.
    std::vector<uint32_t> drawUntilShown(GLuint texture, unsigned int backColor, const Rgb& corner) {
        std::vector<uint32_t> pixels;
        taskreel::test::waitUntil(
            [&] {
                drawFrame(texture, backColor);
                pixels = screen();
                return near(at(pixels, 5, 5), corner) && near(at(pixels, kWidth - 5, kHeight - 5), corner);
            },
            std::chrono::seconds(10), std::chrono::milliseconds(100));
        return pixels;
    }

    // The quadrant picture at half scale in the middle (x 60..180, y 80..240), the clear colour
    // around it.
    static void expectQuadrantFrame(const std::vector<uint32_t>& pixels) {
        const struct {
            int x, y;
            Rgb colour;
            const char* what;
        } probes[] = {{5, 5, kYellow, "clear colour, top left"},
                      {235, 315, kYellow, "clear colour, bottom right"},
                      {55, 160, kYellow, "just left of the quad"},
                      {120, 245, kYellow, "just below the quad"},
                      {90, 120, {255, 0, 0}, "picture's top left"},
                      {150, 120, {0, 255, 0}, "picture's top right"},
                      {90, 200, {0, 0, 255}, "picture's bottom left"},
                      {150, 200, {255, 255, 255}, "picture's bottom right"},
                      {62, 82, {255, 0, 0}, "picture's top-left corner"},
                      {177, 237, {255, 255, 255}, "picture's bottom-right corner"}};
        for (const auto& probe : probes)
            EXPECT_TRUE(shows(at(pixels, probe.x, probe.y), probe.colour)) << probe.what << " at (" << probe.x << ", " << probe.y << ")";
    }

    Settings m_settings{SettingsOwner::Taskreel};
    HWND m_window = nullptr;
    HDC m_hDC = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

// Attribute lists for eglChooseConfig: the program's empty one, and ones under which EGL's own
// sort puts the deeper (24-bit) configs first, since they ask for colour bits.
class GlesConfigs : public GlesFrame, public ::testing::WithParamInterface<std::vector<EGLint>> {};

// The configs of the device's own visual come first, and none is lost by the reordering.
TEST_P(GlesConfigs, FirstConfigIsTheDevicesRgb565Visual) {
    const std::vector<EGLint>& attributes = GetParam();
    EGLint total = 0;
    ASSERT_TRUE(s_gles.eglChooseConfig(m_display, attributes.data(), nullptr, 0, &total));
    ASSERT_GT(total, 0);
    std::vector<EGLConfig> configs(static_cast<size_t>(total));
    EGLint count = 0;
    ASSERT_TRUE(s_gles.eglChooseConfig(m_display, attributes.data(), configs.data(), total, &count));
    EXPECT_EQ(count, total);

    Display* x = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(x, nullptr);
    VisualID deviceVisual = XVisualIDFromVisual(DefaultVisual(x, DefaultScreen(x)));
    XCloseDisplay(x);

    EGLint red = 0, green = 0, blue = 0, visual = 0;
    s_gles.eglGetConfigAttrib(m_display, configs[0], EGL_RED_SIZE, &red);
    s_gles.eglGetConfigAttrib(m_display, configs[0], EGL_GREEN_SIZE, &green);
    s_gles.eglGetConfigAttrib(m_display, configs[0], EGL_BLUE_SIZE, &blue);
    s_gles.eglGetConfigAttrib(m_display, configs[0], EGL_NATIVE_VISUAL_ID, &visual);
    EXPECT_EQ(static_cast<VisualID>(visual), deviceVisual);
    // 5-6-5 on the handheld's 16-bit screen, 8-8-8 on a 24-bit one.
    const bool deep = kDepth == 24;
    EXPECT_EQ(red, deep ? 8 : 5);
    EXPECT_EQ(green, deep ? 8 : 6);
    EXPECT_EQ(blue, deep ? 8 : 5);
}

// The picture keeps its orientation and colours, and the clear colour surrounds it.
TEST_P(GlesConfigs, TexturedQuadShowsThePictureInItsColours) {
    ASSERT_NO_FATAL_FAILURE(createContext(GetParam()));
    GLuint texture = uploadQuadrantPicture();
    expectQuadrantFrame(drawUntilShown(texture, 0, kYellow));
    s_gles.glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(AttributeLists, GlesConfigs,
                         ::testing::Values(std::vector<EGLint>{EGL_NONE}, std::vector<EGLint>{EGL_RED_SIZE, 1, EGL_NONE},
                                           std::vector<EGLint>{EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_GREEN_SIZE, 1, EGL_NONE}));

// A window that reaches its full size only after its surface was first bound (as a window
// manager may arrange) is still drawn whole: the viewport follows the surface.
TEST_F(GlesFrame, WindowGrownAfterTheFirstBindingIsDrawnWhole) {
    ASSERT_TRUE(MoveWindow(m_window, 0, 0, kWidth, kHeight / 2, TRUE));
    ASSERT_TRUE(taskreel::test::waitUntil([&] {
        RECT rect = {};
        return GetClientRect(m_window, &rect) && rect.bottom == kHeight / 2;
    }));
    ASSERT_NO_FATAL_FAILURE(createContext());
    GLuint texture = uploadQuadrantPicture();
    ASSERT_TRUE(MoveWindow(m_window, 0, 0, kWidth, kHeight, TRUE));
    ASSERT_TRUE(taskreel::test::waitUntil([&] {
        RECT rect = {};
        return GetClientRect(m_window, &rect) && rect.bottom == kHeight;
    }));
    expectQuadrantFrame(drawUntilShown(texture, 0, kYellow));
    s_gles.glDeleteTextures(1, &texture);
}

// The back quad at half-transparent black darkens everything under it to half brightness.
TEST_F(GlesFrame, BackQuadDimsTheFrame) {
    ASSERT_NO_FATAL_FAILURE(createContext());
    GLuint texture = uploadQuadrantPicture();
    const Rgb dimmedYellow{127, 127, 0};
    std::vector<uint32_t> pixels = drawUntilShown(texture, 0x80000000, dimmedYellow);
    EXPECT_TRUE(shows(at(pixels, 5, 5), dimmedYellow)) << "clear colour";
    EXPECT_TRUE(shows(at(pixels, 90, 120), {127, 0, 0})) << "picture's top left";
    EXPECT_TRUE(shows(at(pixels, 150, 200), {127, 127, 127})) << "picture's bottom right";
    s_gles.glDeleteTextures(1, &texture);
}

// A swap shows what was drawn into the surface bound on this thread: one that is not bound has no
// frame to show, and the swap says so instead of showing whatever is bound.
TEST_F(GlesFrame, ASurfaceNotBoundIsNotSwapped) {
    ASSERT_NO_FATAL_FAILURE(createContext());
    ASSERT_TRUE(s_gles.eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_FALSE(s_gles.eglSwapBuffers(m_display, m_surface));
    EXPECT_EQ(s_gles.eglGetError(), EGL_BAD_SURFACE);
}

// Kilobytes of the process's anonymous executable mappings: the code a driver generates.
long generatedCodeKb() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    long kb = 0;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions.find('x') == std::string::npos || !path.empty()) continue;
        size_t dash = range.find('-');
        kb += static_cast<long>((std::stoul(range.substr(dash + 1), nullptr, 16) - std::stoul(range.substr(0, dash), nullptr, 16)) / 1024);
    }
    return kb;
}

// The System V shared-memory segments this process made that still exist: a window surface's
// frame segment goes when its surface is destroyed (both sides let go of it).
long sharedSegmentsOfThisProcess() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    long count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, permissions = 0, size = 0, creator = 0;
        fields >> key >> id >> permissions >> size >> creator;
        if (fields && creator == static_cast<long>(getpid())) ++count;
    }
    return count;
}

// The switcher's restart loop in small: each pass draws a frame, destroys its context and surface,
// terminates EGL and unloads the binding, and the next pass loads and initialises it again. The
// driver's generated code must not pile up pass after pass (reloading Mesa's driver mapped a new
// executable heap each time and never gave the old one back), nor the surfaces' shared memory.
TEST_F(GlesFrame, PassAfterPassTheDriversGeneratedCodeDoesNotPileUp) {
    auto pass = [&] {
        ASSERT_NO_FATAL_FAILURE(createContext());
        GLuint texture = uploadQuadrantPicture();
        drawFrame(texture, 0x80000000);
        s_gles.glDeleteTextures(1, &texture);
        s_gles.eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        EXPECT_TRUE(s_gles.eglDestroyContext(m_display, m_context));
        EXPECT_TRUE(s_gles.eglDestroySurface(m_display, m_surface));
        m_context = EGL_NO_CONTEXT;
        m_surface = EGL_NO_SURFACE;
        EXPECT_TRUE(s_gles.eglTerminate(m_display));
        unloadOpenGL();
        ASSERT_TRUE(loadOpenGL());
        m_display = s_gles.eglGetDisplay(m_hDC);
        EGLint major = 0, minor = 0;
        ASSERT_TRUE(s_gles.eglInitialize(m_display, &major, &minor)) << s_gles.eglGetError();
    };
    ASSERT_NO_FATAL_FAILURE(pass());
    long afterFirst = generatedCodeKb();
    long segmentsAfterFirst = sharedSegmentsOfThisProcess();
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(pass());
    // Mesa may map a little more code as it goes; a driver reloaded with a heap of its own each
    // time would have added three heaps of 10 MB.
    EXPECT_LT(generatedCodeKb() - afterFirst, 10 * 1024);
    EXPECT_EQ(sharedSegmentsOfThisProcess(), segmentsAfterFirst);
}

// A window destroyed under its surface loses the frames drawn for it and nothing else: the
// binding goes on, and the same context then draws into a new window's surface.
TEST_F(GlesFrame, AWindowGoneUnderItsSurfaceLeavesTheBindingWorking) {
    ASSERT_NO_FATAL_FAILURE(createContext());
    GLuint texture = uploadQuadrantPicture();
    drawFrame(texture, 0);
    Window gone = static_cast<Window>(reinterpret_cast<uintptr_t>(m_window));
    ReleaseDC(m_window, m_hDC);
    m_hDC = nullptr;
    ASSERT_TRUE(DestroyWindow(m_window));
    m_window = nullptr;
    Display* x = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(x, nullptr);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ASSERT_TRUE(taskreel::test::waitUntil([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(x, gone, &attributes) == 0;
    }));
    XCloseDisplay(x);

    // A frame for the window that is gone: whatever EGL answers, it must answer.
    s_gles.eglMakeCurrent(m_display, m_surface, m_surface, m_context);
    s_gles.glClear(GL_COLOR_BUFFER_BIT);
    s_gles.eglSwapBuffers(m_display, m_surface);
    s_gles.eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_TRUE(s_gles.eglDestroySurface(m_display, m_surface));
    m_surface = EGL_NO_SURFACE;

    m_window = CreateWindowExW(0, L"GlesFrameTest", L"GLES frame again", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    ShowWindow(m_window, SW_SHOW);
    EGLConfig config = nullptr;
    EGLint count = 0;
    const EGLint none[] = {EGL_NONE};
    ASSERT_TRUE(s_gles.eglChooseConfig(m_display, none, &config, 1, &count));
    m_surface = s_gles.eglCreateWindowSurface(m_display, config, m_window, nullptr);
    ASSERT_NE(m_surface, EGL_NO_SURFACE) << s_gles.eglGetError();
    expectQuadrantFrame(drawUntilShown(texture, 0, kYellow));
    s_gles.glDeleteTextures(1, &texture);
}

}  // namespace
