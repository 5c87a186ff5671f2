// The screens the switcher's end-to-end tests run on: the handheld's 480x800 at 16 bits and one of
// today's, 720x1440 at 24 bits. A test gives its places as on the 480x800 screen; x() and y() move
// them to the same place of the screen it runs on.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/DeviceSession.h"

namespace taskreel::test {

struct TestScreen {
    int width, height, depth;
};

inline void PrintTo(const TestScreen& screen, std::ostream* out) {
    *out << screen.width << "x" << screen.height << "x" << screen.depth;
}

inline std::string screenName(const ::testing::TestParamInfo<TestScreen>& screen) {
    return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height) + "x" + std::to_string(screen.param.depth);
}

inline auto testScreens() { return ::testing::Values(TestScreen{480, 800, 16}, TestScreen{720, 1440, 24}); }

// A test fixture's base: the device of the screen, and the places on it.
class OnEachScreen : public ::testing::TestWithParam<TestScreen> {
protected:
    static DeviceOptions deviceOptions() {
        DeviceOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.depth = GetParam().depth;
        return options;
    }
    static int x(int n480) { return n480 * GetParam().width / 480; }
    static int y(int n800) { return n800 * GetParam().height / 800; }
};

}  // namespace taskreel::test
