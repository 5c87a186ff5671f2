/*
 * Keeps the report log of a pass and appends each message to it under a lock. The pointer s_pLog
 * is the switch: startLog sets it, endLog clears it, and trace does nothing while it is null.
 * Header, settings lines and closing line all go through trace, so they must be written while the
 * pointer is set. The lock belongs to the object that startLog and endLog delete, so both calls
 * need a moment when no other thread is tracing.
 */
#include "diagnostics/Log.h"

#include <cstdarg>
#include <cstdio>

#include "device/kernel.h"
#include "device/nled.h"
#include "diagnostics/LogFiles.h"
#include "settings/ProgramFolder.h"

namespace {

const wchar_t* const kApplicationVersion = L"Taskreel 0.09.03b";

class ReportLog {
public:
    ReportLog() {
        SYSTEMTIME now;
        GetLocalTime(&now);
        ChCtring sStem = ChCtring::format(L"%s\\Taskreel.Report.%04d.%02d.%02d.%02d.%02d.%02d", programFolder().c_str(), now.wYear,
                                          now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
        // A pass that starts within the same second as the previous one keeps that one's log
        // and writes a file of its own.
        if (FILE* pFile = createLogFile(sStem, &m_sFileName)) std::fclose(pFile);
        else m_sFileName = sStem + L".txt";
        m_hLock = CreateMutexW(nullptr, FALSE, nullptr);
    }
    ~ReportLog() { CloseHandle(m_hLock); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    // The lock keeps the thread id and its message together when several threads write. No line
    // end is added, so a message brings its own.
    void write(const wchar_t* szFormat, va_list args) {
        WaitForSingleObject(m_hLock, INFINITE);
        if (FILE* pFile = _wfopen(m_sFileName.c_str(), L"at")) {
            _fwprintf(pFile, L"0x%08X: ", GetCurrentThreadId());
            _vfwprintf(pFile, szFormat, args);
            std::fclose(pFile);
        } else if (!m_bToldCantOpen) {
            // Once per pass: a folder that takes no file would otherwise repeat it with every message.
            OutputDebugStringW(L"Trace can't open file\n");
            m_bToldCantOpen = true;
        }
        ReleaseMutex(m_hLock);
    }

private:
    ChCtring m_sFileName;
    HANDLE m_hLock;
    bool m_bToldCantOpen = false;
};

ReportLog* s_pLog = nullptr;

void writeHeader() {
    wchar_t szOemInfo[1000] = L"";
    SystemParametersInfoW(SPI_GETOEMINFO, sizeof szOemInfo, szOemInfo, 0);
    trace(L"*** Log started. Device: %s ***\n", szOemInfo);
    trace(L"Application version: %s\n", kApplicationVersion);
    NLED_COUNT_INFO countInfo = {0};
    BOOL bLedCount = NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &countInfo);
    // A failed query prints 0 with "false", which tells it apart from a device that really reports
    // no LEDs.
    if (!bLedCount) countInfo.cLeds = 0;
    trace(L"Led count: %d, %s\n", countInfo.cLeds, bLedCount ? L"true" : L"false");
}

}  // namespace

// When disabled it returns at once and leaves a log that is already open running. When enabled it
// replaces an open log without writing the closing line to it.
void startLog(bool bEnabled, const std::function<void(const LogSink&)>& copySettings) {
    if (!bEnabled) return;
    delete s_pLog;
    s_pLog = new ReportLog();
    writeHeader();
    if (copySettings) copySettings(reportLogSink());
}

LogSink reportLogSink() {
    // The line goes in as an argument, not as the format, so a percent sign in a setting is
    // printed as it stands.
    return [](const ChCtring& sLine) { trace(L"%s", sLine.c_str()); };
}

void endLog() {
    if (s_pLog == nullptr) return;
    trace(L"*** Log ended ***\n");
    delete s_pLog;
    s_pLog = nullptr;
}

void trace(const wchar_t* szFormat, ...) {
    if (s_pLog == nullptr) return;
    va_list args;
    va_start(args, szFormat);
    s_pLog->write(szFormat, args);
    va_end(args);
}
