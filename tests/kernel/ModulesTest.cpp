// Modules: the program, the kernel library and shared libraries by their handheld names.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "support/DeviceSession.h"

namespace {

// Checks how the kernel names and finds modules and processes: libraries and functions looked up
// by name, memory sizes, the command line, and the executable of another process. Two of the
// process tests need a real second process, so they fork, replace the child with exec and wait for
// it. The command-line test pairs with a second test that runs inside its child, and the two share
// an environment variable holding the path of a report file.
TEST(Modules, SharedLibrariesLoadByTheirHandheldName) {
    HMODULE module = LoadLibraryW(L"kerneltestlib.dll");
    ASSERT_NE(module, nullptr) << "GetLastError " << GetLastError();
    auto answer = reinterpret_cast<int (*)()>(GetProcAddressW(module, L"kernelTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    wchar_t name[1000];
    ASSERT_GT(GetModuleFileNameW(module, name, 1000), 0u);
    // The handheld name is mapped to a host file name: kerneltestlib.dll is loaded from
    // libkerneltestlib.so.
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
    // The answer is two DWORDs, virtual size first and resident memory second, asked for here with
    // 0x42 and below with the index found from the process ID.
    ASSERT_TRUE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, 0x42, own, sizeof own, nullptr));
    DWORD index = indexFromId(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentProcessId())));
    EXPECT_NE(index, 0x42u);
    ASSERT_TRUE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, index, byId, sizeof byId, nullptr));
    EXPECT_GT(own[1], 0u);
    EXPECT_GT(byId[1], 0u);
    EXPECT_GE(own[0], own[1]);  // virtual size holds the resident memory

    // Four bytes hold one DWORD where the answer needs two, 8 bytes.
    EXPECT_FALSE(ioControl(reinterpret_cast<HANDLE>(1), 8, nullptr, 0x42, own, 4, nullptr));  // output too small
    EXPECT_FALSE(ioControl(reinterpret_cast<HANDLE>(2), 8, nullptr, 0x42, own, sizeof own, nullptr));
}

// The command line of a process is its arguments without its own name, each with blanks quoted.
// This test program runs itself with known arguments, so the answer does not depend on how the
// runner started it; the child's half only writes what it was given.
constexpr const char* kCommandLineReport = "TASKREEL_COMMAND_LINE_REPORT";

TEST(Process, CommandLineReport) {
    const char* report = std::getenv(kCommandLineReport);
    // In an ordinary run the variable is not set and the test skips, so it writes a file only when
    // started by the parent below.
    if (report == nullptr) GTEST_SKIP() << "the child's half of CommandLineHoldsTheArgumentsOnly";
    std::ofstream(report) << device::toUtf8(GetCommandLineW());
}

TEST(Process, CommandLineHoldsTheArgumentsOnly) {
    char folder[] = "/tmp/taskreel-cmdline-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string report = std::string(folder) + "/line";
    // The child only sets the variable and execs. If exec fails, _exit keeps it from running on as
    // a second copy of the tests, and 127 reaches the parent as the status.
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kCommandLineReport, report.c_str(), 1);
        ::execl("/proc/self/exe", "kernel_tests", "--gtest_filter=Process.CommandLineReport", "two words", "plain",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Waiting for the child to end also makes sure the report is written and closed before it is
    // read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
    std::ifstream file(report);
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The program name kernel_tests is left out, and of the three arguments only the one with a
    // blank gets quotes.
    EXPECT_EQ(line, "--gtest_filter=Process.CommandLineReport \"two words\" plain");
    ::unlink(report.c_str());
    ::rmdir(folder);
}

TEST(Process, DeviceDescriptionFitsTheBufferOrFails) {
    wchar_t text[1000];
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_GT(std::wstring(text).size(), 0u);
    wchar_t tiny[2];
    // tiny has room for one character and a terminator, so the call must refuse rather than cut
    // the text short.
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
    // Tries every 5 milliseconds for up to 20 seconds; a process that cannot be opened counts as
    // not ready, and name keeps the last answer for the failure message.
    bool named = taskreel::test::waitUntil(
        [&] {
            HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(child));
            if (process == nullptr) return false;
            wchar_t buffer[1000] = L"";
            // A process handle in place of a module asks for that process's executable.
            GetModuleFileNameW(reinterpret_cast<HMODULE>(process), buffer, 1000);
            CloseHandle(process);
            name = buffer;
            return name.find(L"sleep") != std::wstring::npos;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Checked after the kill and waitpid, so a failure here leaves no child behind.
    ASSERT_TRUE(named) << "the child never named /bin/sleep as its executable; last: " << device::toUtf8(name);
    EXPECT_EQ(name.substr(name.find_last_of(L'\\')), L"\\sleep.exe");

    // This number is above the largest process ID Linux hands out, so no process can have it.
    EXPECT_EQ(OpenProcess(0, FALSE, 0x3FFFFFFF), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
