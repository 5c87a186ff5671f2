// The calling thread's last error, and its translation from errno.
#include <cerrno>

#include "device/host.h"
#include "device/kernel.h"

namespace {
// Holds one error code for each thread, which SetLastError writes and GetLastError reads without
// clearing, and maps errno values left by failed host calls onto it.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD dwError) { t_lastError = dwError; }

namespace device {

void setLastErrorFromErrno(int error) {
    switch (error) {
    case 0: SetLastError(ERROR_SUCCESS); break;
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EACCES:
    case EPERM:
    case EROFS: SetLastError(ERROR_ACCESS_DENIED); break;
    case EBADF: SetLastError(ERROR_INVALID_HANDLE); break;
    case ENOMEM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case EEXIST: SetLastError(ERROR_ALREADY_EXISTS); break;
    case EINVAL: SetLastError(ERROR_INVALID_PARAMETER); break;
    case ENOSPC: SetLastError(112u); break;  // ERROR_DISK_FULL
    // An errno without its own case, such as EISDIR, still replaces the previous code, so a failed
    // call does not leave an older error behind.
    default: SetLastError(ERROR_INVALID_FUNCTION); break;
    }
}

}  // namespace device
