// Time: the performance counter in nanoseconds of the monotonic clock, the tick count in
// milliseconds of the same clock, and the wall-clock date.
#include <sched.h>
#include <time.h>

#include <cerrno>

#include "device/kernel.h"

namespace {

// The performance counter and the tick count both derive from this reading, so setting the
// wall-clock date moves neither; the date functions read CLOCK_REALTIME instead.
int64_t monotonicNanoseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024,
// month 1. Weekdays start at Sunday = 0 in both.
void fillSystemTime(const struct tm& parts, long nanoseconds, LPSYSTEMTIME time) {
    time->wYear = static_cast<WORD>(parts.tm_year + 1900);
    time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time->wDay = static_cast<WORD>(parts.tm_mday);
    time->wHour = static_cast<WORD>(parts.tm_hour);
    time->wMinute = static_cast<WORD>(parts.tm_min);
    time->wSecond = static_cast<WORD>(parts.tm_sec);
    time->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000L);
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = monotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    // Must match the counter's unit, since callers divide count differences by it to get seconds.
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(monotonicNanoseconds() / 1000000LL); }

void GetLocalTime(LPSYSTEMTIME time) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts {};
    localtime_r(&now.tv_sec, &parts);
    fillSystemTime(parts, now.tv_nsec, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts {};
    gmtime_r(&now.tv_sec, &parts);
    fillSystemTime(parts, now.tv_nsec, time);
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // 2500 ms splits into 2 s and 500000000 ns; nanosleep rejects a nanosecond part of a full
    // second.
    struct timespec remaining {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal leaves the unslept time in `remaining`, so the next round sleeps only the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
