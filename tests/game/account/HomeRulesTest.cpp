/*
 * Checks the bottom menu of the home screen: when a drag counts as a swipe, when letting go
 * changes the page, and how the tab animators follow the chosen tab. The two swipe rules are
 * static functions and need no engine. The tab test builds a menu with four animators by hand and
 * steps an engine between choices.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "game/account/HomeScreens.h"

using golf::UISideMenuBottom;

// The distance counts in both directions and the limit belongs to the swipe: 530 - 500 = 30 is
// one, 29.9 is not.
TEST(Swipe, DeadZoneOfThirtyPixels) {
    struct Case {
        float x, start;
        bool swipe;
    } cases[] = {{525, 500, false}, {529.9f, 500, false}, {530, 500, true}, {470, 500, true}, {475, 500, false}, {500, 500, false}};
    for (auto& c : cases) EXPECT_EQ(UISideMenuBottom::PastDeadZone(c.x, c.start), c.swipe) << c.x;
}

// There are two ways to switch: released before 0.15 seconds with more than 20 pixels moved, or
// dragged beyond 425 pixels to either side however long it was held. All three limits are strict.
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

// The chosen tab's animator plays its bounce from the start; the other tabs' animators are off.
TEST(Tabs, TheChosenTabsAnimatorPlaysTheOthersAreOff) {
    engine::Engine e;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states = {{"Rest", {"Rest", 0.0f, false, {}, {}}, 1}, {"03_Home", {"03_Home", 0.3f, false, {}, {}}, 1}};
    controller->defaultState = "Rest";
    auto* bar = engine::GameObject::Create("SideMenuBottom")->AddComponent<UISideMenuBottom>();
    // Slot 0 stays an empty entry, so that tab numbers 1 to 4 index the list directly.
    bar->buttonAnims.emplace_back();
    for (int i = 1; i <= 4; ++i) {
        auto* a = engine::GameObject::Create("Tab" + std::to_string(i))->AddComponent<engine::Animator>();
        a->SetController(controller);
        bar->buttonAnims.emplace_back(a);
    }
    // Tab 3 is chosen twice with tab 1 between, which shows that a tab used before starts its
    // animation over.
    for (int chosen : {3, 1, 3}) {
        SCOPED_TRACE(chosen);
        bar->ShowButton(chosen, false);
        for (int i = 1; i <= 4; ++i) {
            auto* a = bar->buttonAnims[static_cast<size_t>(i)].Get();
            EXPECT_EQ(a->Enabled(), i == chosen) << i;
            if (i == chosen) {
                EXPECT_TRUE(a->IsInState("03_Home"));
                EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.0f);
            }
        }
        // A step of 0.1 leaves the 0.3-second state partway through, so a time of zero at a later
        // choice has to come from a restart.
        e.Step(0.1f);
    }
}
