#include <gtest/gtest.h>

#include "game/account/HomeScreens.h"

using golf::UISideMenuBottom;

TEST(Swipe, DeadZoneOfThirtyPixels) {
    struct Case {
        float x, start;
        bool swipe;
    } cases[] = {{525, 500, false}, {529.9f, 500, false}, {530, 500, true}, {470, 500, true}, {475, 500, false}, {500, 500, false}};
    for (auto& c : cases) EXPECT_EQ(UISideMenuBottom::PastDeadZone(c.x, c.start), c.swipe) << c.x;
}

TEST(Swipe, QuickFlickSwitchesSlowDragOnlyPastTheThreshold) {
    struct Case {
        float held, screenX, dist;
        bool switches;
    } cases[] = {
        {0.10f, -60, 60, true},    // a quick 60-pixel flick
        {0.50f, -60, 60, false},   // the same drag held: springs back
        {0.10f, -15, 15, false},   // quick but under 20 pixels
        {0.50f, -430, 430, true},  // held, past 425
        {0.50f, 426, 426, true},
        {0.50f, 425, 425, false},  // exactly on the threshold: back
        {0.149f, 0, 21, true},
        {0.15f, 0, 21, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(UISideMenuBottom::ShouldSwitch(c.held, c.screenX, c.dist), c.switches) << c.held << " " << c.screenX;
}
