// Which file a process runs, from /proc. Every area that needs it (module names, process handles,
// the class hint of a window, the icon a process publishes) asks here, so /proc is read in one
// place and the process's own executable only once.
#include <climits>
#include <string>
#include <unistd.h>

#include "device/host.h"

namespace device {

namespace {

std::string readLink(const std::string& link) {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string processExecutable(unsigned long pid) { return readLink("/proc/" + std::to_string(pid) + "/exe"); }

const std::string& ownExecutable() {
    // A program's executable does not change while it runs.
    static const std::string path = readLink("/proc/self/exe");
    return path;
}

}  // namespace device
