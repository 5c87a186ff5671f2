// The program's command line, process id and the device description.
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "device/host.h"
#include "device/kernel.h"

namespace {

// The handheld hands a program its arguments without its own name; arguments with blanks are
// quoted so the line reads back the same way.
std::wstring readCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::wstring line;
    size_t start = raw.find('\0');
    while (start != std::string::npos && start + 1 < raw.size()) {
        size_t end = raw.find('\0', start + 1);
        std::string argument = raw.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (!line.empty()) line += L' ';
        std::wstring wide = device::fromUtf8(argument);
        line += wide.find(L' ') == std::wstring::npos ? wide : L"\"" + wide + L"\"";
        start = end;
    }
    return line;
}

std::wstring deviceDescription() {
    struct utsname name {};
    if (uname(&name) != 0) return L"Taskreel device";
    return device::fromUtf8(std::string("Taskreel device (") + name.sysname + " " + name.release + ", " + name.machine + ")");
}

bool copyText(const std::wstring& text, UINT sizeInBytes, LPVOID buffer) {
    size_t capacity = sizeInBytes / sizeof(WCHAR);
    if (buffer == nullptr || capacity <= text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    auto* out = static_cast<WCHAR*>(buffer);
    text.copy(out, text.size());
    out[text.size()] = 0;
    return true;
}

}  // namespace

LPWSTR GetCommandLineW() {
    static std::wstring line;
    static std::once_flag once;
    std::call_once(once, [] { line = readCommandLine(); });
    return line.data();
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// The size is the buffer's size in bytes, as the handheld takes it.
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID pvParam, UINT) {
    switch (action) {
    case SPI_GETOEMINFO: return copyText(deviceDescription(), param, pvParam) ? TRUE : FALSE;
    case SPI_GETPLATFORMTYPE: return copyText(L"PocketPC", param, pvParam) ? TRUE : FALSE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
