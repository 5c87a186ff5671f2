// The handheld's printf rules and the code-page conversions.
#include <gtest/gtest.h>

#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "WideFormatting.h"

namespace {

TEST(WideFormat, FollowsTheHandheldRules) {
    struct Case {
        const char* name;
        std::wstring obtained;
        std::wstring expected;
    };
    // Every row is formatted while the array is built, before the first comparison, so the name
    // printed by the loop identifies a wrong text but not a crash inside format.
    const Case cases[] = {
        {"wide %s", format(L"[%s]", L"Config"), L"[Config]"},
        {"narrow %S", format(L"GL: %S", "Mesa"), L"GL: Mesa"},
        {"%ls and %hs", format(L"%ls/%hs", L"wide", "narrow"), L"wide/narrow"},
        {"%c wide, %C narrow", format(L"%c%C", L'\x20AC', 'x'), L"\x20AC" L"x"},
        {"thread prefix", format(L"0x%08X: ", 0xBEEFu), L"0x0000BEEF: "},
        {"report name", format(L"%04d.%02d", 2010, 1), L"2010.01"},
        {"profile line", format(L"%s:\t\t\t%d\t%.05f\t%.05f\n", L"A", 3, 0.6, 0.2), L"A:\t\t\t3\t0.60000\t0.20000\n"},
        {"width and precision", format(L"|%5s|%-4s|%.2s|", L"ab", L"c", L"xyz"), L"|   ab|c   |xy|"},
        {"star width", format(L"|%*d|", 4, 7), L"|   7|"},
        {"negative and colour", format(L"%d #%08X", -3, 0x80FFFFFFu), L"-3 #80FFFFFF"},
        {"64-bit", format(L"%I64d %lld", 1LL << 40, -(1LL << 40)), L"1099511627776 -1099511627776"},
        {"null strings", format(L"%s %S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)), L"(null) (null)"},
        {"percent and unknown", format(L"100%% %y"), L"100% %y"},
        {"narrow text is ANSI", format(L"%S", "\x80"), L"\x20AC"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.obtained, c.expected) << c.name;
}

TEST(WideFormat, BoundedFormattingCutsAndTerminates) {
    // Room for five characters and the terminator: "abc" fits and returns its length 3, while the
    // eight of "abcdefgh" return -1 and leave "abcde", still terminated.
    wchar_t buffer[6];
    EXPECT_EQ(_snwprintf(buffer, 6, L"%s", L"abc"), 3);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(_snwprintf(buffer, 6, L"%s", L"abcdefgh"), -1);
    EXPECT_STREQ(buffer, L"abcde");
}

TEST(CodePages, AnsiIsWindows1252BothWays) {
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        // Built with an explicit length, so byte 0 is tested as a one-character string and not as
        // an empty one.
        std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(device::toAnsi(device::fromAnsi(one)), one) << "byte 0x" << std::hex << byte;
    }
    // 0x80 and 0x9F lie where Windows-1252 differs from Latin-1, so merely widening each byte
    // would fail here; 0xE9 is the same in both.
    EXPECT_EQ(device::fromAnsi("\x80\x9F\xE9"), L"\x20AC\x0178\x00E9");
    bool lost = false;
    // U+4E2D has no Windows-1252 byte, so it becomes '?' and sets the flag. The literal is split
    // because b would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(device::toAnsi(L"a\x4E2D" L"b", &lost), "a?b");
    EXPECT_TRUE(lost);
}

TEST(CodePages, Utf8RoundTripsAndRejectsMalformedBytes) {
    std::wstring text = L"Caf\x00E9 \x4E2D\x6587 \x1F600";
    EXPECT_EQ(device::fromUtf8(device::toUtf8(text)), text);
    // 0xC0 and 0xAF are each replaced on their own, giving two U+FFFD, whereas the unfinished
    // three-byte sequence below gives a single one.
    EXPECT_EQ(device::fromUtf8("a\xC0\xAF" "b"), L"a\xFFFD\xFFFD" L"b");  // overlong slash
    EXPECT_EQ(device::fromUtf8("\xE2\x82"), L"\xFFFD");                  // cut short
}

TEST(CodePages, ConversionCallsReportSizesAndShortBuffers) {
    // A length of -1 means the text ends at its null, which is then counted: three letters and the
    // terminator make 4.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    wchar_t wide[2];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char narrow[8];
    BOOL usedDefault = FALSE;
    // One byte for the euro sign, one '?' for U+4E2D and the terminator make 3.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\x20AC\x4E2D", -1, narrow, 8, nullptr, &usedDefault), 3);
    EXPECT_STREQ(narrow, "\x80?");
    EXPECT_TRUE(usedDefault);
}

// Telling UTF-8 from single-byte text: only well-formed UTF-8 converts when invalid bytes are
// to fail the call (an encoded U+FFFD is well formed).
TEST(CodePages, Utf8CanRefuseMalformedBytes) {
    struct Case {
        const char* szName;
        std::string bytes;
        bool bUtf8;
    };
    const Case cases[] = {
        {"ASCII", "plain", true},
        {"two- to four-byte sequences", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", true},
        {"an encoded U+FFFD", "\xEF\xBF\xBD", true},
        {"a Windows-1252 letter", "caf\xE9", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"a sequence cut short", "ab\xE2\x82", false},
        {"a surrogate", "\xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        // With no output buffer the call only measures, and 0 means failure; this works as a
        // verdict because no case is empty.
        int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0);
        EXPECT_EQ(length > 0, c.bUtf8) << c.szName;
        if (!c.bUtf8) {
            // Read before the next conversion call, which may change the last error.
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.szName;
        }
        EXPECT_GT(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0), 0)
            << c.szName << ": without the flag every byte converts";
    }
}

}  // namespace
