// Wide file streams and the file calls, on device paths.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/kernel.h"

namespace {

// The handheld's modes carry 't' for text; Linux has one kind of stream, so it is dropped. 'x'
// (with 'w': create a new file, fail when the name is taken) is kept.
std::string hostMode(const wchar_t* mode) {
    std::string result;
    for (const wchar_t* p = mode; *p; ++p) {
        if (*p == L'r' || *p == L'w' || *p == L'a' || *p == L'+' || *p == L'b' || *p == L'x') result += static_cast<char>(*p);
    }
    return result;
}

bool validMode(const std::string& mode) { return !mode.empty() && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a'); }

// A listing walks one or more host folders (the user's own beside the programs' folder), each
// name shown once: the first folder's file hides a file of the same name in a later one.
struct FindState {
    std::vector<std::string> folders;
    size_t next = 0;
    std::string folder;
    std::string pattern;
    DIR* directory = nullptr;
    std::set<std::string> shownNames;
    ~FindState() {
        if (directory) ::closedir(directory);
    }
    // Opens the next folder that can be read; false when none is left.
    bool openNextFolder() {
        if (directory) ::closedir(directory);
        directory = nullptr;
        while (directory == nullptr && next < folders.size()) {
            folder = folders[next++];
            directory = ::opendir(folder.c_str());
        }
        return directory != nullptr;
    }
};

FILETIME fileTimeOf(const struct timespec& when) {
    // 100-nanosecond intervals since 1601-01-01, as the handheld counts.
    constexpr uint64_t kEpochDifference = 11644473600ull;
    uint64_t ticks = (static_cast<uint64_t>(when.tv_sec) + kEpochDifference) * 10000000ull + when.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD attributesOf(const struct stat& info, const std::string& name) {
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Reads entries until one matches; fills data and returns true, or false at the end.
bool nextMatch(FindState& state, LPWIN32_FIND_DATAW data) {
    for (;;) {
        dirent* entry = state.directory ? ::readdir(state.directory) : nullptr;
        if (entry == nullptr) {
            if (!state.openNextFolder()) return false;
            continue;
        }
        std::string name = entry->d_name;
        if (name == "." || name == ".." || state.shownNames.count(name) != 0) continue;
        std::string full = state.folder + "/" + name;
        struct stat info {};
        if (::stat(full.c_str(), &info) != 0) continue;
        std::wstring shown = device::fromUtf8(name);
        if (device::isHostExecutable(full)) shown += L".exe";
        if (::fnmatch(state.pattern.c_str(), device::toUtf8(shown).c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
        *data = WIN32_FIND_DATAW{};
        data->dwFileAttributes = attributesOf(info, name);
        data->ftCreationTime = fileTimeOf(info.st_ctim);
        data->ftLastAccessTime = fileTimeOf(info.st_atim);
        data->ftLastWriteTime = fileTimeOf(info.st_mtim);
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_size) >> 32);
        data->nFileSizeLow = static_cast<DWORD>(info.st_size);
        if (shown.size() >= MAX_PATH) continue;  // a name the handheld could not hold
        shown.copy(data->cFileName, shown.size());
        state.shownNames.insert(name);
        return true;
    }
}

}  // namespace

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (path == nullptr || mode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string hostMode_ = hostMode(mode);
    if (!validMode(hostMode_)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool reading = hostMode_[0] == 'r' && hostMode_.find('+') == std::string::npos;
    std::string hostFile = reading ? device::hostPath(path) : device::hostPathToWrite(path);
    FILE* file = std::fopen(hostFile.c_str(), hostMode_.c_str());
    if (file == nullptr) device::setLastErrorFromErrno(errno);
    return file;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::unlink(device::hostPathToWrite(path).c_str()) != 0) {
        device::setLastErrorFromErrno(errno);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (path == nullptr || ::mkdir(device::hostPathToWrite(path).c_str(), 0755) != 0) {
        device::setLastErrorFromErrno(path ? errno : EINVAL);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    struct stat info {};
    if (path == nullptr || ::stat(device::hostPath(path).c_str(), &info) != 0) {
        device::setLastErrorFromErrno(path ? errno : EINVAL);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::wstring_view name(path);
    return attributesOf(info, device::toUtf8(name.substr(name.find_last_of(L'\\') + 1)));
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view text(pattern);
    size_t slash = text.find_last_of(L'\\');
    auto state = std::make_unique<FindState>();
    state->folders = slash == std::wstring_view::npos ? std::vector<std::string>{"."} : device::hostFoldersToList(text.substr(0, slash));
    for (std::string& folder : state->folders)
        if (folder.empty()) folder = "/";
    state->pattern = device::toUtf8(slash == std::wstring_view::npos ? text : text.substr(slash + 1));
    if (state->pattern == "*.*") state->pattern = "*";  // the handheld's "every file"
    // A folder that cannot be read is passed over (the user's own may not exist yet); the listing
    // fails when none can be.
    if (!state->openNextFolder()) {
        device::setLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
        return INVALID_HANDLE_VALUE;
    }
    if (!nextMatch(*state, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return state.release();
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    if (find == nullptr || find == INVALID_HANDLE_VALUE || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!nextMatch(*static_cast<FindState*>(find), data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (find == nullptr || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindState*>(find);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
    if (existingName == nullptr || newName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = device::hostPathToWrite(existingName);
    std::string to = device::hostPathToWrite(newName);
    struct stat info {};
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && ::stat(to.c_str(), &info) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        device::setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
