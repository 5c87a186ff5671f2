// The wheel's motion replayed with exact clock readings: wrapping, strokes and flicks, and how each
// scroll type coasts, snaps and freezes. It needs no main frame and no display: the frame's
// services are the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestFrame.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "tasks/WindowManager.h"

namespace {

class WheelMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings.loadDefaults();
        m_settings.m_bBackTexture = false;
        m_settings.m_eRender = RenderType::GDI;
        s_pSettings = &m_settings;
        s_nScreenWidth = 240;
        s_nScreenHeight = 320;
        m_manager = std::make_unique<ChWindowManager>(m_frame);
        setTasks(5);
    }
    void TearDown() override {
        m_manager->m_pTasks = nullptr;
        m_manager.reset();
        m_tasks.clear();
        s_pSettings = nullptr;
    }
    void setTasks(int n) {
        m_tasks.clear();
        m_pointers.clear();
        for (int i = 0; i < n; ++i) m_tasks.push_back(std::make_unique<ChWindowTask>(m_frame.renderer()));
        for (auto& task : m_tasks) m_pointers.push_back(task.get());
        m_manager->m_pTasks = m_pointers.data();
        m_manager->m_nTasks = n;
    }
    // A tracked stroke of `dy` pixels taking `seconds`, the stylus lifted at its end.
    void stroke(const std::vector<int>& moves, double seconds) {
        ChWindowManager& wheel = *m_manager;
        m_now = 0.0;  // a stroke's times from zero are exact, so 0.3 s is 0.3 s
        wheel.m_bPressed = true;
        int y = 100;
        wheel.strokeDown(y, m_now);
        DWORD tick = wheel.m_nLastMoveTick + 500;  // after a pause: the first move starts tracking
        for (int dy : moves) {
            y += dy;
            wheel.strokeMove(y, m_now, tick);
            tick += 10;
        }
        wheel.m_bPressed = false;
        m_now += seconds;
        wheel.flick(m_now);
    }
    void frames(int count, double frameTime) {
        for (int i = 0; i < count; ++i) {
            m_now += frameTime;
            m_manager->wheelStep(frameTime, m_now);
        }
    }

    Settings m_settings{SettingsOwner::Taskreel};
    taskreel::test::TestFrame m_frame;
    std::unique_ptr<ChWindowManager> m_manager;
    std::vector<std::unique_ptr<ChWindowTask>> m_tasks;
    std::vector<ChWindowTask*> m_pointers;
    // The wheel's one clock: the frames, the strokes and the motor all read it.
    double& m_now = m_frame.m_dNow;
};

TEST_F(WheelMotionTest, WrapKeepsTheOffsetInRangeAndTheSnapTargetOnItsSlot) {
    ChWindowManager& wheel = *m_manager;
    wheel.m_nOffset = 300;
    wheel.m_nSnapTarget = 460;
    wheel.wrapOffset();
    EXPECT_EQ(wheel.m_nOffset, -1180);
    EXPECT_EQ(wheel.m_nSnapTarget, 460 - 1480);
    for (int offset = -5000; offset <= 5000; offset += 37) {
        wheel.m_nOffset = offset;
        wheel.wrapOffset();
        EXPECT_GE(wheel.m_nOffset, -1184) << offset;
        EXPECT_LE(wheel.m_nOffset, 296) << offset;
        EXPECT_EQ((offset - wheel.m_nOffset) % 1480, 0) << offset;
    }
    setTasks(0);
    wheel.m_nOffset = 99999;
    wheel.wrapOffset();  // an empty wheel has nothing to wrap and must not hang
    EXPECT_EQ(wheel.m_nOffset, 99999);
}

TEST_F(WheelMotionTest, OnlyShortFastStrokesFlick) {
    m_settings.m_eScrollType = ScrollType::Kinetic;
    const struct {
        int pixels;
        double seconds;
        bool flicks;
    } cases[] = {{25, 0.2, true}, {20, 0.1, false}, {40, 0.3, false}, {-25, 0.2, true}};
    for (const auto& c : cases) {
        m_manager->m_bCoasting = false;
        stroke({c.pixels}, c.seconds);
        EXPECT_EQ(m_manager->m_bCoasting, c.flicks) << c.pixels << " px in " << c.seconds << " s";
        if (c.flicks) {
            EXPECT_EQ(m_manager->m_nDirection, c.pixels > 0 ? 1 : -1);
        }
    }
}

TEST_F(WheelMotionTest, FlickSpeedDependsOnTheScrollType) {
    m_settings.m_eScrollType = ScrollType::Kinetic;
    stroke({100}, 0.1);
    EXPECT_DOUBLE_EQ(m_manager->m_dFlingFactor, 2.0);
    EXPECT_DOUBLE_EQ(m_manager->m_dSpeed, 2400.0);
    m_settings.m_eScrollType = ScrollType::Continuous;
    stroke({100}, 0.1);
    EXPECT_DOUBLE_EQ(m_manager->m_dSpeed, 1200.0);
}

TEST_F(WheelMotionTest, SmallReversalsStayInTheStroke) {
    m_settings.m_eScrollType = ScrollType::Kinetic;
    stroke({30, -2, 10}, 0.1);  // one segment of 38 pixels
    EXPECT_TRUE(m_manager->m_bCoasting);
    EXPECT_NEAR(m_manager->m_dSpeed, 912.0, 1e-9);  // ScrollSpeed 1200 times 3.8 / 5
    stroke({30, -4, 10}, 0.1);  // reversed by 4: a new segment of 10 pixels, no flick
    EXPECT_FALSE(m_manager->m_bCoasting);
}

TEST_F(WheelMotionTest, ContinuousTurnsAtTheScrollSpeedEveryFrame) {
    m_settings.m_eScrollType = ScrollType::Continuous;
    m_manager->m_nOffset = 0;
    stroke({40}, 0.1);
    int start = m_manager->m_nOffset;
    frames(6, 1.0 / 60.0);  // 20 pixels a frame at 60 frames a second
    EXPECT_EQ(m_manager->m_nOffset - start, 120);
    EXPECT_TRUE(m_manager->m_bCoasting);
}

TEST_F(WheelMotionTest, SnapMovesElevenTwelfthsOfTheWayInAFrameOfATenth) {
    m_settings.m_eScrollType = ScrollType::Snap;
    m_manager->m_nOffset = 160;  // task 0 centred
    stroke({-30}, 0.1);
    EXPECT_EQ(m_manager->m_nSnapTarget, 160 - 296);
    EXPECT_EQ(m_manager->m_nOffset, 130);
    frames(1, 0.1);
    // SnapSpeed 10: 11/12 of the remaining 266 pixels, truncated.
    EXPECT_EQ(m_manager->m_nOffset, 130 - 243);
}

TEST_F(WheelMotionTest, FreezeHoldsTheWheelAfterACentreCrossing) {
    m_settings.m_eScrollType = ScrollType::Continuous;
    m_settings.m_nFreeze = 300;
    m_settings.m_nVibrate = 50;
    m_manager->m_nOffset = 150;  // a slot centre just above the middle row (160)
    frames(1, 1.0 / 60.0);        // sets the previous phase
    stroke({40}, 0.1);
    ASSERT_TRUE(m_frame.m_abVibration.empty());
    frames(2, 1.0 / 60.0);        // crosses the middle
    ASSERT_TRUE(m_manager->m_bFrozen);
    // The crossing switched the motor on and started the frame's timer, which switches it off.
    ASSERT_EQ(m_frame.m_abVibration.size(), 1u);
    EXPECT_TRUE(m_frame.m_abVibration[0]);
    EXPECT_EQ(m_frame.m_nTimerStarts, 1);
    int held = m_manager->m_nOffset;
    frames(12, 1.0 / 60.0);       // 0.2 s: still frozen
    EXPECT_EQ(m_manager->m_nOffset, held);
    frames(12, 1.0 / 60.0);       // past 0.3 s it goes on at the same speed
    EXPECT_NE(m_manager->m_nOffset, held);
    EXPECT_DOUBLE_EQ(m_manager->m_dSpeed, 1200.0);
}

// Every frame draws: the first after resetClock and one whose clock reading equals the last count
// as a frame of almost no time, never 0; the others take the time between the readings.
TEST_F(WheelMotionTest, TheFrameClockNeverGivesAnEmptyFrame) {
    ChWindowManager& wheel = *m_manager;
    wheel.resetClock();
    double first = wheel.frameTime(m_now);
    EXPECT_GT(first, 0.0);
    EXPECT_LT(first, 0.001);
    double same = wheel.frameTime(m_now);
    EXPECT_GT(same, 0.0);
    EXPECT_LT(same, 0.001);
    EXPECT_DOUBLE_EQ(wheel.frameTime(m_now + 0.25), 0.25);
    wheel.resetClock();  // the next activation starts afresh, however long the switcher was hidden
    EXPECT_LT(wheel.frameTime(m_now + 60.0), 0.001);
}

// The motor runs when a slot centre crosses the middle row, with every scroll type but Snap,
// which vibrates only when its snap arrives (SnapLandsOneSlotFurtherExactly).
TEST_F(WheelMotionTest, ACentreCrossingSwitchesTheMotorOnExceptInSnap) {
    const struct {
        ScrollType type;
        bool vibrates;
    } cases[] = {{ScrollType::Continuous, true}, {ScrollType::Kinetic, true}, {ScrollType::KineticSnap, true}, {ScrollType::Snap, false}};
    for (const auto& c : cases) {
        m_settings.m_eScrollType = c.type;
        m_settings.m_nVibrate = 50;
        m_settings.m_nFreeze = 0;
        m_manager->m_bCoasting = false;
        m_manager->m_nOffset = 150;  // a slot centre just above the middle row (160)
        frames(1, 1.0 / 60.0);
        m_frame.m_abVibration.clear();
        m_frame.m_nTimerStarts = 0;
        m_manager->m_nOffset = 170;  // and now just below it
        frames(1, 1.0 / 60.0);
        EXPECT_EQ(m_frame.m_abVibration, c.vibrates ? std::vector<bool>{true} : std::vector<bool>{}) << static_cast<int>(c.type);
        EXPECT_EQ(m_frame.m_nTimerStarts, c.vibrates ? 1 : 0) << static_cast<int>(c.type);
        m_frame.m_abVibration.clear();
        m_manager->m_nOffset = 175;  // no crossing: nothing more while the motor's 50 ms run
        frames(1, 1.0 / 60.0);
        EXPECT_TRUE(m_frame.m_abVibration.empty()) << static_cast<int>(c.type);
        frames(3, 1.0 / 60.0);  // then the frame that passes them switches it off
        EXPECT_EQ(m_frame.m_abVibration, c.vibrates ? std::vector<bool>{false} : std::vector<bool>{}) << static_cast<int>(c.type);
        m_manager->m_bVibrating = false;
    }
}


// Whether the wheel still changes by itself decides when the switcher stops drawing frames.
TEST_F(WheelMotionTest, IsAnimatingOnlyWhileThePictureChangesByItself) {
    struct Case {
        const char* name;
        void (*set)(ChWindowManager&, std::vector<std::unique_ptr<ChWindowTask>>&);
        bool animating;
    };
    const Case cases[] = {
        {"still", [](ChWindowManager&, auto&) {}, false},
        {"coasting", [](ChWindowManager& w, auto&) { w.m_bCoasting = true; }, true},
        {"zooming out", [](ChWindowManager& w, auto&) { w.m_bZoomOut = true; }, true},
        {"switching", [](ChWindowManager& w, auto&) { w.m_bSwitching = true; }, true},
        {"removing a task", [](ChWindowManager& w, auto&) { w.m_bRemoving = true; w.m_nTouched = 2; }, true},
        {"removing, no task touched", [](ChWindowManager& w, auto&) { w.m_bRemoving = true; w.m_nTouched = -1; }, false},
        {"removing, task gone", [](ChWindowManager& w, auto&) { w.m_bRemoving = true; w.m_nTouched = 5; }, false},
        {"motor still on", [](ChWindowManager& w, auto&) { w.m_bVibrating = true; }, true},
        {"springing back", [](ChWindowManager&, auto& t) { t[3]->m_bReturning = true; t[3]->m_nX = 200; }, true},
        {"sprung back", [](ChWindowManager&, auto& t) { t[3]->m_bReturning = true; t[3]->m_nX = 120; }, false},
        {"dragged aside, held", [](ChWindowManager&, auto& t) { t[3]->m_nX = 200; }, false},
        {"frozen, not coasting", [](ChWindowManager& w, auto&) { w.m_bFrozen = true; }, false},
        {"coasting, list stopped", [](ChWindowManager& w, auto&) { w.m_bCoasting = true; w.m_bStopped = true; }, false},
    };
    m_settings.m_nVibrate = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTasks(5);
        ChWindowManager& wheel = *m_manager;
        wheel.m_bCoasting = wheel.m_bZoomOut = wheel.m_bSwitching = wheel.m_bRemoving = false;
        wheel.m_bVibrating = wheel.m_bFrozen = wheel.m_bStopped = false;
        wheel.m_nTouched = -1;
        c.set(wheel, m_tasks);
        EXPECT_EQ(wheel.isAnimating(), c.animating);
    }
}

TEST_F(WheelMotionTest, IsAnimatingIgnoresTheMotorWithoutAVibrationTime) {
    m_settings.m_nVibrate = 0;
    m_manager->m_bVibrating = true;  // never switched off by a frame without a vibration time
    EXPECT_FALSE(m_manager->isAnimating());
    setTasks(0);
    m_manager->m_bCoasting = true;
    EXPECT_FALSE(m_manager->isAnimating());  // an empty list draws no frame
}

// Frames drawn only while the wheel animates carry a snap, a kinetic coast and a freeze to the
// same place as frames drawn every refresh.
TEST_F(WheelMotionTest, FramesWhileAnimatingLandTheWheelExactly) {
    struct Case {
        ScrollType type;
        int freeze;
        int stroke;
        int landing;  // offset after landing; 0: on any slot centre
        // Snap vibrates once, on landing, not at the crossings on the way; KineticSnap at both
        // crossings of its coast (1440 px/s decaying by (59/60)^2 a frame: about 730 pixels at a
        // pitch of 296) and on landing.
        int vibrations;
    };
    const Case cases[] = {
        {ScrollType::Snap, 0, -30, -136, 1},
        {ScrollType::Snap, 300, -30, -136, 1},
        {ScrollType::KineticSnap, 0, -60, 0, 3},
        {ScrollType::KineticSnap, 300, -60, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 1000 + c.freeze);
        m_settings.m_eScrollType = c.type;
        m_settings.m_nFreeze = c.freeze;
        m_settings.m_nVibrate = 50;
        m_manager->m_bFrozen = m_manager->m_bVibrating = false;
        m_frame.m_nTimerStarts = 0;
        m_frame.m_abVibration.clear();
        m_manager->m_nOffset = 160;
        stroke({c.stroke}, 0.1);
        int n = 0;
        for (; n < 5000 && m_manager->isAnimating(); ++n) frames(1, 1.0 / 60.0);
        ASSERT_LT(n, 5000);
        EXPECT_FALSE(m_manager->m_bCoasting);
        EXPECT_FALSE(m_manager->m_bFrozen && m_manager->m_bCoasting);
        if (c.landing != 0) {
            EXPECT_EQ(m_manager->m_nOffset, c.landing);
        } else {
            EXPECT_EQ((m_manager->m_nOffset - 160) % 296, 0) << m_manager->m_nOffset;
        }
        // Animation goes on until the motor is off again: the last switch of it is off.
        EXPECT_EQ(m_frame.m_nTimerStarts, c.vibrations);
        ASSERT_FALSE(m_frame.m_abVibration.empty());
        EXPECT_FALSE(m_frame.m_abVibration.back());
    }
}

TEST_F(WheelMotionTest, ResumeClockStartsTheNextStepNowOnlyOnceTheClockRuns) {
    ChWindowManager& wheel = *m_manager;
    wheel.m_bClockStarted = false;
    wheel.m_dLastFrame = 1.0;
    wheel.resumeClock();
    EXPECT_FALSE(wheel.m_bClockStarted);  // the first frame still starts it
    EXPECT_EQ(wheel.m_dLastFrame, 1.0);
    wheel.m_bClockStarted = true;
    m_now = 2000.0;
    wheel.resumeClock();
    EXPECT_EQ(wheel.m_dLastFrame, 2000.0);
    EXPECT_DOUBLE_EQ(wheel.frameTime(2000.25), 0.25);
}

}  // namespace
