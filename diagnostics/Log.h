// The report log: one text file per pass of Taskreel beside the program, opened and closed
// around every message, so that it is complete up to the last message whatever happens.
// TaskreelConfig never starts the log, so its messages go nowhere.
#pragma once

#include "device/types.h"

// Opens the log and writes its header and the settings copy, when Debug/Log is on.
void startLog();
// Writes "*** Log ended ***" and closes the log, when Debug/Log is on.
void endLog();
// One message, prefixed with the calling thread's id. Does nothing when Debug/Log is off or no
// log is open. "%s" takes a wide string, "%S" a narrow one.
void trace(const wchar_t* szFormat, ...);

// The memory in use by a process (0 for this one), in bytes; 0 when it cannot be asked.
DWORD GetProcessMemoryUsage(DWORD dwProcessId);
