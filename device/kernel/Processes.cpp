// Handles to other processes, for their executable's name.
#include <climits>
#include <string>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "KernelObjects.h"
#include "Processes.h"
#include "device/host.h"
#include "device/kernel.h"

namespace device::kernel {
namespace {

class ProcessObject : public Object {
public:
    explicit ProcessObject(DWORD id) : m_id(id) {}
    // Waiting for another process to end is not offered: it never becomes signalled.
    bool signalled(DWORD) const override { return false; }
    DWORD m_id;
};

}  // namespace

bool processExecutable(HANDLE handle, std::string* path) {
    Object* object = retain(handle);
    auto* process = dynamic_cast<ProcessObject*>(object);
    if (object && !process) release(object);
    if (!process) return false;
    DWORD id = process->m_id;
    release(process);
    errno = 0;
    *path = device::processExecutable(id);
    if (path->empty()) device::setLastErrorFromErrno(errno);
    return true;
}

}  // namespace device::kernel

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    // Signal 0 only asks whether the process exists; EPERM means it does, owned by another user.
    if (processId == 0 || (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return device::kernel::registerObject(new device::kernel::ProcessObject(processId));
}
