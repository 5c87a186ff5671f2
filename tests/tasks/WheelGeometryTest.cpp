// The wheel's arithmetic, case by case.
#include <gtest/gtest.h>

#include <vector>

#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"

namespace {

TEST(WheelGeometry, PitchAndTextureSizesFollowTheScreen) {
    const struct {
        int n, pitch, power;
    } cases[] = {{240, 232, 256}, {256, 244, 512}, {320, 296, 512}, {480, 424, 512}, {640, 552, 1024}, {800, 680, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(wheel::pitch(c.n), c.pitch) << "H = " << c.n;
        EXPECT_EQ(nextPowerOfTwo(c.n), c.power) << "n = " << c.n;
    }
    EXPECT_EQ(nextPowerOfTwo(0), 1);  // no logarithm to take: never a zero-sized texture
}

TEST(WheelGeometry, CopiesAppearWhereTheWheelLeavesRoom) {
    const struct {
        int offset, tasks, height;
        bool before, after;
    } cases[] = {
        {160, 1, 320, true, true},    // one task at the centre: both copies, both off screen
        {148, 1, 320, false, true},   // the copy before needs offset > pitch / 2
        {149, 1, 320, true, true},
        {191, 1, 320, true, true},    // the copy after needs the last centre above row 192
        {192, 1, 320, true, false},
        {-104, 2, 320, false, false}, // last centre at 192
        {-105, 2, 320, false, true},
        {400, 3, 800, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wheel::showsCopyBefore(c.offset, c.height), c.before) << "offset " << c.offset;
        EXPECT_EQ(wheel::showsCopyAfter(c.offset, c.tasks, c.height), c.after) << "offset " << c.offset << " tasks " << c.tasks;
    }
    // One task on a 320-row screen: the copies at -136 and 456 lie wholly outside.
    EXPECT_FALSE(wheel::isVisible(120, 160 - 296, 0.8f, 240, 320));
    EXPECT_FALSE(wheel::isVisible(120, 160 + 296, 0.8f, 240, 320));
    EXPECT_TRUE(wheel::isVisible(120, 160, 0.8f, 240, 320));
}

TEST(WheelGeometry, VisibilityIsStrictOverlap) {
    // On 240x320 at scale 0.8 the half sizes are 96 and 128.
    EXPECT_TRUE(wheel::isVisible(120, -127, 0.8f, 240, 320));
    EXPECT_FALSE(wheel::isVisible(120, -128, 0.8f, 240, 320));
    EXPECT_TRUE(wheel::isVisible(120, 447, 0.8f, 240, 320));
    EXPECT_FALSE(wheel::isVisible(120, 448, 0.8f, 240, 320));
    EXPECT_FALSE(wheel::isVisible(-96, 160, 0.8f, 240, 320));
    EXPECT_FALSE(wheel::isVisible(336, 160, 0.8f, 240, 320));
}

TEST(WheelGeometry, RemoveLinesAndTheEdgesOfTheScreen) {
    EXPECT_TRUE(wheel::isPastRemoveLine(181, 240));
    EXPECT_FALSE(wheel::isPastRemoveLine(180, 240));
    EXPECT_TRUE(wheel::isPastRemoveLine(59, 240));
    EXPECT_FALSE(wheel::isPastRemoveLine(60, 240));
    EXPECT_TRUE(wheel::isPastRemoveLine(480 * 3 / 4 + 1, 480));
    EXPECT_FALSE(wheel::isPastRemoveLine(480 * 3 / 4, 480));
    // Wholly off screen at scale 0.8 on 240: beyond 336 or below -96.
    EXPECT_TRUE(wheel::isOffScreen(337, 0.8f, 240));
    EXPECT_FALSE(wheel::isOffScreen(336, 0.8f, 240));
    EXPECT_TRUE(wheel::isOffScreen(-97, 0.8f, 240));
    EXPECT_FALSE(wheel::isOffScreen(-96, 0.8f, 240));
}

TEST(WheelGeometry, SpringBackMovesFivePixelsAFrameThenSnaps) {
    std::vector<int> path;
    for (int x = 240 + 20; x != 240; x = wheel::springBackStep(x, 480)) path.push_back(x);
    EXPECT_EQ(path, (std::vector<int>{260, 255, 250, 245}));
    EXPECT_EQ(wheel::springBackStep(243, 480), 240);
    EXPECT_EQ(wheel::springBackStep(237, 480), 240);
    EXPECT_EQ(wheel::springBackStep(200, 480), 205);
}

TEST(WheelGeometry, AlphaRunsFromTheOpacityToOpaque) {
    EXPECT_NEAR(wheel::taskAlpha(90, 0.8f), 0.9f, 1e-6);
    EXPECT_NEAR(wheel::taskAlpha(90, 1.0f), 1.0f, 1e-6);
    EXPECT_NEAR(wheel::taskAlpha(80, 0.9f), 0.9f, 1e-6);
    EXPECT_NEAR(wheel::taskAlpha(0, 0.8f), 0.0f, 1e-6);
}

}  // namespace
