// A switcher that cannot start says why on standard error, in one line (the report log, which may
// well be off, is not where a person starting it looks), and keeps the exit code of a failed
// start (-1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "SwitcherInstall.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/TextCount.h"

namespace taskreel::test {
namespace {

struct FailureCase {
    const char* name;
    const char* settings;
    bool withoutDisplay;
    std::vector<std::string> expectedLines;
};

const FailureCase kFailures[] = {
    {"NoDisplay", "[Config]\nRender = GDI\n", true,
     {"Taskreel: no display: DISPLAY is not set\n", "Taskreel: the main window could not be created"}},
    {"NoOpenGLLibrary", "[Config]\nRender = OpenGL\n", false,
     {"Taskreel: the OpenGL ES library libGLES_CM.dll was not found"}},
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class StartFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    DeviceSession m_device{DeviceOptions{480, 800, true, false, ""}};
};

TEST_P(StartFailureTest, SaysWhyInOneLineAndEndsWithMinusOne) {
    const FailureCase& failure = GetParam();
    SwitcherInstall install(failure.settings);  // no OpenGL ES library is copied beside it
    std::string errors = install.folder() + "/stderr.txt";
    std::string display = std::getenv("DISPLAY");
    if (failure.withoutDisplay) ::unsetenv("DISPLAY");
    ChildProcess program(install.program(), {}, errors);
    ::setenv("DISPLAY", display.c_str(), 1);

    EXPECT_EQ(program.waitForExit(20000), 255);
    std::string text = readText(errors);
    for (const std::string& line : failure.expectedLines) EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(countOf(text, "Taskreel: "), failure.expectedLines.size()) << text;
}

INSTANTIATE_TEST_SUITE_P(Failures, StartFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace taskreel::test
