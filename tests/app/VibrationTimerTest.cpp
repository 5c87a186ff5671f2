// The vibration timer and the update thread, without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/MainFrame.h"
#include "app/TexUpdateThread.h"
#include "settings/Config.h"

namespace {

class VibrationTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vibration-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        ::mkdir((m_root + "/vibrator").c_str(), 0755);
        std::ofstream(m_root + "/vibrator/brightness") << "0\n";
        ::setenv("TASKREEL_LED_ROOT", m_root.c_str(), 1);
        m_settings.loadDefaults();
        m_settings.m_nVibroNum = 0;
        s_pSettings = &m_settings;
        s_pFrame = &m_frame;
    }
    void TearDown() override {
        s_pFrame = nullptr;
        s_pSettings = nullptr;
        ::unsetenv("TASKREEL_LED_ROOT");
        std::system(("rm -rf '" + m_root + "'").c_str());
    }
    std::string brightness() const {
        std::ifstream in(m_root + "/vibrator/brightness");
        std::string value;
        in >> value;
        return value;
    }
    bool waitForBrightness(const std::string& value) const {
        for (int i = 0; i < 500; ++i) {
            if (brightness() == value) return true;
            Sleep(10);
        }
        return false;
    }

    std::string m_root;
    Settings m_settings{SettingsOwner::Taskreel};
    ChMainFrame m_frame;
};

TEST_F(VibrationTimerTest, TheMotorGoesOffAfterThePeriod) {
    m_settings.m_nVibrate = 40;
    ASSERT_TRUE(m_frame.createTimer());
    ASSERT_TRUE(ChMainFrame::setVibration(0, true));
    EXPECT_EQ(brightness(), "1");
    m_frame.startVibrationTimer();
    EXPECT_TRUE(waitForBrightness("0"));

    // Again: the timer goes back to waiting after each period.
    ChMainFrame::setVibration(0, true);
    m_frame.startVibrationTimer();
    EXPECT_TRUE(waitForBrightness("0"));
    m_frame.destroyTimer();
    EXPECT_EQ(m_frame.m_hTimerThread, nullptr);
}

// Destroying the timer ends a vibration at once, whether the timer thread is still waiting for
// the start (the motor was switched on just before) or already in the period.
TEST_F(VibrationTimerTest, DestroyingTheTimerEndsAVibrationAtOnce) {
    m_settings.m_nVibrate = 600000;  // ten minutes: only the exit event can end this period
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "timer started" : "motor on, timer not started");
        ASSERT_TRUE(m_frame.createTimer());
        ChMainFrame::setVibration(0, true);
        if (started) m_frame.startVibrationTimer();
        m_frame.destroyTimer();
        EXPECT_EQ(brightness(), "0");
    }
}

TEST_F(VibrationTimerTest, AnUpdateThreadStoppedAtOnceStillEndsBeforeStopReturns) {
    m_settings.m_nUpdateTime = 1;
    auto* thread = new ChTexUpdateThread();
    EXPECT_EQ(s_pTexUpdateThread, thread);
    ASSERT_TRUE(thread->start());
    // The thread has not taken its mutex yet; stop must still wait for it (a thread that outlived
    // stop would touch the deleted object, which the sanitizer build reports).
    thread->stop();
    EXPECT_EQ(thread->m_hThread, nullptr);
    delete thread;
    EXPECT_EQ(s_pTexUpdateThread, nullptr);
}

}  // namespace
