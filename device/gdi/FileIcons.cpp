// SHGetFileInfoW(SHGFI_ICON): the icon of an executable, from its running windows, else from its
// desktop entry and the icon theme, else a generic application icon drawn here.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ImageCodecs.h"
#include "Objects.h"
#include "device/fileinfo.h"
#include "device/host.h"
#include "device/raster.h"

namespace {

// Links are followed to the real file. When realpath fails, for example because the file does not
// exist, the path comes back unchanged, so callers always have a string to compare.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // Refuses empty files and those above 16 MiB (16 << 20 bytes). A failed tellg gives -1 and is
    // caught here too, before the size is used to allocate.
    if (size <= 0 || size > (16 << 20)) return false;
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The Icon= of the desktop entry whose Exec= runs this executable (by path or by name).
std::string desktopIconName(const std::string& executable) {
    // The system folders are searched before the user's own, and the first matching entry ends the
    // search.
    std::vector<std::string> folders = {"/usr/share/applications", "/usr/local/share/applications"};
    if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.local/share/applications");
    const std::string name = baseName(executable);
    for (const std::string& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) continue;
        std::string found;
        while (dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            // A name needs at least one character before the 8 of ".desktop". The length test
            // comes first because size() - 8 would wrap around on a shorter name.
            if (file.size() < 9 || file.compare(file.size() - 8, 8, ".desktop") != 0) continue;
            std::ifstream in(folder + "/" + file);
            std::string line, exec, icon;
            while (std::getline(in, line)) {
                // Keeps the command without its arguments: in "Exec=/usr/bin/foo %U" the space is
                // at 17, so 12 characters from 5 give "/usr/bin/foo". Without a space the count is
                // huge and substr stops at the line's end. The first Exec= and Icon= win over
                // later ones in the file.
                if (line.rfind("Exec=", 0) == 0 && exec.empty()) exec = line.substr(5, line.find(' ', 5) - 5);
                if (line.rfind("Icon=", 0) == 0 && icon.empty()) icon = line.substr(5);
            }
            if (!icon.empty() && !exec.empty() && (exec == executable || baseName(exec) == name)) {
                found = icon;
                break;
            }
        }
        // The break above leaves only the reading loop, so the folder is closed after a match as
        // well.
        closedir(dir);
        if (!found.empty()) return found;
    }
    return {};
}

// An icon file of the theme (PNG sizes only, nearest the preferred size first) or of pixmaps.
HICON themeIcon(const std::string& iconName, int preferredSize) {
    std::vector<std::string> candidates;
    if (!iconName.empty() && iconName[0] == '/') {
        candidates.push_back(iconName);
    } else if (!iconName.empty()) {
        // The preferred size goes first, then a fixed order. It may appear twice, which only
        // repeats a failed attempt.
        const int sizes[] = {preferredSize, 48, 64, 32, 128, 96, 256, 24, 22, 16};
        for (int size : sizes) {
            const std::string dim = std::to_string(size) + "x" + std::to_string(size);
            candidates.push_back("/usr/share/icons/hicolor/" + dim + "/apps/" + iconName + ".png");
        }
        candidates.push_back("/usr/share/pixmaps/" + iconName + ".png");
    }
    for (const std::string& path : candidates) {
        std::vector<uint8_t> bytes;
        // A file that is missing or does not decode just moves the search to the next candidate.
        if (readFile(path, bytes))
            if (HICON icon = device::createIconFromImage(bytes.data(), bytes.size())) return icon;
    }
    return nullptr;
}

// A generic application: a light window with a blue title bar and a dark frame.
HICON genericIcon(int size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
    // For size 64 the margin is 8, the border 2 and the bar 12: the window covers 8 to 55 both
    // ways, with the bar in rows 8 to 19.
    const int margin = size / 8, border = size >= 48 ? 2 : 1, bar = size / 5;
    for (int y = margin; y < size - margin; ++y)
        for (int x = margin; x < size - margin; ++x) {
            const bool edge = x < margin + border || x >= size - margin - border || y < margin + border ||
                              y >= size - margin - border;
            // Later tests overwrite earlier ones, so the frame lies over the bar. Pixels are
            // either opaque or wholly zero, so they already count as premultiplied.
            uint32_t colour = 0xFFF0F0F0u;
            if (y < margin + bar) colour = 0xFF3060C0u;
            if (edge) colour = 0xFF303030u;
            pixels[static_cast<size_t>(y) * size + x] = colour;
        }
    return device::createIcon(pixels.data(), size, size);
}

}  // namespace

// On success the caller owns info->hIcon and frees it with DestroyIcon, since each source creates
// a new icon.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT size, UINT flags) {
    if (path == nullptr || info == nullptr || size < sizeof(HICON) + sizeof(int) || (flags & SHGFI_ICON) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string executable = realPath(device::hostPath(path));
    int width = 0, height = 0, depth = 0;
    const bool large = !(flags & SHGFI_SMALLICON);
    // A 480x800 screen gives 64, or 32 for a small icon. A narrower or unknown screen gives 32, or
    // 16.
    int preferred = device::gdi::screenInfo(&width, &height, &depth) && std::min(width, height) >= 480 ? 64 : 32;
    if (!large) preferred /= 2;
    HICON icon = nullptr;
    std::vector<uint32_t> pixels;
    if (device::gdi::publishedWindowIcon(executable, preferred, pixels, &width, &height)) {
        // createIcon takes premultiplied pixels, because icons are drawn with the OVER operator.
        device::codecs::premultiply(pixels);
        icon = device::createIcon(pixels.data(), width, height);
    }
    if (icon == nullptr) icon = themeIcon(desktopIconName(executable), preferred);
    if (icon == nullptr) icon = genericIcon(preferred);
    if (icon == nullptr) return 0;
    info->hIcon = icon;
    info->iIcon = 0;
    return 1;
}
