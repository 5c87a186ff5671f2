// A Wayland compositor of the test's own: phoc on the headless back end with the pixman renderer
// (no GPU, no display), its output of the given size, its socket in a private runtime folder.
//
// The compositor is tied to the process that started it (it gets SIGKILL when that process ends),
// because the device layer's connection lasts as long as the process: stopping the compositor
// earlier would end the test program as a lost compositor ends any program of the layer. A test
// that wants exactly that calls kill().
#pragma once

#include <sys/types.h>

#include <string>

namespace taskreel::test {

class PhocSession {
public:
    PhocSession(int width, int height);
    ~PhocSession();
    PhocSession(const PhocSession&) = delete;
    PhocSession& operator=(const PhocSession&) = delete;

    // True once the compositor announced its display and its output.
    bool started() const { return !m_display.empty(); }
    const std::string& runtimeDir() const { return m_runtimeDir; }
    // "wayland-N", inside runtimeDir().
    const std::string& display() const { return m_display; }
    // What phoc printed, for a failure message.
    std::string log() const;
    // Points this process's device layer at the compositor (XDG_RUNTIME_DIR, WAYLAND_DISPLAY).
    void useInThisProcess() const;
    // Ends the compositor at once (SIGKILL) and reaps it.
    void kill();

private:
    pid_t m_pid = -1;
    std::string m_runtimeDir;
    std::string m_display;
};

}  // namespace taskreel::test
