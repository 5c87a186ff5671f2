// scripts/run --wayland without a desktop: the tour on a headless phoc, from an installed copy.
// Each of its pictures shows what its step did: the switcher over the application, the wheel
// turned, a task removed, another application switched to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "InstalledCopy.h"
#include "support/ChildProcess.h"

namespace taskreel::test {
namespace {

TEST(WaylandTourTest, EachPictureShowsItsStep) {
    InstalledCopy copy;
    ASSERT_TRUE(copy.installed()) << copy.output();
    const std::string output = copy.prefix() + "/run-output.txt";
    // No desktop: scripts/run tours instead of opening a nested device.
    const char* const desktop[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : desktop) {
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
        ::unsetenv(name);
    }
    ::setenv("TASKREEL_WAYLAND_INPUT", TASKREEL_WAYLAND_INPUT_TOOL, 1);  // this build's, whichever folder it is in
    ChildProcess run(std::string(TASKREEL_SOURCE_DIR) + "/scripts/run", {"--wayland", "--tour", "--prefix", copy.prefix()},
                     output);
    const int exitCode = run.waitForExit(240000);
    ::unsetenv("TASKREEL_WAYLAND_INPUT");
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    ASSERT_EQ(exitCode, 0) << readFile(output);

    const std::string tour = std::string(TASKREEL_SOURCE_DIR) + "/out/tour-wayland/";
    const char* const steps[] = {"01-application", "02-switcher", "03-wheel-turned", "04-task-removed",
                                 "05-switched-to-task"};
    std::vector<std::string> pictures;
    for (const char* step : steps) {
        pictures.push_back(readFile(tour + step + ".png"));
        EXPECT_FALSE(pictures.back().empty()) << step << " is missing:\n" << readFile(output);
        EXPECT_NE(readFile(output).find(std::string(step) + ".png"), std::string::npos) << "scripts/run names " << step;
    }
    // Every step changed the screen (a grim copy of the same pixels is the same file).
    for (size_t i = 1; i < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures[i - 1]) << steps[i] << " changed nothing";
    // The last step shows an application again, not the one that was in front at the start.
    EXPECT_NE(pictures[4], pictures[0]);
}

}  // namespace
}  // namespace taskreel::test
