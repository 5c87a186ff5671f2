// The kernel's own library, "coredll.dll": the entry points that programs look up by name
// rather than link against.
#pragma once

#include <string>

#include "device/kernel.h"

namespace device::kernel {

// The address of a "coredll.dll" export, or null when it has none of that name.
FARPROC coreLibraryExport(const std::wstring& name);

}  // namespace device::kernel
