// Modules: the program, the kernel library and shared libraries by their handheld names.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "device/kernel.h"

namespace {

TEST(Modules, SharedLibrariesLoadByTheirHandheldName) {
    HMODULE module = LoadLibraryW(L"kerneltestlib.dll");
    ASSERT_NE(module, nullptr) << "GetLastError " << GetLastError();
    auto answer = reinterpret_cast<int (*)()>(GetProcAddressW(module, L"kernelTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    wchar_t name[1000];
    ASSERT_GT(GetModuleFileNameW(module, name, 1000), 0u);
    EXPECT_NE(std::wstring(name).find(L"\\libkerneltestlib.so"), std::wstring::npos);

    EXPECT_EQ(GetProcAddressW(module, L"noSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));  // a handle once freed is refused, not followed
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Modules, MissingLibrariesAndNamesFail) {
    EXPECT_EQ(LoadLibraryW(L"noSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(L"noSuchLibrary.dll"), nullptr);
}

TEST(Modules, KernelLibraryAnswersTheMemoryQuery) {
    HMODULE core = GetModuleHandleW(L"CoreDll.dll");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
    auto indexFromId = reinterpret_cast<PFN_GetProcessIndexFromID>(GetProcAddressW(core, L"GetProcessIndexFromID"));
    auto ioControl = reinterpret_cast<PFN_KernelLibIoControl>(GetProcAddressW(core, L"KernelLibIoControl"));
    ASSERT_NE(indexFromId, nullptr);
    ASSERT_NE(ioControl, nullptr);

    DWORD own[2] = {}, byId[2] = {};
    ASSERT_TRUE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, 0x42, own, sizeof own, nullptr));
    DWORD index = indexFromId(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentProcessId())));
    EXPECT_NE(index, 0x42u);
    ASSERT_TRUE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, index, byId, sizeof byId, nullptr));
    EXPECT_GT(own[1], 0u);
    EXPECT_GT(byId[1], 0u);
    EXPECT_GE(own[0], own[1]);  // virtual size holds the resident memory

    EXPECT_FALSE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, 0x42, own, 4, nullptr));  // output too small
    EXPECT_FALSE(ioControl(reinterpret_cast<HANDLE>(2), 8, nullptr, 0x42, own, sizeof own, nullptr));
}

TEST(Process, CommandLineHoldsTheArgumentsOnly) {
    std::wstring line = GetCommandLineW();
    EXPECT_NE(line.find(L"--gtest_filter"), std::wstring::npos);  // how CTest runs each test
    EXPECT_EQ(line.find(L"kernel_tests"), std::wstring::npos);
}

TEST(Process, DeviceDescriptionFitsTheBufferOrFails) {
    wchar_t text[1000];
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_GT(std::wstring(text).size(), 0u);
    wchar_t tiny[2];
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof tiny, tiny, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace

namespace {

TEST(Process, AnotherProcessNamesItsExecutable) {
    pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until exec has happened the child is still this test program: wait for the new image.
    std::wstring name;
    for (int attempt = 0; attempt < 200 && name.find(L"sleep") == std::wstring::npos; ++attempt) {
        HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(child));
        ASSERT_NE(process, nullptr);
        wchar_t buffer[1000] = L"";
        GetModuleFileNameW(reinterpret_cast<HMODULE>(process), buffer, 1000);
        CloseHandle(process);
        name = buffer;
        if (name.find(L"sleep") == std::wstring::npos) Sleep(5);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(name.substr(name.find_last_of(L'\\')), L"\\sleep.exe");

    EXPECT_EQ(OpenProcess(0, FALSE, 0x3FFFFFFF), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
