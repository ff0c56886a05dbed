/*
 * Runs tweens on an engine stepped at a fixed 60 frames a second and checks the values they write
 * to transforms, rects and graphics. Each test starts tweens through the tw functions, advances
 * time with Run or with single steps, then reads the animated fields back. Completion callbacks
 * and the count held by TweenSystem show when a tween has ended and been dropped.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;
namespace tw = engine::tween;

class Tweens : public ::testing::Test {
protected:
    // Adding 0.5 before the cast rounds to the nearest frame, so float error cannot lose one: 0.15
    // s gives 9 steps and 0.3 s gives 18.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) engine.Step(1.0f / 60.0f);
    }
    // Must stay above go: members are initialised in declaration order, and the object is created
    // with the engine already constructed.
    Engine engine;
    GameObject* go = GameObject::Create("T");
};

TEST_F(Tweens, EachKindEndsExactlyOnItsTargetAfterItsDuration) {
    auto* rt = EnsureRect(go);
    auto* img = go->AddComponent<Image>();
    auto* group = go->AddComponent<CanvasGroup>();
    tw::DOScale(go->GetTransform(), 0.5f, 0.3f);
    tw::DOAnchorPosX(rt, 120, 0.3f);
    tw::DOAnchorPosY(rt, -40, 0.3f);
    tw::DOFade(img, 0.25f, 0.3f);
    tw::DOFade(group, 0, 0.3f);
    tw::DOFillAmount(img, 0.75f, 0.3f);
    Run(0.15f);
    // Halfway with the default easing (out-quad): three quarters of the way.
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1 - 0.5f * 0.75f, 0.02f);
    // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, and 0.75 * 120 = 90.
    EXPECT_NEAR(rt->anchoredPosition.x, 90, 2);
    Run(0.15f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(0.5f, 0.5f, 0.5f));
    // Two tweens ran on this rect at once, so this also shows that neither overwrote the other's
    // axis.
    EXPECT_EQ(rt->anchoredPosition, Vector2(120, -40));
    EXPECT_FLOAT_EQ(img->color.a, 0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.75f);
    EXPECT_EQ(TweenSystem::Get().Count(), 0u);
}

TEST_F(Tweens, PunchSwingsOutAndSettlesWhereItStarted) {
    go->GetTransform()->SetLocalScale({2, 2, 2});
    tw::DOPunchScale(go->GetTransform(), {0.1f, 0.1f, 0.1f}, 0.3f, 0, 1);
    float peak = 0;
    for (int i = 0; i < 18; ++i) {
        engine.Step(1.0f / 60.0f);
        // Sampled on each of the 18 frames in 0.3 s, since the top of the swing falls somewhere in
        // between.
        peak = std::max(peak, go->GetTransform()->LocalScale().x);
    }
    EXPECT_NEAR(peak, 2.1f, 0.01f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(2, 2, 2));
    // With vibrato it also swings below the start.
    tw::DOPunchScale(go->GetTransform(), {0.2f, 0.2f, 0.2f}, 1.0f, 6, 1);
    // Starts above the scales expected here, so the first frame replaces it.
    float low = 10;
    for (int i = 0; i < 60; ++i) {
        engine.Step(1.0f / 60.0f);
        low = std::min(low, go->GetTransform()->LocalScale().x);
    }
    EXPECT_LT(low, 1.9f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(2, 2, 2));
}

TEST_F(Tweens, CompletionRunsOnceAndKillByTargetStopsOnlyThatTarget) {
    GameObject* other = GameObject::Create("Other");
    int done = 0, otherDone = 0;
    tw::DOScale(go->GetTransform(), 0.0f, 0.2f).OnComplete([&] { ++done; });
    tw::DOScale(other->GetTransform(), 3.0f, 0.2f).OnComplete([&] { ++otherDone; });
    Run(0.1f);
    EXPECT_EQ(tw::Kill(go->GetTransform()), 1);
    Vector3 frozen = go->GetTransform()->LocalScale();
    Run(0.3f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), frozen);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(otherDone, 1);
    EXPECT_EQ(other->GetTransform()->LocalScale(), Vector3(3, 3, 3));
    // Killing with completion jumps to the end and runs the callback.
    tw::DOScale(go->GetTransform(), 4.0f, 1.0f).OnComplete([&] { ++done; });
    // No frame runs between this call and the checks, so the jump and the callback have to happen
    // inside Kill.
    tw::Kill(go->GetTransform(), true);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(4, 4, 4));
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, KeepRunningOnInactiveObjectsAndEndWithDestroyedOnes) {
    tw::DOScale(go->GetTransform(), 0.0f, 0.2f);
    go->SetActive(false);
    Run(0.3f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(0, 0, 0));
    GameObject* gone = GameObject::Create("Gone");
    bool called = false;
    tw::DOScale(gone->GetTransform(), 2.0f, 0.2f).OnComplete([&] { called = true; });
    // Destroyed before any frame has run, so the tween has to go without reaching its callback.
    GameObject::Destroy(gone);
    Run(0.3f);
    EXPECT_FALSE(called);
    EXPECT_EQ(TweenSystem::Get().Count(), 0u);
}

TEST_F(Tweens, DelayHoldsTheStartValueUntilItBegins) {
    go->GetTransform()->SetLocalScale({1, 1, 1});
    tw::DOScale(go->GetTransform(), 2.0f, 0.2f).SetDelay(0.2f).SetEase(Ease::Linear);
    go->GetTransform()->SetLocalScale({1.5f, 1.5f, 1.5f});  // read when the tween starts, not before
    Run(0.1f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 1.5f);
    Run(0.2f);
    // 0.3 s less the 0.2 s delay is half the duration: 1.5 + 0.5 * (2 - 1.5) = 1.75. The tolerance
    // is a little over one frame of linear progress, 0.5 / 12 = 0.042.
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.75f, 0.05f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 2.0f);
}
