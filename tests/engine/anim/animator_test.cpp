/*
 * Runs a small state machine through an Animator and checks which state it is in, how far its clip
 * has come and which events it has raised. The fixture puts a recording component and the Animator
 * on one panel object. Tests then set a parameter or name a state, move time on by engine frames
 * or by a direct advance, and read the recorded events. Frames go through the whole engine, so
 * they also show the effect of disabling, while a direct advance gives exact times. The looping
 * case builds its own engine and a controller with a single state.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {
// Records the events its animator raises, like the game's relay component.
class Relay : public Component, public IAnimationEventReceiver {
public:
    // Function name and integer parameter of each event in order of arrival, so the size tells how
    // often events fired and the last entry which came latest.
    std::vector<std::pair<std::string, int>> got;
    void OnAnimationEvent(const AnimationEvent& e) override { got.emplace_back(e.functionName, e.intParameter); }
};

// Setting IsHide leads from Idle to Hide and clearing it leads from Hide to Show. Show returns to
// Idle without a condition once its clip has run its full length.
std::shared_ptr<AnimatorController> PanelMachine() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Panel";
    c->parameters = {{"IsHide", false}};
    AnimatorState idle{"Idle", {"Idle", 1.0f, true, {}, {}}, 1};
    // The event sits at 0.5 s, the very end of a clip that does not loop, so it fires only if the
    // end itself counts as reached. Its parameter 0 tells it from the 1 that Show sends.
    AnimatorState hide{"Hide", {"Hide", 0.5f, false, {{0.5f, "OnAnimNotify", 0, 0, ""}}, {}}, 1};
    // Slides x from 0 to -1000 over the clip. The test reads the result from the panel's own
    // RectTransform.
    hide.clip.tracks.push_back({"", AnimationTrack::Property::AnchoredX, {{0, 0}, {0.5f, -1000}}});
    AnimatorState show{"Show", {"Show", 0.5f, false, {{0.25f, "OnAnimNotify", 1, 0, ""}}, {}}, 1};
    c->states = {idle, hide, show};
    // The fourth value makes a transition wait for the exit time given in the fifth, counted in
    // clip lengths: 1.0 on Show means 0.5 s.
    c->transitions = {{"Idle", "Hide", {{"IsHide", true}}, false, 1},
                      {"Hide", "Show", {{"IsHide", false}}, false, 1},
                      {"Show", "Idle", {}, true, 1.0f}};
    return c;
}
}  // namespace

class Animators : public ::testing::Test {
protected:
    void SetUp() override {
        go = GameObject::Create("Panel");
        // The slide track needs a RectTransform to write to, and a test reads it without a null
        // check.
        EnsureRect(go);
        relay = go->AddComponent<Relay>();
        anim = go->AddComponent<Animator>();
        anim->SetController(PanelMachine());
    }
    // Steps of a sixtieth of a second: 30 frames are 0.5 s, one full length of Hide or Show.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
    }
    Engine engine;
    GameObject* go = nullptr;
    Relay* relay = nullptr;
    Animator* anim = nullptr;
};

// One frame is enough to change state. Whether or not that frame counts for the new clip, 28 more
// make at most 29/60 = 0.483 s, and the next two reach the key at 0.5 s.
TEST_F(Animators, BoolParameterDrivesStatesAndEventsFireAtTheirKeys) {
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetBool("IsHide", true);
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Hide");
    Frames(28);  // just short of the 0.5 s key
    EXPECT_TRUE(relay->got.empty());
    Frames(2);
    ASSERT_EQ(relay->got.size(), 1u);
    EXPECT_EQ(relay->got[0], std::make_pair(std::string("OnAnimNotify"), 0));
    EXPECT_FLOAT_EQ(go->GetComponent<RectTransform>()->anchoredPosition.x, -1000);
    EXPECT_GE(anim->NormalizedTime(), 1.0f);  // a clip that does not loop keeps counting past its end
    Frames(30);
    EXPECT_EQ(relay->got.size(), 1u);  // fired once
    anim->SetBool("IsHide", false);
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Show");
    // 40 frames are 0.67 s, past both the event of Show at 0.25 s and its end at 0.5 s.
    Frames(40);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");  // the exit-time transition back
    EXPECT_EQ(relay->got.back().second, 1);
}

TEST_F(Animators, PlayRestartsANamedStateAndResetRewinds) {
    anim->Play("Show");
    EXPECT_EQ(anim->CurrentStateName(), "Show");
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);
    // 0.25 s of a 0.5 s clip is 0.5 in normalized time. The step ends exactly on the event's key,
    // which must count as passed.
    anim->Advance(0.25f);
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.5f);
    EXPECT_EQ(relay->got.size(), 1u);
    anim->Play("Show");  // from its start again, so the event fires again
    anim->Advance(0.3f);
    EXPECT_EQ(relay->got.size(), 2u);
    // The second argument is a start point in normalized time, so 0.8 is 0.4 s into the clip.
    anim->Play("Show", 0.8f);
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.8f);
    {
        LogCapture log;
        // An unknown name is logged and leaves the current state as it was.
        anim->Play("Missing");
        EXPECT_TRUE(log.Contains("Missing"));
    }
    EXPECT_EQ(anim->CurrentStateName(), "Show");
    anim->SetBool("IsHide", true);
    // Reset must restore the parameters as well as the state: an IsHide left true would send Idle
    // to Hide again.
    anim->Reset();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("IsHide"));
}

TEST_F(Animators, DisabledOrInactiveAnimatorsDoNotAdvance) {
    anim->Play("Hide");
    anim->SetEnabled(false);
    // 60 frames are twice the length of Hide, so its event would have fired if time had moved.
    Frames(60);
    EXPECT_TRUE(relay->got.empty());
    anim->SetEnabled(true);  // enabling rewinds to the default state
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->Play("Hide");
    go->SetActive(false);
    Frames(60);
    EXPECT_TRUE(relay->got.empty());
}

TEST_F(Animators, FiringEventsDirectlyIsDeterministicForTests) {
    std::vector<int> seen;
    // Listeners on onEvent get the same events as a receiver component on the object.
    anim->onEvent.Add([&](const AnimationEvent& e) { seen.push_back(e.intParameter); });
    anim->Play("Hide");
    anim->FireEventsBetween(0, 1);
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);  // time did not move
}

TEST(AnimatorLoop, LoopingClipsFireOncePerLap) {
    Engine engine;
    GameObject* go = GameObject::Create("Spinner");
    auto* relay = go->AddComponent<Relay>();
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Spin", {"Spin", 0.5f, true, {{0.1f, "Tick", 7, 0, ""}}, {}}, 1}};
    auto* anim = go->AddComponent<Animator>();
    anim->SetController(c);
    // A single advance covers more than two laps and must fire once for each key it passes, not
    // once per call. The next would come at 1.6 s.
    anim->Advance(1.3f);  // laps at 0.1, 0.6 and 1.1
    EXPECT_EQ(relay->got.size(), 3u);
}
