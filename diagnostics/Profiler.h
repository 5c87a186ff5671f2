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

// Creates the profiler when Debug/Profile is on.
void startProfiler();
// Writes the profile file and releases the profiler when Debug/Profile is on.
void endProfiler();
void profileBegin(const wchar_t* szName);
void profileEnd(const wchar_t* szName);
