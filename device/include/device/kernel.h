// The kernel area of the device layer: errors, text, files, modules, time, threads and
// synchronisation objects, as the handheld's core services offer them to the programs.
//
// Conventions (see device/include/device/host.h for the host side):
//  - Paths are device paths: backslash separators, executables named with ".exe".
//  - Wide printf-style formats follow the handheld: "%s" takes a wide string and "%S" a narrow
//    one; "%c" a wide and "%C" a narrow character. "%hs"/"%ls" are narrow/wide in any case.
//  - Wide text written to a file stream is converted to the ANSI code page (Windows-1252);
//    characters outside it become '?'.
//  - A named mutex exists across all processes of one device (one X display), not beyond.
//  - TerminateThread cancels the thread at its next cancellation point (a wait, a sleep, a
//    read): Linux offers no safe way to stop a thread anywhere else.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "device/types.h"

// ---- Errors --------------------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD dwError);

// ---- Wide formatted text -------------------------------------------------------------------
// Formats into buf, never writing more than count characters, always terminated when count > 0.
// Returns the number of characters written, or -1 when the text was cut to fit.
int _vsnwprintf(wchar_t* buf, size_t count, const wchar_t* format, va_list args);
int _snwprintf(wchar_t* buf, size_t count, const wchar_t* format, ...);
// The number of characters the formatted text has, without the terminator.
int _vscwprintf(const wchar_t* format, va_list args);
// Formats and writes to a stream, converting to the ANSI code page. Returns characters written
// or -1 on a write error.
int _vfwprintf(FILE* stream, const wchar_t* format, va_list args);
int _fwprintf(FILE* stream, const wchar_t* format, ...);
void OutputDebugStringW(LPCWSTR text);

// ---- Code pages ------------------------------------------------------------------------------
#define CP_ACP 0u
#define CP_UTF8 65001u
// With CP_UTF8, MultiByteToWideChar fails with ERROR_NO_UNICODE_TRANSLATION on bytes that are not
// UTF-8, instead of decoding them as U+FFFD.
#define MB_ERR_INVALID_CHARS 0x00000008u
// Both return the number of units written including the terminator when the input length is -1;
// with a zero output size they return the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR dest, int destLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR dest, int destLength,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

// ---- Files -----------------------------------------------------------------------------------
// Modes "rt", "wt", "at", "rb", "wb" (and "+" forms); text and binary behave alike on Linux.
// "wx" (and "wtx", "wbx") creates a new file and fails with ERROR_ALREADY_EXISTS when one exists.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
BOOL DeleteFileW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
DWORD GetFileAttributesW(LPCWSTR path);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;
// The pattern is a folder and a file name with '*' and '?' wild cards, matched without regard
// to case. Returns INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// ---- Modules ---------------------------------------------------------------------------------
// GetModuleFileNameW(NULL) gives the program's own device path ("\opt\taskreel\bin\Taskreel.exe");
// given a handle from OpenProcess it gives that process's executable.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// NULL is the program itself; "coredll.dll" is the kernel's own library.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// "NAME.dll" loads "NAME.so" or "libNAME.so" from the program's folder, its "lib" folder beside
// it, or the system's library path, in that order; a device path loads that file.
HMODULE LoadLibraryW(LPCWSTR fileName);
typedef void (*FARPROC)();
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);
BOOL FreeLibrary(HMODULE module);

// ---- Program entry -----------------------------------------------------------------------------
// A program defines WinMain and links device_entry, whose main() calls it with the program's
// module handle and command line. WinMain's result is the process's exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// ---- Process ---------------------------------------------------------------------------------
// A handle to another process of the machine, for reading its executable's name:
// GetModuleFileNameW accepts it in place of a module handle, as on the handheld. The handle is
// not waitable. Fails with ERROR_INVALID_PARAMETER when there is no such process.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// The arguments of the program as one line, without the program's own name.
LPWSTR GetCommandLineW();
DWORD GetCurrentProcessId();

#define SPI_GETOEMINFO 258u
#define SPI_GETPLATFORMTYPE 257u
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID pvParam, UINT winIni);

// ---- Time ------------------------------------------------------------------------------------
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void Sleep(DWORD milliseconds);

// ---- Threads ---------------------------------------------------------------------------------
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define CREATE_SUSPENDED 0x00000004u
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
#define STILL_ACTIVE 0x00000103u

#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
// Maps the handheld's levels to nice values; raising the priority needs the right to do so,
// and without it the call fails with ERROR_ACCESS_DENIED and the thread keeps its priority.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// ---- Synchronisation -------------------------------------------------------------------------
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE object);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// ---- "coredll.dll" entry points, looked up by name --------------------------------------------
// GetProcessIndexFromID(process id) gives the kernel's index of a process; the index 0x42 always
// means the calling process. KernelLibIoControl with library 1 and code 8, the process index in
// place of the input size and an 8-byte output, returns two 32-bit words: the process's virtual
// size and its memory in use, in bytes.
typedef DWORD (*PFN_GetProcessIndexFromID)(HANDLE processId);
typedef BOOL (*PFN_KernelLibIoControl)(HANDLE library, DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                                       DWORD outSize, LPDWORD bytesReturned);

// ---- Replacing a file --------------------------------------------------------------------------
// Renames a file; with MOVEFILE_REPLACE_EXISTING an existing target is replaced in one step, so
// a reader sees either the old file or the new one, never a part.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
// Creates a new empty file "<pathName>\<prefix><number>.tmp" under a name no other file has (two
// programs asking at once never get the same one) and gives its path; `unique` must be 0. Returns
// the number used, or 0 when the folder takes no new file. The path buffer holds MAX_PATH.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);
// Puts `replacement` in the place of the existing file `replaced` in one step, giving it the
// replaced file's permissions (and owner, where the caller may set it). A symbolic link is written
// through: its target is replaced and the link stays. A read-only file (no owner write permission)
// or one the caller may not write is left untouched: FALSE with ERROR_ACCESS_DENIED. Backup names,
// flags and the reserved arguments are not supported and must be null or 0.
BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);

// ---- A small text file's whole content -----------------------------------------------------------
// The device's own service for files that programs read and write whole (the handheld's file system
// has no pipes, devices or links, and nothing there says what two writers may do). Both take turns
// with every other call of the two on files of the same folder: a reader never sees a write half
// done, and two writers never mix. A turn that does not come within 5 s (its holder was stopped)
// fails the call with ERROR_TIMEOUT.
//
// Reads the whole of a regular file into `buffer` and sets *bytesRead. Anything else at the path
// (a pipe, a device, a folder) is refused without waiting: FALSE with ERROR_ACCESS_DENIED, as is a
// file the caller may not read; no file: ERROR_FILE_NOT_FOUND; more than `size` bytes:
// ERROR_FILE_TOO_LARGE. A symbolic link is followed.
BOOL ReadFileContentW(LPCWSTR path, LPVOID buffer, DWORD size, LPDWORD bytesRead);
// Makes `bytes` the whole content of the file at `path`, which then holds either its old content
// or the new one, never a part or a mix, whatever fails. The text goes to a new file
// "<first three characters of temporaryPrefix><hex>.tmp" beside it (any path that can hold the file
// can hold that name), which takes the file's place with its permissions and, where the caller may
// set it, its owner; such files that a killed writer left behind are removed first. A symbolic link
// stays a link and its target gets the text. Where the folder takes no new file but the file may be
// written, it is written in place: the room is taken first, a shorter text is padded with line ends
// until the last step cuts it, and a failed write puts the old bytes back (only a kill inside the
// one write call can leave a part). An existing file that is not a regular file, that the caller
// may not read, or whose owner made it read-only is left as it is: FALSE with ERROR_ACCESS_DENIED.
BOOL WriteFileContentW(LPCWSTR path, LPCVOID bytes, DWORD size, LPCWSTR temporaryPrefix);
