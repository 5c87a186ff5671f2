// SHGetSpecialFolderPath: the device's Startup folder (see device/shell.h for where it lives).
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"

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
    const char* configured = std::getenv("TASKREEL_STARTUP_DIR");
    std::string host = configured && *configured ? configured : device::deviceRuntimeFolder() + "/Startup";
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) {
        if (!create || ::mkdir(host.c_str(), 0755) != 0) {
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
