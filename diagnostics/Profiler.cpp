/*
 * Measures the time between named begin and end calls and writes one line per name when profiling
 * ends. Sections gather in memory under a lock, and only endProfiler puts them in a file. While
 * s_pProfiler is null, the begin and end calls do nothing. Sections are told apart by name alone,
 * so threads using the same name share one start time.
 */
#include "diagnostics/Profiler.h"

#include <cstdio>

#include "device/kernel.h"
#include "diagnostics/LogFiles.h"
#include "settings/ProgramFolder.h"

ChTimer s_timer;

// The 1.0 keeps the division in seconds valid when no frequency is available; the results are then
// raw ticks.
ChTimer::ChTimer() : m_dFrequency(1.0) {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) m_dFrequency = static_cast<double>(frequency.QuadPart);
}

// Counts from an arbitrary origin, so only the difference between two readings means anything.
double ChTimer::seconds() const {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / m_dFrequency;
}

namespace {

class Profiler {
public:
    Profiler() : m_hLock(CreateMutexW(nullptr, FALSE, nullptr)) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        m_sFileStem = ChCtring::format(L"%s\\Taskreel.Profile.%04d.%02d.%02d.%02d.%02d.%02d", programFolder().c_str(), now.wYear,
                                       now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    }
    ~Profiler() { CloseHandle(m_hLock); }
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    void begin(const wchar_t* szName) {
        WaitForSingleObject(m_hLock, INFINITE);
        // Read after the lock is held, so waiting for it here is not counted in the section.
        double dNow = s_timer.seconds();
        m_mSections[szName].start = dNow;
        ReleaseMutex(m_hLock);
    }

    // Adds one run to the section's sum. Runs from 2.0 to 2.5 and from 4.0 to 4.25 give a total of
    // 0.75, a count of 2 and, in write, an average of 0.375.
    void end(const wchar_t* szName) {
        WaitForSingleObject(m_hLock, INFINITE);
        ProfileSection& section = m_mSections[szName];
        section.total += s_timer.seconds() - section.start;
        section.count += 1;
        ReleaseMutex(m_hLock);
    }

    void write() {
        WaitForSingleObject(m_hLock, INFINITE);
        // Named after the pass's start; a profile of another pass started in the same second
        // is kept, and this one takes a name of its own.
        ChCtring sFileName;
        if (FILE* pFile = createLogFile(m_sFileStem, &sFileName)) {
            for (const auto& [sName, section] : m_mSections) {
                // A section that never ended has no average: it is printed as zero.
                double dAverage = section.count > 0 ? section.total / section.count : 0.0;
                _fwprintf(pFile, L"%s:\t\t\t%d\t%.05f\t%.05f\n", sName.c_str(), section.count, section.total, dAverage);
            }
            _fwprintf(pFile, L"\n");
            std::fclose(pFile);
        }
        ReleaseMutex(m_hLock);
    }

private:
    HANDLE m_hLock;
    ChCtring m_sFileStem;
    std::map<ChCtring, ProfileSection> m_mSections;
};

Profiler* s_pProfiler = nullptr;

}  // namespace

// A profiler still running is discarded with its unwritten sections; call endProfiler first to
// keep them.
void startProfiler(bool bEnabled) {
    if (!bEnabled) return;
    delete s_pProfiler;
    s_pProfiler = new Profiler();
}

void endProfiler() {
    if (s_pProfiler == nullptr) return;
    s_pProfiler->write();
    delete s_pProfiler;
    s_pProfiler = nullptr;
}

void profileBegin(const wchar_t* szName) {
    if (s_pProfiler) s_pProfiler->begin(szName);
}

void profileEnd(const wchar_t* szName) {
    if (s_pProfiler) s_pProfiler->end(szName);
}
