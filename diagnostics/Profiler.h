// The profiler: named timing sections, summed over a pass of Taskreel and written at its end
// to a profile file beside the program. And the program-wide clock every duration is taken on.
#pragma once

#include <map>

#include "device/types.h"
#include "settings/ChCtring.h"

class ChTimer {
public:
    ChTimer();
    // Seconds on the high-resolution counter; only differences of two readings mean anything.
    double seconds() const;

private:
    double m_dFrequency;
};

// Constructed before the program's entry runs; lives for the whole process.
extern ChTimer s_timer;

struct ProfileSection {
    double start = 0.0;
    double total = 0.0;
    int count = 0;
};

// Creates the profiler when `bEnabled` (Debug/Profile).
void startProfiler(bool bEnabled);
// Writes the profile file and releases the profiler, when one was started.
void endProfiler();
void profileBegin(const wchar_t* szName);
void profileEnd(const wchar_t* szName);

// One profiler section around a scope: begun when constructed, ended when the scope is left by
// any path, or earlier by end(). The name must outlive the section (the texts are literals).
class ChProfileSection {
public:
    explicit ChProfileSection(const wchar_t* szName) : m_szName(szName) { profileBegin(szName); }
    ~ChProfileSection() { end(); }
    ChProfileSection(const ChProfileSection&) = delete;
    ChProfileSection& operator=(const ChProfileSection&) = delete;

    void end() {
        if (m_szName) profileEnd(m_szName);
        m_szName = nullptr;
    }

private:
    const wchar_t* m_szName;
};
