// The start-up shortcut's text: a length, "#", the quoted program path and the start-up arguments,
// quoted so that any path reads back as itself by the rules of a command line.
#include <gtest/gtest.h>

#include <string>

#include "settings/StartupShortcut.h"

namespace {

TEST(StartupShortcutText, QuotesAnyPathSoThatItReadsBackWhole) {
    struct Case {
        const char* name;
        const wchar_t* path;
        std::wstring quoted;  // what follows "#", up to the arguments
    };
    const Case cases[] = {
        {"a plain path", L"\\opt\\taskreel\\bin\\Taskreel.exe", L"\"\\opt\\taskreel\\bin\\Taskreel.exe\""},
        {"blanks stay inside the quotes", L"\\Program Files\\Task reel.exe", L"\"\\Program Files\\Task reel.exe\""},
        {"a quote is escaped", L"\\My \"Tools\"\\T.exe", L"\"\\My \\\"Tools\\\"\\T.exe\""},
        {"backslashes before a quote are doubled", L"\\a\\\"b.exe", L"\"\\a\\\\\\\"b.exe\""},
        {"backslashes at the end are doubled before the closing quote", L"\\odd folder\\", L"\"\\odd folder\\\\\""},
    };
    for (const Case& c : cases) {
        std::wstring rest = L"#" + c.quoted + L" -hidden -startup";
        std::wstring expected = std::to_wstring(rest.size()) + rest;
        ChCtring text = startupShortcutText(c.path);
        EXPECT_EQ(std::wstring(text.c_str(), text.length()), expected) << c.name;
    }
}

}  // namespace
