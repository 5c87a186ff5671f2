// "coredll.dll" exports answered from /proc.
//
// GetProcessIndexFromID turns a process id into the kernel's process index; index 0x42 stands for
// the calling process, so ids map to indexes above 0xFF where they can never meet it.
// KernelLibIoControl(library 1, code 8) fills two 32-bit words for a process index: the virtual
// size and the resident memory of the process, in bytes (clamped to 32 bits).
#include "CoreLibrary.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <map>

#include "device/host.h"

namespace device::kernel {
namespace {

constexpr DWORD kCurrentProcessIndex = 0x42;
constexpr DWORD kIndexBase = 0x100;
constexpr DWORD kMemoryLibrary = 1;
constexpr DWORD kProcessMemoryCode = 8;

DWORD processIndexFromId(HANDLE processId) {
    auto id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(processId));
    if (id > std::numeric_limits<DWORD>::max() - kIndexBase) return 0;
    return id + kIndexBase;
}

DWORD clampToWord(unsigned long long bytes) {
    return bytes > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(bytes);
}

// Reads the sizes in pages from /proc/PID/statm.
bool processMemory(DWORD index, DWORD words[2]) {
    std::string pid = index == kCurrentProcessIndex ? "self" : std::to_string(index - kIndexBase);
    if (index != kCurrentProcessIndex && index <= kIndexBase) return false;
    std::ifstream statm("/proc/" + pid + "/statm");
    unsigned long long sizePages = 0, residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return false;
    auto page = static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    words[0] = clampToWord(sizePages * page);
    words[1] = clampToWord(residentPages * page);
    return true;
}

BOOL kernelLibIoControl(HANDLE library, DWORD code, LPVOID, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) {
    if (reinterpret_cast<uintptr_t>(library) != kMemoryLibrary || code != kProcessMemoryCode) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    DWORD words[2];
    if (out == nullptr || outSize < sizeof words) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (!processMemory(inSize, words)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(out, words, sizeof words);
    if (returned) *returned = sizeof words;
    return TRUE;
}

}  // namespace

FARPROC coreLibraryExport(const std::wstring& name) {
    static const std::map<std::wstring, FARPROC> exports = {
        {L"GetProcessIndexFromID", reinterpret_cast<FARPROC>(&processIndexFromId)},
        {L"KernelLibIoControl", reinterpret_cast<FARPROC>(&kernelLibIoControl)},
    };
    auto it = exports.find(name);
    return it == exports.end() ? nullptr : it->second;
}

}  // namespace device::kernel
