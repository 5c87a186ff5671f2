// SHGetSpecialFolderPath: the Startup folder, the device's or the user's own (see device/shell.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"

namespace {

std::string userStartupFolder() {
    std::string folder = device::userConfigFolder();
    return folder.empty() ? std::string() : folder + "/Startup";
}

// The device's Startup folder: the one scripts/device names for its programs, else, on a display
// that scripts/device started (its state folder holds the device's id), the device's default one.
// A user's own session, on any other display, has the user's own Startup folder, whose programs
// the package's autostart entry runs at login.
std::string startupFolder() {
    const char* configured = std::getenv("TASKREEL_STARTUP_DIR");
    if (configured && *configured) return configured;
    std::string deviceState = device::deviceRuntimeFolder();
    struct stat info {};
    if (::stat((deviceState + "/device-id").c_str(), &info) == 0) return deviceState + "/Startup";
    std::string own = userStartupFolder();
    return own.empty() ? deviceState + "/Startup" : own;
}

}  // namespace

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    path[0] = 0;
    if (folder != CSIDL_STARTUP) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::string host = startupFolder();
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) {
        // The user's own Startup folder is the layer's to make, as the device's is scripts/device's.
        bool own = host == userStartupFolder();
        if (own) device::makeUserFolders(device::userConfigFolder());
        if ((!create && !own) || ::mkdir(host.c_str(), own ? 0700 : 0755) != 0) {
            device::setLastErrorFromErrno(errno);
            return FALSE;
        }
    }
    std::wstring text = device::devicePath(host);
    if (text.size() >= MAX_PATH) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    text.copy(path, text.size());
    path[text.size()] = 0;
    return TRUE;
}
