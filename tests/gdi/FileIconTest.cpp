// SHGetFileInfoW(SHGFI_ICON) on a device with a window manager: the icon a window of this very
// process publishes in _NET_WM_ICON is the icon of this program's executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "device/fileinfo.h"
#include "device/host.h"
#include "support/DeviceSession.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(FileIcon, ComesFromTheWindowsOfTheExecutable) {
    taskreel::test::DeviceOptions options;
    options.apps = false;
    taskreel::test::DeviceSession session(options);
    ASSERT_TRUE(session.started()) << session.output();
    Display* display = XOpenDisplay(session.display().c_str());
    ASSERT_NE(display, nullptr);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Two sizes: 16 (all blue) and 64 (all half-transparent red); a 480-pixel screen asks for 64.
    std::vector<long> icon = {16, 16};
    icon.insert(icon.end(), 16 * 16, 0xFF0000FF);
    icon.push_back(64), icon.push_back(64);
    icon.insert(icon.end(), 64 * 64, 0x80FF0000);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    XMapWindow(display, window);
    XSync(display, False);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    ASSERT_TRUE(taskreel::test::waitUntil([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        bool listed = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 1024, False, XA_WINDOW, &type,
                               &format, &count, &left, &data) == Success && data != nullptr) {
            for (unsigned long i = 0; i < count; ++i) listed = listed || reinterpret_cast<unsigned long*>(data)[i] == window;
            XFree(data);
        }
        return listed;
    }, std::chrono::seconds(10)));

    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(device::devicePath(self).c_str(), 0, &info, 692, SHGFI_ICON), 0u);
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(info.hIcon, &parts));
    BITMAP colour{};
    GetObject(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 64);
    // Straight 0x80FF0000 premultiplies to 0x80800000.
    EXPECT_EQ(static_cast<const uint32_t*>(colour.bmBits)[0], 0x80800000u);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(info.hIcon);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace
