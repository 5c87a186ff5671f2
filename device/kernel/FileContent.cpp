// A small text file's whole content, read and written so that the old content survives every
// failure of a write and no reader or second writer ever meets a write half done.
//
// Writers of one file take turns, and readers wait for a write in progress, through a lock on the
// file's folder: the folder stays the same object while the file is replaced by a new one, which
// a lock on the file itself would not. Only regular files are read or replaced: a pipe would hold
// an open for ever, and a device gives endless bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "FileReplace.h"
#include "device/host.h"
#include "device/kernel.h"

namespace {

using device::kernel::folderOf;

// How long a call waits for its turn. A write takes milliseconds; a writer that holds the lock for
// longer has been stopped, and must not stop every program that reads the file with it.
constexpr std::chrono::seconds kLockWait{5};

// Holds the turn-taking lock of a file's folder (or, where the folder cannot be opened, of the
// file itself, followed through its replacements) while it lives.
class ContentLock {
public:
    ContentLock(const std::string& path, int operation) {
        m_fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) {
            lock(operation);
            return;
        }
        lockFileItself(path, operation);
    }
    ~ContentLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing lets the lock go
    }
    ContentLock(const ContentLock&) = delete;
    ContentLock& operator=(const ContentLock&) = delete;

    // True when another holder kept the lock past the wait: the call then does nothing.
    bool timedOut() const { return m_bTimedOut; }

private:
    // flock has no time-out of its own: it is asked without waiting until the bound.
    void lock(int operation) {
        auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(m_fd, operation | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return;  // a file system without locks
            if (std::chrono::steady_clock::now() > deadline) {
                m_bTimedOut = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The file is locked, then looked at again: a writer that replaced it meanwhile left the lock
    // on a file that is no longer there, so the new one is locked instead.
    void lockFileItself(const std::string& path, int operation) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            struct stat named {}, locked {};
            if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
            m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0) return;
            lock(operation);
            if (m_bTimedOut) return;
            if (::fstat(m_fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
                locked.st_dev == named.st_dev)
                return;
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd = -1;
    bool m_bTimedOut = false;
};

bool failWith(int error) {
    device::setLastErrorFromErrno(error);
    return false;
}

// Opens a regular file without waiting: anything else is refused (EACCES) before it is opened.
int openRegular(const std::string& path, int flags, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EACCES;
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // What was opened is what was looked at, not something put at the name in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Reads up to `size` bytes; false with errno set on an error.
bool readUpTo(int fd, char* buffer, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool writeAllAt(int fd, const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// "<prefix><one to four hex digits>.tmp": the names this service gives its temporary files.
bool isOwnTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size() + 5 || name.size() > prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size() - 4; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'F'))) return false;
    return true;
}

// Temporary files of ours that a killed writer left behind. Called with the writers' lock held,
// so none of them is another writer's file in the making.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        struct stat info {};
        if (!isOwnTemporaryName(name, prefix)) continue;
        if (::fstatat(::dirfd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(directory), name.c_str(), 0);
    }
    ::closedir(directory);
}

// An existing file is replaced only when it is a regular file its owner may write and we may read:
// one we could not read would be replaced by content made without it.
bool mayReplace(const std::string& path, const struct stat& info) {
    return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), R_OK | W_OK) == 0;
}

// Takes the blocks `size` bytes need before a byte of the file changes, so that a full disk
// fails the write here; a file system that cannot reserve goes on and relies on the restore.
bool reserveRoom(int fd, size_t size) {
    return size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP;
}

// For a folder that takes no new file but holds a file we may write. Shorter content is padded
// with line ends to the old length, so that until the last cut the file reads as the new text
// followed by blank lines, never as the new text followed by the old one's tail; a failed write
// puts the old bytes back.
bool writeInPlace(const std::string& path, const std::string& bytes) {
    struct stat info {};
    int fd = openRegular(path, O_RDWR, info);
    if (fd < 0) return failWith(errno);
    std::string old(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    int error = 0;
    if (!readUpTo(fd, old.data(), old.size(), got) || !reserveRoom(fd, bytes.size())) error = errno;
    old.resize(got);
    std::string padded = bytes;
    if (padded.size() < old.size()) padded.append(old.size() - padded.size(), '\n');
    if (error == 0 && !writeAllAt(fd, padded, 0)) {
        error = errno;
        if (writeAllAt(fd, old, 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0) {
            // The old content is whole again.
        }
    }
    if (error == 0 && (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)) error = errno;
    ::close(fd);
    return error == 0 || failWith(error);
}

// Writes the content to a new file beside `path` and puts it in the file's place. Sets
// folderRefused when the folder takes no new file from us at all.
bool writeBeside(const std::string& path, const std::string& prefix, const std::string& bytes, bool exists, bool& folderRefused) {
    int fd = -1;
    std::string folderAndPrefix = folderOf(path) + "/" + prefix;
    unsigned number = device::kernel::createUniqueFile(folderAndPrefix, &fd);
    if (number == 0) {
        folderRefused = errno == EACCES || errno == EPERM;
        return failWith(errno);
    }
    std::string temporary = device::kernel::numberedFileName(folderAndPrefix, number);
    bool done = writeAllAt(fd, bytes, 0) && ::fsync(fd) == 0;
    int error = errno;
    done = ::close(fd) == 0 && done;
    if (done) {
        done = exists ? device::kernel::replaceExistingFile(temporary, path) : ::rename(temporary.c_str(), path.c_str()) == 0;
        error = errno;
    }
    if (done) return true;
    ::unlink(temporary.c_str());
    return failWith(error ? error : EIO);
}

}  // namespace

BOOL ReadFileContentW(LPCWSTR path, LPVOID buffer, DWORD size, LPDWORD bytesRead) {
    if (path == nullptr || (buffer == nullptr && size != 0) || bytesRead == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *bytesRead = 0;
    std::string host = device::hostPath(path);
    ContentLock lock(host, LOCK_SH);
    if (lock.timedOut()) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    struct stat info {};
    int fd = openRegular(host, O_RDONLY, info);
    if (fd < 0) return failWith(errno);
    size_t got = 0;
    char beyond = 0;
    size_t extra = 0;
    // The size a file claims is not trusted: the read itself must end within the bound.
    bool done = readUpTo(fd, static_cast<char*>(buffer), size, got) && readUpTo(fd, &beyond, 1, extra);
    int error = errno;
    ::close(fd);
    if (!done) return failWith(error);
    if (extra != 0) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    *bytesRead = static_cast<DWORD>(got);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFileContentW(LPCWSTR path, LPCVOID bytes, DWORD size, LPCWSTR temporaryPrefix) {
    if (path == nullptr || (bytes == nullptr && size != 0) || temporaryPrefix == nullptr || *temporaryPrefix == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Beside a programs' folder the user may not write, the file is the user's own copy.
    std::string host = device::hostPathToWrite(path);
    // The handheld's temporary names use at most three characters of the prefix.
    std::string prefix = device::toUtf8(std::wstring(temporaryPrefix).substr(0, 3));
    std::string content = size == 0 ? std::string() : std::string(static_cast<const char*>(bytes), size);
    ContentLock lock(host, LOCK_EX);
    if (lock.timedOut()) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    removeLeftovers(folderOf(host), prefix);
    struct stat info {};
    bool exists = ::stat(host.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return failWith(errno);
    if (exists && !mayReplace(host, info)) return failWith(EACCES);
    bool folderRefused = false;
    if (writeBeside(host, prefix, content, exists, folderRefused)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (!folderRefused || !exists) return FALSE;
    if (!writeInPlace(host, content)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
