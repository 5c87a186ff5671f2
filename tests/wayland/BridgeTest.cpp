// The Wayland bridge on a real phoc of the test's own: what it reads of the compositor (the output,
// the toplevels), what it asks (close), what its surfaces show (read back through screen copy), and
// a compositor that dies under a program of the layer.
//
// The compositor is headless and has no input device, so it has no seat: nothing here can be
// activated, and the test says so (activate is refused without a seat).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PhocSession.h"
#include "device/wayland.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

namespace wl = device::wayland;
using Kind = wl::SurfaceEvent::Kind;

constexpr int kWidth = 720;
constexpr int kHeight = 1440;
// The bound of every wait for the compositor: generous, since a loaded machine may be slow, and
// never reached when all is well.
constexpr int kBoundMs = 10000;
constexpr std::chrono::milliseconds kBound{kBoundMs};

// The compositor of this test program, started on first use and kept until the program ends (the
// bridge's connection lasts as long as the process).
PhocSession& compositor() {
    static PhocSession* shared = [] {
        auto* session = new PhocSession(kWidth, kHeight);
        if (session->started()) session->useInThisProcess();
        return session;
    }();
    // The compositor itself ends with the program; its folder is removed just before.
    static const bool removedAtExit = std::atexit([] { std::system(("rm -rf '" + shared->runtimeDir() + "'").c_str()); }) == 0;
    (void)removedAtExit;
    return *shared;
}

// What a surface's sink received, for waiting on.
class SinkLog {
public:
    wl::SurfaceSink sink() {
        return [this](const wl::SurfaceEvent& event) {
            std::lock_guard held(m_lock);
            m_events.push_back(event);
            m_changed.notify_all();
        };
    }
    std::optional<wl::SurfaceEvent> waitFor(Kind kind) {
        std::unique_lock held(m_lock);
        std::optional<wl::SurfaceEvent> found;
        m_changed.wait_for(held, kBound, [&] {
            auto event = std::find_if(m_events.begin(), m_events.end(), [&](const auto& e) { return e.kind == kind; });
            if (event != m_events.end()) found = *event;
            return found.has_value();
        });
        return found;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<wl::SurfaceEvent> m_events;
};

// B,G,R of a pixel as 0xRRGGBB.
uint32_t pixelAt(const wl::ScreenPixels& pixels, int x, int y) {
    const uint8_t* p = pixels.bytes.data() + static_cast<size_t>(y) * pixels.stride + static_cast<size_t>(x) * 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

void fill(uint8_t* pixels, int stride, int left, int top, int width, int height, uint32_t rgb) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            uint8_t* p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            p[0] = rgb & 0xff;
            p[1] = (rgb >> 8) & 0xff;
            p[2] = (rgb >> 16) & 0xff;
            p[3] = 0xff;
        }
    }
}

// The handle of the toplevel with this title once the compositor lists it; 0 if it never does.
uint32_t waitForToplevel(const std::wstring& title) {
    uint32_t handle = 0;
    waitUntil(
        [&] {
            for (const auto& toplevel : wl::toplevels()) {
                if (toplevel.title == title) handle = toplevel.handle;
            }
            return handle != 0;
        },
        kBound);
    return handle;
}

// A window of the bridge, shown with one whole frame presented (the compositor maps a toplevel
// only once it has a buffer).
std::unique_ptr<wl::Surface> showWindow(const std::wstring& title, const std::string& appId, SinkLog& log) {
    auto window = wl::Surface::create(false, 320, 240, title, appId, log.sink());
    if (!window) return nullptr;
    window->show();
    int stride = 0, width = 0, height = 0;
    uint8_t* pixels = window->waitConfigured(kBoundMs) && window->size(width, height) ? window->beginFrame(stride, kBoundMs)
                                                                                       : nullptr;
    if (!pixels) return nullptr;
    fill(pixels, stride, 0, 0, width, height, 0x336699);
    window->present(0, 0, width, height);
    return window;
}

class WaylandBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(compositor().started()) << compositor().log();
        ASSERT_TRUE(wl::connected()) << compositor().log();
    }
};

TEST_F(WaylandBridgeTest, ReadsTheOutputSizeOfTheCompositorsConfiguration) {
    EXPECT_NE(wl::display(), nullptr);
    int width = 0, height = 0;
    ASSERT_TRUE(wl::outputSize(width, height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

TEST_F(WaylandBridgeTest, ListsItsOwnWindowWithTitleAndApplicationId) {
    SinkLog log;
    auto window = showWindow(L"Grüße", "taskreel.bridge-test", log);
    ASSERT_NE(window, nullptr);
    auto configured = log.waitFor(Kind::Configured);
    ASSERT_TRUE(configured.has_value());
    EXPECT_GT(configured->width, 0);
    EXPECT_GT(configured->height, 0);

    uint32_t handle = waitForToplevel(L"Grüße");
    ASSERT_GE(handle, wl::kToplevelBase);
    auto listed = wl::toplevel(handle);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->appId, "taskreel.bridge-test");

    // A new title reaches the list through the compositor.
    window->setTitle(L"Ανασκόπηση");
    EXPECT_TRUE(waitUntil([&] { return wl::toplevel(handle) && wl::toplevel(handle)->title == L"Ανασκόπηση"; }, kBound));
    // The compositor has no seat to activate anything on.
    EXPECT_FALSE(wl::activate(handle));
}

TEST_F(WaylandBridgeTest, WindowsNeverActivatedAreListedInTheOrderTheyAppeared) {
    SinkLog firstLog, secondLog;
    auto first = showWindow(L"First", "taskreel.bridge-test", firstLog);
    ASSERT_NE(first, nullptr);
    uint32_t firstHandle = waitForToplevel(L"First");
    auto second = showWindow(L"Second", "taskreel.bridge-test", secondLog);
    ASSERT_NE(second, nullptr);
    uint32_t secondHandle = waitForToplevel(L"Second");
    ASSERT_GT(secondHandle, firstHandle);

    std::vector<uint32_t> order;
    for (const auto& toplevel : wl::toplevels()) {
        EXPECT_FALSE(toplevel.activated) << "without a seat nothing is activated";
        if (toplevel.handle == firstHandle || toplevel.handle == secondHandle) order.push_back(toplevel.handle);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{firstHandle, secondHandle}));
    EXPECT_EQ(wl::activeToplevel(), 0u);
}

TEST_F(WaylandBridgeTest, CloseReachesTheWindowsSinkAndAGoneWindowsHandleNamesNothing) {
    SinkLog log;
    auto window = showWindow(L"Closing", "taskreel.bridge-test", log);
    ASSERT_NE(window, nullptr);
    uint32_t handle = waitForToplevel(L"Closing");
    ASSERT_NE(handle, 0u);

    ASSERT_TRUE(wl::close(handle));
    EXPECT_TRUE(log.waitFor(Kind::Closed).has_value());

    // The program answers by hiding the window: it leaves the list, and its handle names nothing.
    window->hide();
    EXPECT_TRUE(waitUntil([&] { return !wl::toplevel(handle).has_value(); }, kBound));
    EXPECT_FALSE(wl::close(handle));
    EXPECT_FALSE(wl::setMinimized(handle, true));

    // Shown again it is another toplevel, with a handle never used before.
    ASSERT_TRUE(window->waitConfigured(0) == false);
    SinkLog again;
    auto second = showWindow(L"Closing", "taskreel.bridge-test", again);
    ASSERT_NE(second, nullptr);
    uint32_t next = waitForToplevel(L"Closing");
    EXPECT_GT(next, handle);
}

TEST_F(WaylandBridgeTest, FullScreenSurfaceIsWhatTheScreenShowsUntilHidden) {
    SinkLog log;
    auto surface = wl::Surface::create(true, 0, 0, L"Switcher", "taskreel", log.sink());
    ASSERT_NE(surface, nullptr);
    surface->show();
    ASSERT_TRUE(surface->waitConfigured(kBoundMs));
    int width = 0, height = 0;
    ASSERT_TRUE(surface->size(width, height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    auto configured = log.waitFor(Kind::Configured);
    ASSERT_TRUE(configured.has_value());
    EXPECT_EQ(configured->width, kWidth);
    EXPECT_EQ(configured->height, kHeight);

    constexpr uint32_t kBackground = 0xc08030;
    constexpr uint32_t kPatch = 0x20e040;
    int stride = 0;
    uint8_t* pixels = surface->beginFrame(stride, kBoundMs);
    ASSERT_NE(pixels, nullptr);
    fill(pixels, stride, 0, 0, width, height, kBackground);
    surface->present(0, 0, width, height);
    ASSERT_TRUE(surface->waitFrame(kBoundMs));

    wl::ScreenPixels screen;
    ASSERT_TRUE(wl::copyScreen(screen, kBoundMs));
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {kWidth / 2, kHeight / 2}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
        EXPECT_EQ(pixelAt(screen, x, y), kBackground) << "at " << x << "," << y;
    }

    // Only a patch is redrawn and damaged: the rest of the frame is still the last one's.
    pixels = surface->beginFrame(stride, kBoundMs);
    ASSERT_NE(pixels, nullptr);
    fill(pixels, stride, 100, 200, 50, 60, kPatch);
    surface->present(100, 200, 50, 60);
    ASSERT_TRUE(surface->waitFrame(kBoundMs));
    ASSERT_TRUE(wl::copyScreen(screen, kBoundMs));
    EXPECT_EQ(pixelAt(screen, 100, 200), kPatch);
    EXPECT_EQ(pixelAt(screen, 149, 259), kPatch);
    EXPECT_EQ(pixelAt(screen, 99, 200), kBackground);
    EXPECT_EQ(pixelAt(screen, 150, 259), kBackground);
    EXPECT_EQ(pixelAt(screen, kWidth / 2, kHeight / 2), kBackground);

    surface->hide();
    EXPECT_FALSE(surface->shown());
    EXPECT_EQ(surface->beginFrame(stride, 0), nullptr);
    EXPECT_TRUE(waitUntil(
        [&] { return wl::copyScreen(screen, kBoundMs) && pixelAt(screen, kWidth / 2, kHeight / 2) != kBackground; },
        kBound));
}

// A window keeps its wl_surface through hide and show (EGL wraps it once, before the window is
// first shown), and each show puts it back on the screen and in the task list as the first did.
struct KeptSurfaceCase {
    const char* name;
    bool fullScreen;
};

void PrintTo(const KeptSurfaceCase& test, std::ostream* out) { *out << test.name; }

class WaylandBridgeKeptSurfaceTest : public WaylandBridgeTest, public ::testing::WithParamInterface<KeptSurfaceCase> {};

TEST_P(WaylandBridgeKeptSurfaceTest, AHiddenAndShownWindowKeepsItsSurface) {
    const bool fullScreen = GetParam().fullScreen;
    const std::wstring title = fullScreen ? L"Kept overlay" : L"Kept window";
    SinkLog log;
    auto window = wl::Surface::create(fullScreen, 320, 240, title, "taskreel.bridge-test", log.sink());
    ASSERT_NE(window, nullptr);
    wl_surface* const made = window->wlSurface();
    ASSERT_NE(made, nullptr) << "the surface exists before the window is first shown";

    // Whether the window is on the screen (an overlay: its colour in the middle of the output) or
    // listed (a toplevel: by its title).
    auto visible = [&](uint32_t colour) {
        if (!fullScreen) {
            const std::vector<wl::Toplevel> listed = wl::toplevels();
            return std::any_of(listed.begin(), listed.end(), [&](const wl::Toplevel& t) { return t.title == title; });
        }
        wl::ScreenPixels screen;
        return wl::copyScreen(screen, kBoundMs) && pixelAt(screen, kWidth / 2, kHeight / 2) == colour;
    };
    for (uint32_t colour : {0x4070a0u, 0xa07040u}) {
        SCOPED_TRACE(colour);
        window->show();
        ASSERT_TRUE(window->waitConfigured(kBoundMs));
        int width = 0, height = 0, stride = 0;
        ASSERT_TRUE(window->size(width, height));
        uint8_t* pixels = window->beginFrame(stride, kBoundMs);
        ASSERT_NE(pixels, nullptr);
        fill(pixels, stride, 0, 0, width, height, colour);
        window->present(0, 0, width, height);
        // The compositor's frame callback comes only for a surface it shows.
        EXPECT_TRUE(window->waitFrame(kBoundMs));
        EXPECT_TRUE(waitUntil([&] { return visible(colour); }, kBound));
        EXPECT_EQ(window->wlSurface(), made);

        window->hide();
        EXPECT_FALSE(window->shown());
        EXPECT_EQ(window->wlSurface(), made);
        EXPECT_TRUE(waitUntil([&] { return !visible(colour); }, kBound));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaylandBridgeKeptSurfaceTest,
                         ::testing::Values(KeptSurfaceCase{"Overlay", true}, KeptSurfaceCase{"Toplevel", false}),
                         [](const ::testing::TestParamInfo<KeptSurfaceCase>& test) { return std::string(test.param.name); });

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WaylandCompositorLossTest, EndsTheProgramWithOneLineAndStatusOne) {
    PhocSession lost(480, 800);
    ASSERT_TRUE(lost.started()) << lost.log();
    std::string output = lost.runtimeDir() + "/child.log";
    ChildProcess child(WAYLAND_LOSS_CHILD, {lost.runtimeDir(), lost.display()}, output);
    ASSERT_TRUE(waitUntil([&] { return readText(output) == "ready\n"; }, kBound)) << readText(output);

    lost.kill();
    EXPECT_EQ(child.waitForExit(kBoundMs), 1);
    EXPECT_EQ(readText(output), "ready\nwayland_loss_child: the Wayland compositor " + lost.display() + " was lost\n");
}

}  // namespace
}  // namespace taskreel::test
