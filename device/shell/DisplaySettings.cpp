// Display orientation as the current screen size against the device's natural size. X servers
// of the device cannot rotate; a display whose width and height are swapped is the rotated one,
// and turning the display means giving the screen the swapped size (RandR), which the window
// manager answers by laying the windows out again.
#include "device/x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"
#include "device/shell.h"

namespace x11 = device::x11;

namespace {

void naturalSize(Display* display, int width, int height, int& naturalWidth, int& naturalHeight) {
    auto size = x11::readCardinals(display, DefaultRootWindow(display), x11::atom(display, "_TASKREEL_NATURAL_SIZE"),
                                   XA_CARDINAL);
    if (size && size->size() == 2 && (*size)[0] > 0 && (*size)[1] > 0 && (*size)[0] < 65536 && (*size)[1] < 65536) {
        naturalWidth = static_cast<int>((*size)[0]);
        naturalHeight = static_cast<int>((*size)[1]);
        return;
    }
    // A handheld is a portrait device.
    naturalWidth = std::min(width, height);
    naturalHeight = std::max(width, height);
}

// The orientation last asked for, kept on the root so that every process of the device sees it:
// it tells DMDO_270 from DMDO_90 and DMDO_180 from DMDO_0, which sizes cannot.
Atom orientationAtom(Display* display) { return x11::atom(display, "_TASKREEL_ORIENTATION"); }

DWORD currentOrientation(Display* display) {
    int width = 0, height = 0, naturalWidth = 0, naturalHeight = 0;
    if (!x11::screenSize(display, width, height)) return DMDO_0;
    naturalSize(display, width, height, naturalWidth, naturalHeight);
    bool swapped = width != naturalWidth || height != naturalHeight;
    DWORD asked = DMDO_0;
    auto last = x11::readCardinals(display, DefaultRootWindow(display), orientationAtom(display), XA_CARDINAL);
    if (last && last->size() == 1) asked = static_cast<DWORD>((*last)[0]);
    bool askedSwapped = asked == DMDO_90 || asked == DMDO_270;
    if (swapped == askedSwapped && (asked == DMDO_0 || asked == DMDO_90 || asked == DMDO_180 || asked == DMDO_270)) {
        return asked;
    }
    return swapped ? DMDO_90 : DMDO_0;
}

// Gives the screen a new size within what the server allows; false when it cannot.
bool resizeScreen(Display* display, int width, int height) {
    int eventBase = 0, errorBase = 0, minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    Window root = DefaultRootWindow(display);
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight)) {
        return false;
    }
    if (width < minWidth || width > maxWidth || height < minHeight || height > maxHeight) return false;
    x11::ErrorTrap trap(display);
    // 96 dots per inch, for the millimetres RandR wants.
    XRRSetScreenSize(display, root, width, height, width * 254 / 960, height * 254 / 960);
    int newWidth = 0, newHeight = 0;
    return !trap.failed() && x11::screenSize(display, newWidth, newHeight) && newWidth == width && newHeight == height;
}

}  // namespace

namespace {

// On Wayland the output's turn is the compositor's (its transform, set by the phone's shell): the
// device reports the output as it is, upright, and turns nothing.
LONG waylandDisplaySettings(DEVMODEW* mode, DWORD flags) {
    int width = 0, height = 0;
    if (!device::wayland::connected() || !device::wayland::outputSize(width, height)) return DISP_CHANGE_FAILED;
    if (!mode) return DISP_CHANGE_BADPARAM;
    if (flags & CDS_TEST) {
        mode->dmDisplayOrientation = DMDO_0;
        mode->dmPelsWidth = static_cast<DWORD>(width);
        mode->dmPelsHeight = static_cast<DWORD>(height);
        mode->dmBitsPerPel = 32;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(mode->dmFields & DM_DISPLAYORIENTATION) || mode->dmDisplayOrientation == DMDO_0) return DISP_CHANGE_SUCCESSFUL;
    return DISP_CHANGE_BADMODE;
}

}  // namespace

LONG ChangeDisplaySettingsEx(LPCWSTR, DEVMODEW* mode, HWND, DWORD flags, LPVOID) {
    if (device::hostIsWayland()) return waylandDisplaySettings(mode, flags);
    x11::Connection* connection = x11::connection();
    if (!connection) return DISP_CHANGE_FAILED;
    Display* display = connection->display;
    if (!mode) return DISP_CHANGE_BADPARAM;
    int width = 0, height = 0;
    x11::screenSize(display, width, height);
    if (flags & CDS_TEST) {
        mode->dmDisplayOrientation = currentOrientation(display);
        mode->dmPelsWidth = static_cast<DWORD>(width);
        mode->dmPelsHeight = static_cast<DWORD>(height);
        mode->dmBitsPerPel = static_cast<DWORD>(DefaultDepth(display, connection->screen));
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
    DWORD wanted = mode->dmDisplayOrientation;
    if (wanted != DMDO_0 && wanted != DMDO_90 && wanted != DMDO_180 && wanted != DMDO_270) return DISP_CHANGE_BADPARAM;
    int naturalWidth = 0, naturalHeight = 0;
    naturalSize(display, width, height, naturalWidth, naturalHeight);
    bool wantSwapped = wanted == DMDO_90 || wanted == DMDO_270;
    bool swapped = width != naturalWidth || height != naturalHeight;
    if (wantSwapped != swapped && !resizeScreen(display, wantSwapped ? naturalHeight : naturalWidth,
                                                wantSwapped ? naturalWidth : naturalHeight)) {
        return DISP_CHANGE_BADMODE;
    }
    long value = static_cast<long>(wanted);
    XChangeProperty(display, DefaultRootWindow(display), orientationAtom(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display);
    return DISP_CHANGE_SUCCESSFUL;
}
