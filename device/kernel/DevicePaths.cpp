// Device paths: the programs name files the handheld's way, with backslashes and ".exe" on every
// executable. "\opt\taskreel\bin\Taskreel.exe" is the host file /opt/taskreel/bin/Taskreel.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "device/host.h"

namespace {

bool hostFileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool endsWithExe(std::string_view path) {
    if (path.size() < 4) return false;
    std::string_view tail = path.substr(path.size() - 4);
    return tail[0] == '.' && std::tolower(tail[1]) == 'e' && std::tolower(tail[2]) == 'x' && std::tolower(tail[3]) == 'e';
}

}  // namespace

namespace device {

bool isHostExecutable(const std::string& hostPath) {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return false;
    // Scripts and libraries with an extension of their own keep their name.
    std::string_view name = hostPath;
    name = name.substr(name.find_last_of('/') + 1);
    return name.find('.') == std::string_view::npos;
}

// The host file a device path names as it is, before the user's own folders are considered.
static std::string plainHostPath(std::wstring_view devicePath) {
    std::string path = toUtf8(devicePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (endsWithExe(path) && !hostFileExists(path)) {
        std::string bare = path.substr(0, path.size() - 4);
        if (hostFileExists(bare)) return bare;
    }
    return path;
}

std::string hostPath(std::wstring_view devicePath) { return UserFolders::forThisProcess().toRead(plainHostPath(devicePath)); }

std::string hostPathToWrite(std::wstring_view devicePath) {
    return UserFolders::forThisProcess().toWrite(plainHostPath(devicePath));
}

std::vector<std::string> hostFoldersToList(std::wstring_view deviceFolder) {
    return UserFolders::forThisProcess().foldersToList(plainHostPath(deviceFolder));
}

std::wstring devicePath(std::string_view hostPath) {
    std::string path(hostPath);
    bool executable = isHostExecutable(path);
    std::replace(path.begin(), path.end(), '/', '\\');
    std::wstring result = fromUtf8(path);
    if (executable && !endsWithExe(path)) result += L".exe";
    return result;
}

bool hostIsWayland() {
    static const bool wayland = [] {
        const char* forced = std::getenv("TASKREEL_HOST");
        if (forced != nullptr && std::string_view(forced) == "wayland") return true;
        if (forced != nullptr && std::string_view(forced) == "x11") return false;
        const char* display = std::getenv("WAYLAND_DISPLAY");
        return display != nullptr && *display != 0;
    }();
    return wayland;
}

std::string deviceRuntimeFolder() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::string root = base && *base ? std::string(base) : "/tmp/taskreel-" + std::to_string(::getuid());
    ::mkdir(root.c_str(), 0700);
    // One folder per display (the X display, or the Wayland compositor's socket), so two devices on
    // one machine never share named objects.
    const char* display = std::getenv(hostIsWayland() ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::string key = display && *display ? display : "none";
    std::replace(key.begin(), key.end(), '/', '_');
    std::string folder = root + "/taskreel-device-" + key;
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

}  // namespace device
