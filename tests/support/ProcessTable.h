// What /proc says about processes, for tests that check which processes a device left behind.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

namespace taskreel::test {

// The file's text; what could be read when the process ends meanwhile (reading a vanished
// process's file fails with ESRCH, which a standard stream would throw as an exception).
inline std::string procText(pid_t pid, const char* file) {
    std::string text;
    int fd = ::open(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Ended: gone, or a zombie that its new parent has not reaped yet.
inline bool processEnded(pid_t pid) {
    std::string stat = procText(pid, "stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

inline pid_t parentOf(pid_t pid) {
    std::string stat = procText(pid, "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // ") S PPID ...": the state, then the parent.
    return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

// When the process started, in clock ticks since boot (the 22nd field of its stat); 0 when gone.
inline unsigned long long startTimeOf(pid_t pid) {
    std::string stat = procText(pid, "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return std::strtoull(field.c_str(), nullptr, 10);
}

inline std::string nameOf(pid_t pid) {
    std::string name = procText(pid, "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// True when a process named `ancestor` (as /proc/PID/comm names it) started `pid`, or started a
// process that did.
inline bool isDescendantOf(pid_t pid, const std::string& ancestor) {
    for (pid_t up = parentOf(pid); up > 1; up = parentOf(up)) {
        if (nameOf(up).rfind(ancestor.substr(0, 15), 0) == 0) return true;
    }
    return false;
}

// Now, in the clock ticks of startTimeOf.
inline unsigned long long ticksSinceBoot() {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return static_cast<unsigned long long>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// Every live process started between `since` and `until` (see startTimeOf) whose environment
// holds `wanted` (NAME=VALUE).
inline std::vector<pid_t> processesWithEnvironment(const std::string& wanted, unsigned long long since = 0,
                                                   unsigned long long until = ~0ull) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = ::readdir(proc)) {
        pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0 || processEnded(pid)) continue;
        unsigned long long started = startTimeOf(pid);
        if (started < since || started > until) continue;
        std::string environment = procText(pid, "environ");
        for (size_t start = 0; start < environment.size();) {
            size_t end = environment.find('\0', start);
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(start, end - start, wanted) == 0) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    ::closedir(proc);
    return found;
}

// The processes whose environment names this X display: the device's programs, and whatever they
// started, all carry it. A process older than the display's server belongs to an earlier server
// that had the same number, and one started after the device was told to end may belong to a
// later one: `since` and `until` leave them out.
inline std::vector<pid_t> processesOnDisplay(const std::string& display, unsigned long long since,
                                             unsigned long long until = ~0ull) {
    return processesWithEnvironment("DISPLAY=" + display, since, until);
}

// The processes that carry a device's mark (scripts/device exports TASKREEL_DEVICE=ID to all it
// starts).
inline std::vector<pid_t> processesMarked(const std::string& deviceId) {
    return processesWithEnvironment("TASKREEL_DEVICE=" + deviceId);
}

// The running processes of the program at `path` (their /proc/PID/exe), zombies left out.
inline std::vector<pid_t> processesRunning(const std::string& path) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = ::readdir(proc)) {
        pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0 || processEnded(pid)) continue;
        char target[4096];
        std::string link = "/proc/" + std::to_string(pid) + "/exe";
        ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == path) found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

}  // namespace taskreel::test
