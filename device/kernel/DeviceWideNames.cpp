// Device-wide names on flock: probing for an exclusive lock tells whether anyone else holds the
// name; a guard lock makes the probe and the switch to a shared lock one step for all creators.
#include "DeviceWideNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iomanip>
#include <sstream>

#include "device/host.h"

namespace device::kernel {
namespace {

// File names from arbitrary text: keep letters and digits, hex-encode everything else.
std::string fileNameFor(const std::wstring& name) {
    std::ostringstream out;
    for (wchar_t ch : name) {
        if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9')) {
            out << static_cast<char>(ch);
        } else {
            out << '%' << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(ch);
        }
    }
    return out.str();
}

class FileLock {
public:
    FileLock(const std::string& path, int operation) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd >= 0 && ::flock(m_fd, operation) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

}  // namespace

int openDeviceWideName(const std::wstring& name, bool* existed) {
    *existed = false;
    std::string folder = deviceRuntimeFolder();
    FileLock guard(folder + "/names.guard", LOCK_EX);
    if (!guard.held()) return -1;
    std::string path = folder + "/" + fileNameFor(name) + ".name";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) *existed = true;
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void closeDeviceWideName(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace device::kernel
