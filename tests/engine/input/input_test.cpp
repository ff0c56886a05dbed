/*
 * Feeds made-up pointer and key events into Input and checks what a game polling once per frame
 * would see. Injected events are queued and take effect at the next engine step, so each check
 * follows a step.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

TEST(InputTest, PressAndReleaseQueuedTogetherAreSeenOnTwoFrames) {
    Engine engine;
    Input::InjectTap({10, 20});
    engine.Step(0.016f);
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), Vector2(10, 20));
    // The release was queued with the press but is held back to this frame; otherwise polling code
    // could miss the tap.
    engine.Step(0.016f);
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::PointerReleased());
    engine.Step(0.016f);
    EXPECT_FALSE(Input::PointerReleased());
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputTest, EscapeIsTheBackKey) {
    Engine engine;
    Input::InjectKey(KeyCode::Escape, true);
    engine.Step(0.016f);
    EXPECT_TRUE(Input::BackPressed());
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // Pressed is true for one frame only, while GetKey stays true until the release.
    engine.Step(0.016f);
    EXPECT_FALSE(Input::BackPressed());
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKey(KeyCode::Escape, false);
    engine.Step(0.016f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(InputTest, TouchPhasesFollowTheFinger) {
    Engine engine;
    EXPECT_EQ(Input::Phase(), TouchPhase::None);
    Input::InjectTouchDown({100, 100});
    engine.Step(0.016f);
    EXPECT_EQ(Input::Phase(), TouchPhase::Began);
    engine.Step(0.016f);
    EXPECT_EQ(Input::Phase(), TouchPhase::Stationary);
    Input::InjectTouchMove({130, 90});
    engine.Step(0.016f);
    EXPECT_EQ(Input::Phase(), TouchPhase::Moved);
    // The delta is the new position minus the old: 130 - 100 = 30 and 90 - 100 = -10.
    EXPECT_EQ(Input::PointerDelta(), Vector2(30, -10));
    Input::InjectTouchUp({130, 90});
    engine.Step(0.016f);
    EXPECT_EQ(Input::Phase(), TouchPhase::Ended);
}
