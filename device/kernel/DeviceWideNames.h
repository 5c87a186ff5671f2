// Names that exist across every process of one device, for named mutexes: a process holds a
// shared lock on the name's file for as long as it has the object open. The kernel releases the
// lock of a crashed process, so a dead owner never leaves a stale name behind.
#pragma once

#include <string>

namespace device::kernel {

// Opens the name for this process. `existed` tells whether another process of the device had it
// open already. Returns a descriptor to pass to closeDeviceWideName, or -1 when the runtime
// folder cannot be used (the object then exists in this process only).
int openDeviceWideName(const std::wstring& name, bool* existed);
void closeDeviceWideName(int descriptor);

}  // namespace device::kernel
