// The report log: one text file per pass of Taskreel beside the program, opened and closed
// around every message, so that it is complete up to the last message whatever happens.
// TaskreelConfig never starts the log, so its messages go nowhere.
#pragma once

#include <functional>

#include "device/types.h"
#include "settings/LogSink.h"

// Opens the log when `bEnabled` (Debug/Log) and writes its header, then lets `copySettings` hand
// the settings copy to the sink it is given. The log never reads the settings itself.
void startLog(bool bEnabled, const std::function<void(const LogSink&)>& copySettings = {});
// Writes "*** Log ended ***" and closes the log, when one is open.
void endLog();
// One message, prefixed with the calling thread's id. Does nothing when no log is open.
// "%s" takes a wide string, "%S" a narrow one.
void trace(const wchar_t* szFormat, ...);
// The sink that writes each line it is given to the log as one message.
LogSink reportLogSink();

// The memory in use by a process (0 for this one), in bytes; 0 when it cannot be asked.
DWORD GetProcessMemoryUsage(DWORD dwProcessId);
