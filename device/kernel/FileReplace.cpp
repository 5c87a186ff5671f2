// Replacing a whole file safely: uniquely named temporary files, and putting one in the place of an
// existing file with that file's permissions and owner, through a symbolic link to its target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "FileReplace.h"
#include "device/host.h"
#include "device/kernel.h"

namespace {

constexpr unsigned kNumberRange = 0x10000;  // the handheld's temporary names carry four hex digits

// A starting number that differs between processes and calls, so that two programs rarely try
// the same name first; O_EXCL decides the race when they do.
unsigned firstNumber() {
    static unsigned s_nCalls = 0;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec) ^ (__atomic_add_fetch(&s_nCalls, 1u, __ATOMIC_RELAXED) * 40503u);
    return seed % (kNumberRange - 1) + 1;
}

bool failWith(int error) {
    device::setLastErrorFromErrno(error);
    return false;
}

// Copies the whole of `from` into a new file beside `target` and renames that over the target:
// for a link whose target lies on another file system, where one rename cannot do it.
bool replaceAcrossFileSystems(const std::string& from, const std::string& target, const struct stat& info) {
    using namespace device::kernel;
    int out = -1;
    std::string prefix = folderOf(target) + "/~rp";
    unsigned number = createUniqueFile(prefix, &out);
    if (number == 0) return false;
    std::string beside = numberedFileName(prefix, number);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool copied = in >= 0;
    char buffer[65536];
    ssize_t got = 0;
    while (copied && (got = ::read(in, buffer, sizeof buffer)) > 0) copied = ::write(out, buffer, static_cast<size_t>(got)) == got;
    copied = copied && got == 0;
    if (in >= 0) ::close(in);
    if (::fchown(out, info.st_uid, info.st_gid) != 0) {
        // Only the owner's programs or an administrator may give a file away; keep ours then.
    }
    copied = ::fchmod(out, info.st_mode & 07777) == 0 && copied;
    copied = ::fsync(out) == 0 && copied;
    int error = errno;
    copied = ::close(out) == 0 && copied;
    if (copied && ::rename(beside.c_str(), target.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    ::unlink(beside.c_str());
    errno = error ? error : EIO;
    return false;
}

bool takeShippedFilesPlace(const std::string& from, const std::string& target) {
    if (::rename(from.c_str(), target.c_str()) != 0) return failWith(errno);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace

namespace device::kernel {

std::string numberedFileName(const std::string& folderAndPrefix, unsigned number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", number);
    return folderAndPrefix + digits + ".tmp";
}

unsigned createUniqueFile(const std::string& folderAndPrefix, int* descriptor) {
    unsigned start = firstNumber();
    for (unsigned i = 0; i < kNumberRange - 1; ++i) {
        unsigned number = (start - 1 + i) % (kNumberRange - 1) + 1;
        int fd = ::open(numberedFileName(folderAndPrefix, number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (descriptor) *descriptor = fd;
            else ::close(fd);
            return number;
        }
        if (errno != EEXIST) return 0;
    }
    errno = EEXIST;
    return 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool replaceExistingFile(const std::string& from, const std::string& replaced) {
    char resolved[PATH_MAX];
    if (::realpath(replaced.c_str(), resolved) == nullptr) return false;
    struct stat info {};
    if (::stat(resolved, &info) != 0) return false;
    // The permission bits decide even for an administrator, whom access() would let through:
    // a file its owner made read-only is not to be replaced.
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0 || ::access(resolved, W_OK) != 0) {
        errno = EACCES;
        return false;
    }
    if (::chown(from.c_str(), info.st_uid, info.st_gid) != 0) {
        // Only the owner's programs or an administrator may give a file away; keep ours then.
    }
    if (::chmod(from.c_str(), info.st_mode & 07777) != 0) return false;
    if (::rename(from.c_str(), resolved) == 0) return true;
    if (errno != EXDEV) return false;
    return replaceAcrossFileSystems(from, resolved, info);
}

}  // namespace device::kernel

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
    if (pathName == nullptr || prefixString == nullptr || tempFileName == nullptr || unique != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The handheld uses at most three characters of the prefix.
    std::wstring prefix = std::wstring(prefixString).substr(0, 3);
    std::wstring folder = pathName;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    if (folder.size() + prefix.size() + 9 > MAX_PATH) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    unsigned number = device::kernel::createUniqueFile(device::hostPathToWrite(folder + prefix), nullptr);
    if (number == 0) {
        device::setLastErrorFromErrno(errno);
        return 0;
    }
    wchar_t digits[8];
    std::swprintf(digits, 8, L"%X", number);
    std::wstring result = folder + prefix + digits + L".tmp";
    result.copy(tempFileName, result.size());
    tempFileName[result.size()] = L'\0';
    SetLastError(ERROR_SUCCESS);
    return number;
}

BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved) {
    if (replaced == nullptr || replacement == nullptr || backup != nullptr || flags != 0 || exclude != nullptr || reserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = device::hostPathToWrite(replacement);
    std::string target = device::hostPathToWrite(replaced);
    // The user's first own copy of a file shipped beside the programs: the shipped file stays
    // as it is, and the replacement becomes the user's file.
    if (::access(target.c_str(), F_OK) != 0 && device::hostPath(replaced) != target) return takeShippedFilesPlace(from, target) ? TRUE : FALSE;
    if (!device::kernel::replaceExistingFile(from, target)) return failWith(errno);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
