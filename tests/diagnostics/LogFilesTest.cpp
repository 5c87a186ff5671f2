// Report and profile files never replace an earlier one: a pass that starts within the same
// second as the previous one gets a name of its own, and two writers racing never share a file.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <set>
#include <thread>

#include "DiagnosticsFixture.h"
#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "diagnostics/LogFiles.h"
#include "diagnostics/Profiler.h"

namespace {

class LogFilesTest : public DiagnosticsFixture {
protected:
    // The names a file of `kind` ("Report", "Profile") started in the next two minutes would take,
    // each made to hold an earlier pass's text: longer than ctest lets the test run, so however
    // slowly the test goes on, its pass starts in one of these seconds.
    std::vector<std::string> earlierPassFiles(const char* kind) {
        std::vector<std::string> names;
        std::time_t now = std::time(nullptr);
        for (int i = 0; i < 120; ++i) {
            std::time_t when = now + i;
            std::tm local {};
            localtime_r(&when, &local);
            char name[128];
            std::snprintf(name, sizeof name, "/Taskreel.%s.%04d.%02d.%02d.%02d.%02d.%02d.txt", kind, local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            names.push_back(folder() + name);
            std::ofstream(names.back(), std::ios::binary) << "earlier pass\n";
        }
        return names;
    }

    // The files of `prefix` that are not among `earlier`.
    std::vector<std::string> newFiles(const std::string& prefix, const std::vector<std::string>& earlier) {
        std::vector<std::string> result;
        for (const std::string& name : files(prefix))
            if (std::find(earlier.begin(), earlier.end(), name) == earlier.end()) result.push_back(name);
        return result;
    }

    static std::wstring stem(const char* name) { return device::devicePath(folder() + "/" + name); }
};

// Switched off, neither the report log nor the profiler makes a file.
TEST_F(LogFilesTest, OffWritesNoFile) {
    m_settings.m_bLog = false;
    startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
    trace(L"nothing %d\n", 1);
    endLog();
    m_settings.m_bProfile = false;
    startProfiler(m_settings.m_bProfile);
    profileBegin(L"ChMainFrame::render");
    profileEnd(L"ChMainFrame::render");
    endProfiler();
    EXPECT_TRUE(files("Taskreel.Report.").empty());
    EXPECT_TRUE(files("Taskreel.Profile.").empty());
}

TEST_F(LogFilesTest, ATakenNameGetsTheNextFreeSuffix) {
    std::string first = folder() + "/Taskreel.Report.x.txt";
    std::ofstream(first, std::ios::binary) << "earlier pass\n";
    std::vector<std::string> expected = {"Taskreel.Report.x_2.txt", "Taskreel.Report.x_3.txt"};
    for (const std::string& name : expected) {
        ChCtring sName;
        FILE* pFile = createLogFile(stem("Taskreel.Report.x").c_str(), &sName);
        ASSERT_NE(pFile, nullptr);
        std::fclose(pFile);
        EXPECT_EQ(device::hostPath(sName.c_str()), folder() + "/" + name);
    }
    EXPECT_EQ(content(first), "earlier pass\n");
}

TEST_F(LogFilesTest, TwoWritersRacingNeverShareAFile) {
    constexpr int kEach = 60;
    std::vector<ChCtring> names[2];
    auto create = [&](std::vector<ChCtring>& mine) {
        for (int i = 0; i < kEach; ++i) {
            ChCtring sName;
            if (FILE* pFile = createLogFile(stem("Taskreel.Report.race").c_str(), &sName)) {
                std::fclose(pFile);
                mine.push_back(sName);
            }
        }
    };
    std::thread one(create, std::ref(names[0])), two(create, std::ref(names[1]));
    one.join();
    two.join();
    std::set<ChCtring> distinct(names[0].begin(), names[0].end());
    distinct.insert(names[1].begin(), names[1].end());
    EXPECT_EQ(names[0].size() + names[1].size(), 2u * kEach);
    EXPECT_EQ(distinct.size(), 2u * kEach);
    EXPECT_EQ(files("Taskreel.Report.race").size(), 2u * kEach);
}

TEST_F(LogFilesTest, APassStartedInTheSameSecondKeepsThePreviousFile) {
    struct Case {
        const char* kind;
        std::function<void()> pass;
        std::string written;  // what the pass's own file holds
        bool atStart;         // as its first text
    };
    const Case cases[] = {
        {"Report",
         [this] {
             m_settings.m_bLog = true;
             m_settings.toSections();
             startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
             trace(L"second pass\n");
             endLog();
         },
         ": second pass\n", false},
        {"Profile",
         [this] {
             m_settings.m_bProfile = true;
             startProfiler(m_settings.m_bProfile);
             profileBegin(L"second pass");
             profileEnd(L"second pass");
             endProfiler();
         },
         "second pass:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<std::string> earlier = earlierPassFiles(c.kind);
        c.pass();
        for (const std::string& name : earlier) EXPECT_EQ(content(name), "earlier pass\n") << name;
        std::vector<std::string> added = newFiles(std::string("Taskreel.") + c.kind + ".", earlier);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find("_2.txt"), std::string::npos) << added[0];
        size_t at = content(added[0]).find(c.written);
        EXPECT_TRUE(c.atStart ? at == 0 : at != std::string::npos) << content(added[0]).substr(0, 200);
    }
}

TEST_F(LogFilesTest, AReportThatCannotBeOpenedIsToldOncePerPass) {
    m_settings.m_bLog = true;
    m_settings.toSections();
    for (int nPass = 0; nPass < 2; ++nPass) {
        startLog(m_settings.m_bLog, [this](const LogSink& log) { m_settings.dumpToLog(log); });
        // The report file becomes something no message can be appended to.
        std::vector<std::string> reports = files("Taskreel.Report.");
        for (const std::string& name : reports) {
            ::unlink(name.c_str());
            ::mkdir(name.c_str(), 0755);
        }
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 200; ++i) trace(L"message %d\n", i);
        endLog();
        std::string said = ::testing::internal::GetCapturedStderr();
        size_t nTimes = 0;
        for (size_t at = said.find("Trace can't open file\n"); at != std::string::npos; at = said.find("Trace can't open file\n", at + 1)) ++nTimes;
        EXPECT_EQ(nTimes, 1u) << "pass " << nPass << ": " << said.substr(0, 200);
    }
}

}  // namespace
