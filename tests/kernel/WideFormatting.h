// The handheld's printf called the way the programs call it: a format and its arguments, giving
// the whole text. Shared by the tests of its rules and of its limits.
#pragma once

#include <cstdarg>
#include <string>

#include "device/host.h"

inline std::wstring format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::wstring text = device::formatWide(fmt, args);
    va_end(args);
    return text;
}
