// The handheld's printf at its limits: widths and precisions of any size are read without
// overflow and honoured, and a text too long for any handheld is cut, never made in full.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "WideFormatting.h"

namespace {

int measured(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = _vscwprintf(fmt, args);
    va_end(args);
    return n;
}

std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

template <typename T>
[[gnu::noinline]] std::string narrow(const char* fmt, T value) {
    int n = std::snprintf(nullptr, 0, fmt, value);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, value);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Large widths and precisions give what the C library gives, whichever way they are formatted.
TEST(WideFormatLimits, LargeWidthsAndPrecisionsAreHonoured) {
    struct Case {
        const char* name;
        std::wstring obtained;
        std::string expected;
    };
    const Case cases[] = {
        {"wide right-aligned", format(L"%5000d", 42), narrow("%5000d", 42)},
        {"wide left-aligned", format(L"%-6000d", -42), narrow("%-6000d", -42)},
        {"zero padding after the sign", format(L"%+08000d", 42), narrow("%+08000d", 42)},
        {"zero padding after 0x", format(L"%#09000x", 0xBEEFu), narrow("%#09000x", 0xBEEFu)},
        {"integer precision", format(L"%.7000d", -42), narrow("%.7000d", -42)},
        {"integer precision ignores the 0 flag", format(L"%09000.5000d", 42), narrow("%09000.5000d", 42)},
        {"precision with 0x", format(L"%#.6000X", 0xABCu), narrow("%#.6000X", 0xABCu)},
        {"64-bit", format(L"%8000lld", -(1LL << 40)), narrow("%8000lld", -(1LL << 40))},
        {"fraction digits", format(L"%.6000f", 0.1), narrow("%.6000f", 0.1)},
        {"exponent after the digits", format(L"%.5000e", -1.5e300), narrow("%.5000e", -1.5e300)},
        {"general form drops its zeros", format(L"%.9000g", 0.1), narrow("%.9000g", 0.1)},
        {"general form with # keeps them", format(L"%#.9000G", 2.5e-20), narrow("%#.9000G", 2.5e-20)},
        {"infinity is padded with blanks", format(L"%08000f", 1.0 / 0.0), narrow("%08000f", 1.0 / 0.0)},
        {"ordinary sizes unchanged", format(L"%08.3f|%-6d|%.4x", 3.14159, 7, 0x2Au), narrow("%08.3f", 3.14159) + "|7     |002a"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.obtained, widened(c.expected)) << c.name;
}

TEST(WideFormatLimits, NumbersOfTenOrMoreDigitsSaturateInsteadOfWrapping) {
    // 3000000000 wraps to a negative int when read naively: a precision that vanished would
    // print the whole string or no digits at all.
    EXPECT_EQ(format(L"[%.3000000000s]", L"abc"), L"[abc]");
    EXPECT_EQ(format(L"[%.99999999999999999999S]", "abc"), L"[abc]");
    EXPECT_EQ(format(L"[%.0000000000000000000003s]", L"abcdef"), L"[abc]") << "leading zeros are just zeros";

    // Texts longer than any handheld holds are cut, and the callers that count say so.
    EXPECT_EQ(measured(L"%3000000000d", 5), -1);
    EXPECT_EQ(measured(L"%.3000000000d", 5), -1);
    EXPECT_EQ(measured(L"%-99999999999c|", L'x'), -1);

    // The part that fits is what the handheld would print first.
    wchar_t buffer[64];
    EXPECT_EQ(_snwprintf(buffer, 64, L"%.3000000000d", 5), -1);
    EXPECT_EQ(std::wstring(buffer), std::wstring(63, L'0'));
    EXPECT_EQ(_snwprintf(buffer, 64, L"%-3000000000d", -5), -1);
    EXPECT_EQ(std::wstring(buffer), L"-5" + std::wstring(61, L' '));
    EXPECT_EQ(_snwprintf(buffer, 64, L"%2147483648s", L"x"), -1);
    EXPECT_EQ(std::wstring(buffer), std::wstring(63, L' '));
}

TEST(WideFormatLimits, StarArgumentsAtTheirExtremes) {
    EXPECT_EQ(format(L"[%.*s]", -1, L"abc"), L"[abc]") << "a negative precision counts as none";
    EXPECT_EQ(format(L"[%*d]", -3, 7), L"[7  ]") << "a negative width aligns left";
    EXPECT_EQ(format(L"[%*d]", -1, 7), L"[7]");
    wchar_t buffer[16];
    EXPECT_EQ(_snwprintf(buffer, 16, L"%*d", INT_MIN, 7), -1);
    EXPECT_EQ(std::wstring(buffer), L"7" + std::wstring(14, L' '));
    EXPECT_EQ(measured(L"%.*f", INT_MAX, 0.5), -1);
}

}  // namespace
