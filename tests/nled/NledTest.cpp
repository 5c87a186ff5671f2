// The notification-LED driver over a folder of LEDs of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "device/kernel.h"
#include "device/nled.h"

namespace {

// Each test gets a fresh folder with two LEDs, made in the reverse of name order, and
// TASKREEL_LED_ROOT points the driver at it. The tests switch LEDs through the driver and read the
// brightness files back to see what it wrote.
class NledTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nled-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and m_root
        // can take it only afterwards.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        for (const char* led : {"b-vibrator", "a-power"}) {
            ::mkdir((m_root + "/" + led).c_str(), 0755);
            std::ofstream(m_root + "/" + led + "/brightness") << "0\n";
        }
        // Only b-vibrator gets a maximum, so the two LEDs cover both ways of choosing the value
        // for on.
        std::ofstream(m_root + "/b-vibrator/max_brightness") << "255\n";
        ::setenv("TASKREEL_LED_ROOT", m_root.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TASKREEL_LED_ROOT");
        std::system(("rm -rf '" + m_root + "'").c_str());
    }
    std::string brightness(const std::string& led) {
        std::ifstream in(m_root + "/" + led + "/brightness");
        std::string value;
        in >> value;
        return value;
    }
    static BOOL setLed(UINT number, INT onOff) {
        NLED_SETTINGS_INFO settings = {number, onOff, 100000, 0, 50000, 1, 1};
        return NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
    }
    std::string m_root;
};

TEST_F(NledTest, CountsAndSwitchesLedsInNameOrder) {
    NLED_COUNT_INFO count = {0};
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
    EXPECT_EQ(count.cLeds, 2u);
    ASSERT_TRUE(setLed(1, 1));
    EXPECT_EQ(brightness("b-vibrator"), "255");
    EXPECT_EQ(brightness("a-power"), "0");
    ASSERT_TRUE(setLed(0, 1));
    EXPECT_EQ(brightness("a-power"), "1");  // no maximum given: on is 1
    ASSERT_TRUE(setLed(1, 0));
    EXPECT_EQ(brightness("b-vibrator"), "0");
    // Two LEDs are numbered 0 and 1, so 2 is the first number out of range.
    EXPECT_FALSE(setLed(2, 1));
}

TEST_F(NledTest, NoLedFolderMeansNoDriver) {
    ::setenv("TASKREEL_LED_ROOT", (m_root + "/absent").c_str(), 1);
    NLED_COUNT_INFO count = {7};
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
    EXPECT_FALSE(setLed(0, 1));
}

}  // namespace
