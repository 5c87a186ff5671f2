// The memory a process uses, asked of the kernel library by name as the handheld requires.
#include "device/kernel.h"
#include "diagnostics/Log.h"

namespace {

constexpr DWORD kCurrentProcessIndex = 0x42;
constexpr DWORD kMemoryLibrary = 1;
constexpr DWORD kProcessMemoryCode = 8;

}  // namespace

DWORD GetProcessMemoryUsage(DWORD dwProcessId) {
    HMODULE hCore = GetModuleHandleW(L"coredll.dll");
    if (hCore == nullptr) {
        trace(L"GetProcessMemoryUsage::GetModuleHandle fail, GetLastError: %d\n", GetLastError());
        return 0;
    }
    auto pGetProcessIndexFromID = reinterpret_cast<PFN_GetProcessIndexFromID>(GetProcAddressW(hCore, L"GetProcessIndexFromID"));
    if (pGetProcessIndexFromID == nullptr) {
        trace(L"GetProcessMemoryUsage::GetProcAddress(GetProcessIndexFromID) fail, GetLastError: %d\n", GetLastError());
        return 0;
    }
    auto pKernelLibIoControl = reinterpret_cast<PFN_KernelLibIoControl>(GetProcAddressW(hCore, L"KernelLibIoControl"));
    if (pKernelLibIoControl == nullptr) {
        trace(L"GetProcessMemoryUsage::GetProcAddress(KernelLibIoControl) fail, GetLastError: %d\n", GetLastError());
        return 0;
    }
    DWORD dwIndex = dwProcessId == 0 ? kCurrentProcessIndex
                                     : pGetProcessIndexFromID(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(dwProcessId)));
    DWORD aOutput[2] = {0, 0};
    // The process index travels in the place of the input size, as the kernel expects it.
    pKernelLibIoControl(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(kMemoryLibrary)), kProcessMemoryCode, nullptr, dwIndex, aOutput,
                        sizeof aOutput, nullptr);
    if (dwProcessId == 0) trace(L"### Process memory: %d\n", aOutput[1]);
    return aOutput[1];
}
