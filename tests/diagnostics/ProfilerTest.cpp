// The profiler's accounting and its file.
#include <regex>

#include "DiagnosticsFixture.h"
#include "device/kernel.h"
#include "diagnostics/Profiler.h"

namespace {

using ProfilerTest = DiagnosticsFixture;

TEST_F(ProfilerTest, SectionsAreCountedSummedAndSortedByName) {
    m_settings.m_bProfile = true;
    startProfiler(m_settings.m_bProfile);
    // The three sleeps add up to 600 ms under one name, so the total is at least 0.6 seconds and
    // the average at least 0.2.
    for (DWORD ms : {100u, 200u, 300u}) {
        profileBegin(L"ChWindowManager::render");
        Sleep(ms);
        profileEnd(L"ChWindowManager::render");
    }
    profileBegin(L"Reactivate");  // never ended
    // Begun last but expected first in the file, which shows that the order comes from the names
    // and not from the calls.
    profileBegin(L"ChMainFrame::render");
    profileEnd(L"ChMainFrame::render");
    endProfiler();

    std::vector<std::string> names = files("Taskreel.Profile.");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_search(names[0], std::regex(R"(/Taskreel\.Profile\.\d{4}(\.\d{2}){5}\.txt$)")));
    std::string text = content(names[0]);
    std::smatch line;
    // Columns are count, total and average. The pattern covers the whole file, including the blank
    // line at its end, so an extra or misplaced section fails. A section begun but not ended keeps
    // its line, with zeros.
    const std::regex lines(R"(^ChMainFrame::render:\t\t\t1\t\d+\.\d{5}\t\d+\.\d{5}\n)"
                           R"(ChWindowManager::render:\t\t\t3\t(\d+\.\d{5})\t(\d+\.\d{5})\n)"
                           R"(Reactivate:\t\t\t0\t0\.00000\t0\.00000\n\n$)");
    ASSERT_TRUE(std::regex_match(text, line, lines)) << text;
    double total = std::stod(line[1]);
    double average = std::stod(line[2]);
    EXPECT_GE(total, 0.6);  // each Sleep lasts at least what it asked for
    // Both figures are printed to five decimals. Rounding can shift the average by 0.000005 and a
    // third of the total by about 0.0000017, which together stay within the tolerance.
    EXPECT_NEAR(average, total / 3, 0.00001);
}

TEST_F(ProfilerTest, EndingANameNeverBegunCountsFromTheClocksOrigin) {
    m_settings.m_bProfile = true;
    startProfiler(m_settings.m_bProfile);
    // Readings taken on both sides of the call bracket the moment at which the section ended.
    double before = s_timer.seconds();
    profileEnd(L"ChWindowTask::visible");
    double after = s_timer.seconds();
    endProfiler();
    std::smatch line;
    std::string text = content(files("Taskreel.Profile.").at(0));
    ASSERT_TRUE(std::regex_search(text, line, std::regex(R"(ChWindowTask::visible:\t\t\t1\t(\d+\.\d{5}))")));
    // The section lasted from the clock's origin to its end: the clock's reading then, to the
    // file's five decimals.
    EXPECT_GE(std::stod(line[1]), before - 0.00001);
    EXPECT_LE(std::stod(line[1]), after + 0.00001);
}

// A frame that leaves early through its guards, and one that ends its inner section by hand.
void guardedFrame(bool bLeaveEarly) {
    ChProfileSection frame(L"ChWindowManager::render");
    ChProfileSection removing(L"ChWindowManager::render.removing");
    // Leaving here ends both open sections through their destructors, the inner one first. The
    // wheel section is never constructed, so this path adds nothing to its count.
    if (bLeaveEarly) return;
    // The destructor still runs at the end of the function and must not count the section again.
    removing.end();
    ChProfileSection wheel(L"ChWindowManager::render.wheel");
}

TEST_F(ProfilerTest, ScopeSectionsEndOnEveryPathAndOnlyOnce) {
    m_settings.m_bProfile = true;
    startProfiler(m_settings.m_bProfile);
    guardedFrame(true);
    guardedFrame(false);
    guardedFrame(false);
    endProfiler();
    std::string text = content(files("Taskreel.Profile.").at(0));
    // One early exit and two full runs give 3 for the frame and 2 for the wheel. The removing
    // section also gives 3; counting its destructor after end() would make it 5.
    const struct {
        const char* name;
        int count;
    } cases[] = {{"ChWindowManager::render", 3}, {"ChWindowManager::render.removing", 3}, {"ChWindowManager::render.wheel", 2}};
    for (const auto& c : cases) {
        std::smatch line;
        // The name must start a line and be followed directly by the colon and tabs, so
        // "ChWindowManager::render" can't match the longer names that begin with it.
        ASSERT_TRUE(std::regex_search(text, line, std::regex(std::string("(?:^|\\n)") + c.name + R"(:\t\t\t(\d+)\t)"))) << text;
        EXPECT_EQ(std::stoi(line[1]), c.count) << c.name;
    }
}

}  // namespace
