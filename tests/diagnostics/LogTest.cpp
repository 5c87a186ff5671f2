// The report log: file name, header, thread prefix, settings copy, and what happens when off.
#include <regex>

#include <sstream>

#include "DiagnosticsFixture.h"
#include "device/kernel.h"
#include "diagnostics/Log.h"

namespace {

using LogTest = DiagnosticsFixture;

// Splits on line ends, and a final line end adds no empty entry: "a\nb\n" gives two strings and an
// empty file gives none. The last entry is therefore the last message written, which the check for
// the closing line relies on.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST_F(LogTest, OnWritesHeaderSettingsCopyAndPrefixedMessages) {
    m_settings.m_bLog = true;
    m_settings.toSections();
    startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
    trace(L"Step %s, GetLastError: %d\n", L"one", 5);
    // Two calls share one physical line here. The second call still gets its own prefix, so the
    // file reads "no line end, 0x" followed by the rest of the thread id, as checked below.
    trace(L"no line end, ");
    trace(L"runs on\n");
    endLog();

    std::vector<std::string> names = files("Taskreel.Report.");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_search(names[0], std::regex(R"(/Taskreel\.Report\.\d{4}(\.\d{2}){5}\.txt$)"))) << names[0];

    std::vector<std::string> text = lines(content(names[0]));
    // An assertion, not an expectation, because the fixed indexes below would run past the end of
    // a shorter log.
    ASSERT_GT(text.size(), 8u);
    const std::regex prefix(R"(^0x[0-9A-F]{8}: )");
    for (const std::string& line : text) EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    // The prefix is 12 characters: "0x", eight hex digits, a colon and a space. Cutting it off
    // leaves the message alone.
    auto body = [&](size_t i) { return text[i].substr(12); };
    EXPECT_TRUE(std::regex_match(body(0), std::regex(R"(\*\*\* Log started\. Device: .+ \*\*\*)"))) << body(0);
    EXPECT_EQ(body(1), "Application version: Taskreel 0.09.03b");
    EXPECT_TRUE(std::regex_match(body(2), std::regex(R"(Led count: \d+, (true|false))"))) << body(2);
    EXPECT_EQ(body(3), "Program config:");
    EXPECT_EQ(body(4), "[Config]");
    EXPECT_EQ(body(5), "BackSkin = Off");
    std::string all = content(names[0]);
    // The search text starts with the end of the prefix and closes with a line end, so it matches
    // only a complete message.
    EXPECT_NE(all.find(": [StartUp]\n"), std::string::npos);
    EXPECT_NE(all.find(": Step one, GetLastError: 5\n"), std::string::npos);
    EXPECT_NE(all.find(": no line end, 0x"), std::string::npos);
    EXPECT_EQ(body(text.size() - 1), "*** Log ended ***");
}

DWORD traceFromThread(LPVOID) {
    trace(L"from the worker\n");
    return 0;
}

TEST_F(LogTest, BackgroundThreadsCarryTheirOwnId) {
    m_settings.m_bLog = true;
    startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
    trace(L"from main\n");
    HANDLE thread = CreateThread(nullptr, 0, traceFromThread, nullptr, 0, nullptr);
    // The worker must finish before endLog, or its line could miss the file.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    endLog();
    std::string all = content(files("Taskreel.Report.").at(0));
    std::smatch mainLine, workerLine;
    ASSERT_TRUE(std::regex_search(all, mainLine, std::regex(R"((0x[0-9A-F]{8}): from main)")));
    ASSERT_TRUE(std::regex_search(all, workerLine, std::regex(R"((0x[0-9A-F]{8}): from the worker)")));
    EXPECT_NE(mainLine[1].str(), workerLine[1].str());
    // Ten characters and the terminator need 11 of the 16 places.
    wchar_t own[16];
    _snwprintf(own, 16, L"0x%08X", GetCurrentThreadId());
    EXPECT_EQ(mainLine[1].str(), device::toUtf8(own));
}

TEST_F(LogTest, ProcessMemoryIsReportedForThisAndOtherProcesses) {
    m_settings.m_bLog = true;
    startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
    // Id 0 asks about the calling process. The call sits between startLog and endLog because it
    // also writes the memory line looked for below.
    DWORD own = GetProcessMemoryUsage(0);
    endLog();
    EXPECT_GT(own, 0u);
    EXPECT_NE(content(files("Taskreel.Report.").at(0)).find("### Process memory: "), std::string::npos);
    // The parent serves as the other process, and the log is already closed by now, so the result
    // doesn't depend on logging.
    EXPECT_GT(GetProcessMemoryUsage(static_cast<DWORD>(::getppid())), 0u);
    EXPECT_EQ(GetProcessMemoryUsage(0x3FFFFFFF), 0u);  // no such process
}

}  // namespace
