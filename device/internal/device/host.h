// Host-side helpers shared by the device layer's areas: text conversion between the programs'
// wide strings and Linux's UTF-8, the ANSI code page, device paths, and last-error reporting.
// Private to the device layer: the programs' targets do not have this folder on their include path.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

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
// ending in ".exe" maps to the host file without it when only that one exists. A name beside the
// programs, in a programs' folder the user cannot write, is the file the user sees there (see
// UserFolders): hostPath gives the one to read (and a name that is nowhere yet in the user's
// folder), hostPathToWrite the one to write, replace or delete.
std::string hostPath(std::wstring_view devicePath);
std::string hostPathToWrite(std::wstring_view devicePath);
// The host folders whose files a listing of the device folder shows, the first one's first.
std::vector<std::string> hostFoldersToList(std::wstring_view deviceFolder);
// Executables (regular files with an execute bit and no extension of their own) gain ".exe".
std::wstring devicePath(std::string_view hostPath);
bool isHostExecutable(const std::string& hostPath);

// The executable of a process, from /proc/PID/exe; empty when the process is gone or not ours to
// look at (errno tells which). The process's own executable is read once and kept.
std::string processExecutable(unsigned long pid);
const std::string& ownExecutable();

// Sets the last error from errno (ENOENT -> ERROR_FILE_NOT_FOUND, and so on).
void setLastErrorFromErrno(int error);

// The user's own folders beside a programs' folder the user cannot write (a package installed by
// the system): writes of a file directly in the programs' folder go to the user's folder of its
// kind, $XDG_CONFIG_HOME/taskreel (the settings file, temporary files, anything else) or
// $XDG_STATE_HOME/taskreel (report logs "*.Report.*" and profiles "*.Profile.*"); reads take the
// user's file when there is one, else the programs' folder's; a listing of the programs' folder
// shows the user's folders' files and then the programs' folder's, each name once. Inactive (every
// path as it is) when the programs' folder is writable, as for a copy the user installed.
class UserFolders {
public:
    UserFolders() = default;  // inactive
    UserFolders(std::string programFolder, std::string configFolder, std::string stateFolder);
    // From the running program's folder, its permissions and the user's XDG variables.
    static UserFolders forThisProcess();

    bool active() const { return !m_programFolder.empty(); }
    std::string toRead(const std::string& hostPath) const;
    std::string toWrite(const std::string& hostPath) const;  // makes the user's folder
    std::vector<std::string> foldersToList(const std::string& hostFolder) const;

private:
    bool besidePrograms(const std::string& hostPath) const;
    std::string userFile(const std::string& hostPath) const;

    std::string m_programFolder;
    std::string m_configFolder;
    std::string m_stateFolder;
};
// $XDG_CONFIG_HOME/taskreel (by default ~/.config/taskreel), whether the folder exists or not;
// "" without a home folder.
std::string userConfigFolder();
// Makes a folder of the user's and its missing parents, private to the user as XDG asks.
void makeUserFolders(const std::string& folder);

// Whether the device's host is a Wayland compositor rather than an X display, decided once per
// process: TASKREEL_HOST=wayland or x11 forces one; otherwise Wayland when WAYLAND_DISPLAY is set.
bool hostIsWayland();

// The folder for this device's runtime files (named mutexes and the like): a folder of the
// user's runtime directory keyed by the display (X's, or the Wayland compositor's), created on
// first use.
std::string deviceRuntimeFolder();

// A window handle is the window's X id (XID, 32 bits).
inline unsigned long xidOf(HWND window) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)); }
inline HWND hwndOf(unsigned long xid) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(xid)); }

}  // namespace device
