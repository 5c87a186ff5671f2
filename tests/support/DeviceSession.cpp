#include "DeviceSession.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace taskreel::test {
namespace {

std::string script() { return std::string(TASKREEL_SOURCE_DIR) + "/scripts/device"; }

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

std::string valueAfter(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return {};
}

}  // namespace

DeviceSession::DeviceSession(DeviceOptions options) {
    std::string command = script() + " start --size " + std::to_string(options.width) + "x" + std::to_string(options.height);
    if (options.wayland) {
        command += " --wayland --input-tool '" TASKREEL_WAYLAND_INPUT_TOOL "'";
    } else {
        command += " --depth " + std::to_string(options.depth);
    }
    if (!options.shell) command += " --server-only";
    if (options.shell && !options.apps) command += " --no-apps";
    if (!options.startupDir.empty()) command += " --startup-dir '" + options.startupDir + "'";
    if (!options.moreOptions.empty()) command += " " + options.moreOptions;
    // The X11 device's toolkit applications would prefer a developer's Wayland desktop.
    if (!options.wayland) setVariable("WAYLAND_DISPLAY", nullptr);
    m_output = run(command + " 2>&1");
    m_display = valueAfter(m_output, options.wayland ? "DEVICE=" : "DISPLAY=");
    m_startupDir = valueAfter(m_output, "TASKREEL_STARTUP_DIR=");
    m_deviceId = valueAfter(m_output, "DEVICE_ID=");
    if (m_display.empty()) {
        restoreVariables();
        return;
    }
    if (options.wayland) {
        setVariable("DISPLAY", nullptr);
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "TASKREEL_INPUT"}) {
            setVariable(name, valueAfter(m_output, std::string(name) + "=").c_str());
        }
        setVariable("TASKREEL_HOST", "wayland");
    } else {
        setVariable("DISPLAY", m_display.c_str());
        setVariable("TASKREEL_HOST", "x11");
    }
    setVariable("TASKREEL_STARTUP_DIR", m_startupDir.c_str());
    useOwnLeds();
}

void DeviceSession::setVariable(const std::string& name, const char* value) {
    bool known = false;
    for (const SavedVariable& saved : m_saved) known = known || saved.name == name;
    if (!known) {
        const char* before = std::getenv(name.c_str());
        m_saved.push_back({name, before != nullptr, before ? before : ""});
    }
    if (value) {
        ::setenv(name.c_str(), value, 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

void DeviceSession::restoreVariables() {
    for (const SavedVariable& saved : m_saved) {
        if (saved.had) {
            ::setenv(saved.name.c_str(), saved.value.c_str(), 1);
        } else {
            ::unsetenv(saved.name.c_str());
        }
    }
    m_saved.clear();
}

void DeviceSession::useOwnLeds() {
    if (std::getenv("TASKREEL_LED_ROOT") != nullptr) return;
    char pattern[] = "/tmp/taskreel-leds-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    m_ledRoot = pattern;
    ::setenv("TASKREEL_LED_ROOT", m_ledRoot.c_str(), 1);
}

DeviceSession::~DeviceSession() {
    if (m_display.empty()) return;
    // DISPLAY (or WAYLAND_DISPLAY) stops naming the device before the device stops: the device
    // layer ends a program whose display goes away while DISPLAY still names it, and this
    // process's own connections (threads of the test that still hold one) must be replaced quietly
    // instead.
    restoreVariables();
    if (!m_ledRoot.empty()) {
        ::unsetenv("TASKREEL_LED_ROOT");
        ::rmdir(m_ledRoot.c_str());
    }
    // The device's id: should its server have ended early and its number gone to another device,
    // the stop still ends this device's processes and leaves the other device alone.
    run(script() + " stop " + m_display + " '" + m_deviceId + "' >/dev/null 2>&1");
}

std::string deviceStateFolder(const std::string& display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string root = runtime && *runtime ? runtime : "/tmp/taskreel-" + std::to_string(::getuid());
    // While a Wayland device lives, XDG_RUNTIME_DIR is its private folder, STATE/runtime, inside the
    // user's folder that holds every device's state (as scripts/device sees it too).
    const std::string runtimeEnd = "/runtime";
    size_t device = root.rfind("/taskreel-device-wayland-");
    if (device != std::string::npos && root.size() > runtimeEnd.size() &&
        root.compare(root.size() - runtimeEnd.size(), runtimeEnd.size(), runtimeEnd) == 0 &&
        root.find('/', device + 1) == root.size() - runtimeEnd.size()) {
        root.erase(device);
    }
    return root + "/taskreel-device-" + display;
}

int DeviceSession::serverPid() const {
    // scripts/device keeps "PID START-TIME NAME" lines in the device's state folder.
    std::ifstream pids(deviceStateFolder(m_display) + "/pids");
    std::string line;
    while (std::getline(pids, line)) {
        std::istringstream fields(line);
        int pid = 0;
        std::string start, name;
        if (fields >> pid >> start && std::getline(fields >> std::ws, name) && name == "server") return pid;
    }
    return 0;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace taskreel::test
