// Process handles as the module calls see them.
#pragma once

#include <string>

#include "device/types.h"

namespace device::kernel {

// True when the handle is a process handle; then `path` is its executable's host path, or empty
// (with the last error set) when the process's executable cannot be read.
bool processExecutable(HANDLE handle, std::string* path);

}  // namespace device::kernel
