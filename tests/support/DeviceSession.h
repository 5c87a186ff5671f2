// A device of its own for a test: scripts/device starts it on a free display, the destructor
// stops exactly what was started. While it lives, DISPLAY and TASKREEL_STARTUP_DIR name it, so the
// device layer and every child process the test starts use this device; and unless the test
// named LEDs of its own, TASKREEL_LED_ROOT names an empty folder, so that a switcher run by the
// test never drives the machine's own LEDs.
//
// The host is named too: TASKREEL_HOST=x11 for an X11 device (and WAYLAND_DISPLAY unset, so that a
// developer's own Wayland desktop never turns an X11 device test into a Wayland one, nor takes the
// device's toolkit applications); for a Wayland device (DeviceOptions::wayland, phoc) DISPLAY is
// unset and WAYLAND_DISPLAY, XDG_RUNTIME_DIR (the device's private runtime folder), TASKREEL_INPUT
// (the input tool's socket, see WaylandInput.h) and TASKREEL_HOST=wayland name it. The destructor
// puts every one of these variables back as it found it.
//
// Run one session at a time: the device layer's connections follow DISPLAY, so a process may
// start a second device after the first one stopped (ctest runs every test case in a process of
// its own anyway).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace taskreel::test {

struct DeviceOptions {
    int width = 480;
    int height = 800;
    bool shell = true;       // matchbox-window-manager, the panel and the input panel
    bool apps = true;        // xclock, xlogo, xeyes, xcalc and the Startup folder's programs
    std::string startupDir;  // empty: the session's own folder
    std::string moreOptions;  // further options of scripts/device start, as one command-line text
    int depth = 16;           // bits per pixel of the screen: 16 or 24 (X11 only)
    // A Wayland device (phoc) instead of an X display: `shell` then means the input tool, `apps`
    // foot, galculator and mousepad and the Startup folder's programs.
    bool wayland = false;
};

class DeviceSession {
public:
    explicit DeviceSession(DeviceOptions options = {});
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    bool started() const { return !m_display.empty(); }
    // ":N"; for a Wayland device its name, wayland-N (what scripts/device stop takes)
    const std::string& display() const { return m_display; }
    const std::string& deviceId() const { return m_deviceId; }
    const std::string& startupDir() const { return m_startupDir; }
    // What scripts/device printed, for a failure message.
    const std::string& output() const { return m_output; }
    // The device's X server, as scripts/device recorded it; 0 when unknown. For tests that make
    // the display go away under a program.
    int serverPid() const;

private:
    struct SavedVariable {
        std::string name;
        bool had = false;
        std::string value;
    };
    void setVariable(const std::string& name, const char* value);  // null unsets
    void restoreVariables();
    void useOwnLeds();
    std::string m_display;
    std::string m_startupDir;
    std::string m_deviceId;
    std::string m_output;
    std::vector<SavedVariable> m_saved;  // each variable as it was before the session changed it
    std::string m_ledRoot;  // empty when the test's own LED root was kept
};

// The folder where scripts/device keeps a device's state (its processes, its logs); `display` is
// an X display or a Wayland device's name.
std::string deviceStateFolder(const std::string& display);

// Checks `condition` until it holds or `timeout` passes; returns its last answer. For tests only:
// the device layer itself never polls.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5),
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

}  // namespace taskreel::test
