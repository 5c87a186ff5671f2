// Host-side helpers shared by the device layer's areas: text conversion between the programs'
// wide strings and Linux's UTF-8, the ANSI code page, device paths, and last-error reporting.
// Private to the device layer: the programs' targets do not have this folder on their include path.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "device/types.h"

namespace device {

// wchar_t holds UTF-32 on Linux. Invalid UTF-8 bytes decode as U+FFFD.
std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

// Windows-1252, the device's ANSI code page. Characters it lacks encode as '?'.
std::string toAnsi(std::wstring_view text, bool* lostCharacters = nullptr);
std::wstring fromAnsi(std::string_view bytes);

// Wide printf with the handheld's rules ("%s" wide, "%S" narrow). The text is cut at `limit`
// characters; *complete (when given) says whether it was whole. Without a limit a call makes at
// most kMaxFormattedLength characters: 16 Mi characters, 32 MB on the handheld (a whole process's
// memory there), so nothing a handheld could print is cut.
constexpr size_t kMaxFormattedLength = size_t{1} << 24;
std::wstring formatWide(const wchar_t* format, va_list args, size_t limit = kMaxFormattedLength, bool* complete = nullptr);
// Where the arguments come from: a va_list, or for tests and fuzzing any other source.
class FormatArguments {
public:
    virtual ~FormatArguments() = default;
    virtual int nextInt() = 0;
    virtual long long nextLongLong() = 0;
    virtual double nextDouble() = 0;
    virtual long double nextLongDouble() = 0;
    virtual const wchar_t* nextWideString() = 0;
    virtual const char* nextNarrowString() = 0;
    virtual void* nextPointer() = 0;
};
std::wstring formatWide(const wchar_t* format, FormatArguments& args, size_t limit = kMaxFormattedLength, bool* complete = nullptr);

// Device path <-> host path. "\opt\app\bin\Prog.exe" <-> "/opt/app/bin/Prog". A device name
// ending in ".exe" maps to the host file without it when only that one exists.
std::string hostPath(std::wstring_view devicePath);
// Executables (regular files with an execute bit and no extension of their own) gain ".exe".
std::wstring devicePath(std::string_view hostPath);
bool isHostExecutable(const std::string& hostPath);

// The executable of a process, from /proc/PID/exe; empty when the process is gone or not ours to
// look at (errno tells which). The process's own executable is read once and kept.
std::string processExecutable(unsigned long pid);
const std::string& ownExecutable();

// Sets the last error from errno (ENOENT -> ERROR_FILE_NOT_FOUND, and so on).
void setLastErrorFromErrno(int error);

// The folder for this device's runtime files (named mutexes and the like): a folder of the
// user's runtime directory keyed by the X display, created on first use.
std::string deviceRuntimeFolder();

// A window handle is the window's X id (XID, 32 bits).
inline unsigned long xidOf(HWND window) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)); }
inline HWND hwndOf(unsigned long xid) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(xid)); }

}  // namespace device
