// The tutorial controller's steps on their own: the camera practice's side threshold, the hints of
// the pull and of the ball choice, the speech bubbles by index, and the tutorial box asked once
// with the way home whatever the answer (or none).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/ShotController.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/TutorialController.h"
#include "game/ui/GameHUD.h"

namespace golf {
namespace {

using engine::GameObject;
using engine::Ref;
using S = TutorialController::EStep;

// Stands in for the reward service without answering by itself: the callback is kept in pending,
// so a test decides when the reply comes, with what result, or whether it comes at all.
class FakeBox : public ITutorialRewards {
public:
    bool available = true;
    int requests = 0;
    BoxCallback pending;
    bool IsTutorialBox() const override { return available; }
    void GetTutorialBox(BoxCallback cb) override {
        ++requests;
        // The callback stays here after it has been called, which lets a test deliver a second or
        // late answer through the same one.
        pending = std::move(cb);
    }
};

// Builds the tutorial's objects by hand and wires them to the controller, with no course scene
// loaded. The engine is the first member, so it exists before the constructor body creates any
// object and is destroyed after the other members. The raw pointers are only handles for the
// tests, and nothing here deletes what they point to.
struct Tutorial {
    engine::Engine engine;
    FakeBox box;
    TutorialController* c = nullptr;
    UIController* ctrl = nullptr;
    CameraController* cam = nullptr;
    TutorialGolfer* golfer = nullptr;
    TutorialBallList* list = nullptr;
    UIAvatar* avatar = nullptr;
    std::shared_ptr<engine::Sprite> caddie = std::make_shared<engine::Sprite>();
    std::vector<std::string> hints, bubbles;
    std::vector<std::string> replies;

    static GameObject* Ui(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent->GetTransform() : nullptr);
        engine::EnsureRect(go);
        return go;
    }
    // Markers start inactive, so a later Shown() that is true proves the tutorial switched that
    // one on.
    static GameObject* Marker(const std::string& name) {
        GameObject* go = Ui(name);
        go->SetActive(false);
        return go;
    }

    Tutorial() {
        InstallTutorialRewards(&box);
        GameObject* root = Ui("Tutorial");
        c = root->AddComponent<TutorialController>();
        // Seven bubbles give the valid indexes 0 to 6. Each has its own text, so a test can tell
        // them apart, and the last one's text doubles as lastScriptText, which is why the reward
        // cases expect "bubble 6" when the text is left alone.
        for (int i = 0; i < 7; ++i) {
            GameObject* bubble = Ui("Bubble" + std::to_string(i), root);
            auto* text = Ui("Text", bubble)->AddComponent<engine::Text>();
            text->SetText("bubble " + std::to_string(i));
            // A bubble is closed by its scale, not by being inactive: y 0 is closed and y 1 fully
            // open, which is what BubbleScaleY lets the tests read.
            bubble->GetTransform()->SetLocalScale({0, 0, 1});
            c->listScriptes.emplace_back(bubble);
            if (i == 6) c->lastScriptText = Ref<engine::Text>(text);
        }
        GameObject* hint = Ui("Hint", root);
        auto* popup = hint->AddComponent<UIPopup>();
        popup->messageText = Ref<engine::Text>(Ui("Message", hint)->AddComponent<engine::Text>());
        popup->Initialize();
        hint->SetActive(false);
        c->messagePopup = Ref<UIPopup>(popup);
        // The caddie: the avatar panel with BRIAN, its picture laid out out of sight at x 140.
        GameObject* panel = Ui("avatar");
        avatar = panel->AddComponent<UIAvatar>();
        GameObject* picture = Ui("Picture", panel);
        picture->GetComponent<engine::RectTransform>()->anchoredPosition = {140, 660};
        picture->AddComponent<engine::Image>();
        // BRIAN is the second entry, hence the avatar index 1 expected for the tutorial's game
        // type. His first sprite is the shared caddie, so a test can compare the shown picture by
        // pointer.
        avatar->infos = {{"RONALD", {std::make_shared<engine::Sprite>()}}, {"BRIAN", {caddie, nullptr, nullptr}}};
        avatar->links.gameType = [] { return EGameType::Tutorial; };
        avatar->Initialize();
        c->avatar = Ref<UIAvatar>(avatar);
        c->touchRect = Ref<GameObject>(Marker("Touch"));
        c->animSwipeFinger = Ref<GameObject>(Marker("SwipeFinger"));
        c->swipeArrow = Ref<GameObject>(Marker("SwipeArrow"));
        c->animPullFinger = Ref<GameObject>(Marker("PullFinger"));
        c->pullArrow = Ref<GameObject>(Marker("PullArrow"));
        c->animBallButtonFinger = Ref<GameObject>(Marker("ButtonFinger"));
        c->animBallItemFinger = Ref<GameObject>(Marker("CardFinger"));
        c->ballListFX = Ref<GameObject>(Marker("ListFX"));
        GameObject* listRoot = Ui("BallList", root);
        list = listRoot->AddComponent<TutorialBallList>();
        list->button = Ref<GameObject>(Marker("Button"));
        list->panel = Ref<GameObject>(Marker("Cards"));
        list->cards = {Ref<GameObject>(Marker("Card0")), Ref<GameObject>(Marker("Card1"))};
        c->ballList = Ref<TutorialBallList>(list);
        ctrl = Ui("controller")->AddComponent<UIController>();
        c->controllerUI = Ref<UIController>(ctrl);
        cam = GameObject::Create("Main Camera")->AddComponent<CameraController>();
        c->cameraCtrl = Ref<CameraController>(cam);
        GameObject* g = GameObject::Create("TutorialGolfer");
        g->SetActive(false);  // no round: it only carries its switches
        golfer = g->AddComponent<TutorialGolfer>();
        c->golfer = Ref<TutorialGolfer>(golfer);
        // The observers copy hints, bubbles and replies into the lists of this object. They
        // capture this, so the fixture must stay where it was built and not be copied or moved.
        c->observers.onHint = [this](const std::string& t) { hints.push_back(t); };
        c->observers.onBubble = [this](int, const std::string& t) { bubbles.push_back(t); };
        c->observers.onBoxReply = [this](const std::string& r, const std::vector<std::string>&) { replies.push_back(r); };
        // Comes last, once every reference and observer above is set, so the controller starts
        // with its full wiring.
        c->Init();
    }
    // The box is a member of this object, so it has to be uninstalled here, before the members are
    // destroyed, or the installed pointer would dangle.
    ~Tutorial() { InstallTutorialRewards(nullptr); }
    // Advances in fixed steps of 0.02 s until the time is reached: 0.5 s takes about 25 steps. The
    // float sum can be off by one step, so the tests keep their waits clear of the exact moment
    // they check.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) engine.Step(0.02f);
    }
    void Turn(float yaw) { cam->GetTransform()->SetRotation(engine::Quaternion::Euler({0, yaw, 0})); }
    // An undisplayed popup reads as an empty text, so one comparison covers both the wording and
    // whether the hint is up.
    std::string Message() const { return c->messagePopup->IsDisplayed() ? c->messagePopup->GetMessage() : ""; }
    static bool Shown(const Ref<GameObject>& go) { return go && go->ActiveSelf(); }
    // The index is not checked here, so it must be from 0 to 6.
    float BubbleScaleY(int i) const { return c->listScriptes[static_cast<size_t>(i)]->GetTransform()->LocalScale().y; }
};

TEST(TutorialTest, TheCameraCountsAsTurnedPastAboutSevenDegrees) {
    struct Case {
        float y;
        int side;
    };
    // These values are the y component of the camera's rotation, not degrees. For a pure yaw it is
    // the sine of half the angle: 6.9 degrees gives sin 3.45 = 0.0602 and 6.8 gives sin 3.4 =
    // 0.0593. The threshold 0.06 itself counts as turned, on both sides.
    const Case cases[] = {{0.06f, 1}, {0.0599f, 0}, {-0.06f, -1}, {-0.0599f, 0}, {0.0f, 0}, {0.3f, 1}, {-0.3f, -1}};
    for (const Case& c : cases) EXPECT_EQ(TutorialController::TurnSide(c.y), c.side) << c.y;
    // 6.9 degrees of yaw is just past the threshold, 6.8 just short of it
    EXPECT_EQ(TutorialController::TurnSide(engine::Quaternion::Euler({0, 6.9f, 0}).y), 1);
    EXPECT_EQ(TutorialController::TurnSide(engine::Quaternion::Euler({0, 6.8f, 0}).y), 0);
}

TEST(TutorialTest, TheCameraPracticeAsksForTheOtherSideOnceAndEndsWhenBothAreDone) {
    Tutorial t;
    t.c->OnStep1();
    t.c->OnTouch();  // to step 2
    t.c->OnTouch();  // the practice
    ASSERT_EQ(t.c->currentStep, S::Step2);
    ASSERT_TRUE(t.c->isUpdate);
    EXPECT_TRUE(Tutorial::Shown(t.c->swipeArrow));
    EXPECT_FALSE(t.c->isTouch);
    // Ten degrees gives y = sin 5 = 0.087, past the 0.06 threshold. The camera is then held there
    // for many frames, so a hint raised anew on each frame would show up as extra entries in
    // hints.
    t.cam->GetTransform()->SetRotation(engine::Quaternion::Euler({0, 10, 0}));
    t.Run(0.5f);
    EXPECT_TRUE(t.c->isRightComplete);
    EXPECT_EQ(t.Message(), TutorialController::kTurnOtherSide);
    EXPECT_EQ(t.hints, (std::vector<std::string>{TutorialController::kTurnOtherSide}));  // shown once, kept up
    t.cam->GetTransform()->SetRotation(engine::Quaternion::Euler({0, -10, 0}));
    t.Run(0.1f);
    EXPECT_FALSE(t.c->isUpdate);
    EXPECT_FALSE(t.c->messagePopup->IsDisplayed());
    EXPECT_FALSE(Tutorial::Shown(t.c->swipeArrow));
    // About 0.7 s have now passed since the second turn. The half-second pause is over and the
    // bubble has been opening for some 0.2 s, so its scale is above 0 while touches are still
    // locked.
    t.Run(0.6f);  // half a second later
    EXPECT_EQ(t.c->currentStep, S::Step3);
    EXPECT_GT(t.BubbleScaleY(2), 0.0f);
    EXPECT_FALSE(t.c->isTouch);
    t.Run(0.3f);
    EXPECT_TRUE(t.c->isTouch);  // back 0.3 s after the bubble
}

TEST(TutorialTest, TheCaddieComesInWithEachBubbleAndStepsAsideForEachPractice) {
    Tutorial t;
    // The tutorial's own avatar, in its resting pose, out of sight until the first bubble.
    EXPECT_EQ(t.avatar->currentAvatarIndex, 1);
    EXPECT_EQ(t.avatar->avatarImage->sprite, t.caddie);
    EXPECT_FLOAT_EQ(t.avatar->ImagePositionX(), 140.0f);
    // The rows are one continuous story on a single fixture, so their order matters. The "practice
    // done" row turns only to the right, which leaves the practice open. The next row turns left
    // to complete it, and its extra 0.6 s covers the half-second pause before the third bubble.
    struct Case {
        const char* what;
        std::function<void()> act;
        float x;  // 0.3 s later
    } cases[] = {
        {"first bubble", [&] { t.c->OnStep1(); }, -140},
        {"second bubble", [&] { t.c->OnTouch(); }, -140},
        {"camera practice", [&] { t.c->OnTouch(); }, 140},
        // The first turn's show comes due now: it keeps the caddie where the tutorial put it.
        {"a moment later", [] {}, 140},
        {"practice done", [&] { t.Turn(10); }, 140},
        {"third bubble", [&] { t.Turn(-10); t.Run(0.6f); }, -140},
        {"the pull", [&] { t.c->OnTouch(); }, 140},
        {"after the shot", [&] { t.c->OnStep5(); }, -140},
    };
    for (const Case& c : cases) {
        c.act();
        // 0.32 s is just enough for the 0.3 s slide to finish, and also for the touch lock after a
        // bubble to end, so the next row's OnTouch is accepted.
        t.Run(0.32f);
        EXPECT_FLOAT_EQ(t.avatar->ImagePositionX(), c.x) << c.what;
        // Out of sight means moved to x 140; the picture object stays active in both positions.
        EXPECT_TRUE(t.avatar->avatarImage->GetGameObject()->ActiveSelf()) << c.what;
    }
    EXPECT_EQ(t.c->currentStep, S::Step5);
}

TEST(TutorialTest, ThePullHintsFollowThePullRate) {
    Tutorial t;
    t.c->OnStep4();
    ASSERT_EQ(t.c->currentStep, S::Step4);
    EXPECT_TRUE(t.golfer->IsUsableBall);
    struct Case {
        float rate;
        const char* message;
        bool arrowShown;
    };
    // Two separate limits are probed from both sides: 0.55 removes the arrow and finger, 1.0
    // changes the text. The last row drops back to 0.3 and expects the first hint again, so the
    // display must follow the current rate and not remember the highest one.
    const Case cases[] = {
        {0.0f, TutorialController::kPullPower, true},
        {0.54f, TutorialController::kPullPower, true},
        {0.55f, TutorialController::kPullPower, false},  // enough to shoot: the arrow goes, the text stays
        {0.99f, TutorialController::kPullPower, false},
        {1.0f, TutorialController::kReleaseMiddle, false},
        {1.2f, TutorialController::kReleaseMiddle, false},
        {0.3f, TutorialController::kPullPower, true},
    };
    for (const Case& c : cases) {
        // The rate is written straight into the controller UI and the step's update called by
        // hand, so no engine frame runs between setting the value and checking it.
        t.ctrl->distYrate = c.rate;
        t.c->OnUpdateStep4();
        EXPECT_EQ(t.Message(), c.message) << c.rate;
        EXPECT_EQ(Tutorial::Shown(t.c->pullArrow), c.arrowShown) << c.rate;
        EXPECT_EQ(Tutorial::Shown(t.c->animPullFinger), c.arrowShown) << c.rate;
    }
}

TEST(TutorialTest, TheBallStepAllowsAShotOnlyWithTheFocusBallAndTheListClosed) {
    Tutorial t;
    t.c->OnStep5();
    EXPECT_FALSE(t.golfer->IsUsePulling);
    // Touches are ignored until 0.3 s after a bubble, so the tap that leads to step 6 has to wait.
    t.Run(0.4f);
    t.c->OnTouch();
    ASSERT_EQ(t.c->currentStep, S::Step6);
    EXPECT_TRUE(Tutorial::Shown(t.list->button));
    EXPECT_FALSE(Tutorial::Shown(t.c->touchRect));
    // Copied before any card is chosen. The step begins with this first ball selected, so picking
    // card 0 later closes the list but brings the shot no nearer.
    const std::string first = t.c->listItemId[0];
    ASSERT_EQ(t.list->SelectedItemID, first);
    struct Case {
        bool open;
        int card;  // -1: none chosen in this case
        std::string message;
        bool pulling, buttonFinger, cardFinger;
    };
    // Each row continues from the state the one before left. Pulling becomes allowed only in the
    // last, where both conditions hold: card 1 is selected and choosing it has closed the list.
    // The third row has the list closed but the wrong ball, so the finger returns to the button.
    const Case cases[] = {
        {false, -1, "", false, true, false},                                  // the step's finger points at the button
        {true, -1, TutorialController::kSelectFocus, false, false, true},    // opened: the card finger and the hint
        {true, 0, TutorialController::kSelectFocusShown, false, true, false},  // the first ball closes the list again
        {true, 1, TutorialController::kHitTheBall, true, true, false},       // the FOCUS card: now a shot may come
    };
    for (const Case& c : cases) {
        if (c.open) t.list->Open();
        if (c.card >= 0) t.list->OnSelectCard(c.card);
        t.c->OnUpdateStep6();
        EXPECT_EQ(t.Message(), c.message) << c.open << " " << c.card;
        EXPECT_EQ(t.golfer->IsUsePulling, c.pulling) << c.open << " " << c.card;
        EXPECT_EQ(Tutorial::Shown(t.c->animBallButtonFinger), c.buttonFinger) << c.open << " " << c.card;
        EXPECT_EQ(Tutorial::Shown(t.c->animBallItemFinger), c.cardFinger) << c.open << " " << c.card;
    }
    EXPECT_TRUE(t.c->isHideAvatar);
    t.Run(0.6f);
    EXPECT_FLOAT_EQ(t.avatar->ImagePositionX(), 140.0f);  // slid out of sight
    // Opening the list again with the FOCUS ball chosen clears the hint.
    t.list->Open();
    t.c->OnUpdateStep6();
    EXPECT_FALSE(t.c->messagePopup->IsDisplayed());
    // An index without a card leaves the earlier choice standing instead of clearing it.
    t.list->OnSelectCard(5);  // no such card
    EXPECT_EQ(t.list->SelectedItemID, t.c->listItemId[1]);
}

TEST(TutorialTest, TheBallListButtonStandsOnlyWhileTheBallStepWaitsForItsShot) {
    Tutorial t;
    // The other tests run without a round. This one needs a GameManager because the button's
    // visibility in step 6 depends on the round's state.
    GameManager* round = GameObject::Create("GameManager")->AddComponent<GameManager>();
    round->SetGameReady();
    EXPECT_FALSE(Tutorial::Shown(t.list->button)) << "hidden until the ball step";
    t.c->OnStep5();
    t.Run(0.4f);
    t.c->OnTouch();
    ASSERT_EQ(t.c->currentStep, S::Step6);
    t.list->Open();
    // Choosing the FOCUS card closes the list, so from here on only the round's state varies
    // between the rows.
    t.list->OnSelectCard(1);
    // The round's state through a shot with the FOCUS ball, a miss and the next try.
    struct Case {
        EGameState state;
        bool button;
    } cases[] = {{EGameState::Ready, true}, {EGameState::Shooting, false}, {EGameState::Enter, false},
                 {EGameState::Ready, true}, {EGameState::TimesUp, false}};
    // Ready is the only one of these states that shows the button. It appears twice so that the
    // button is also seen coming back after a shot, not just going away.
    for (const Case& c : cases) {
        round->ChangeGameState(c.state);
        t.c->OnUpdateStep6();
        EXPECT_EQ(Tutorial::Shown(t.list->button), c.button) << static_cast<int>(c.state);
    }
    // The round is put back to Ready, the state in which step 6 shows the button, so the check
    // after OnStep7 is made without the state as a reason for it to be hidden.
    round->SetGameReady();
    t.c->OnStep7();
    EXPECT_FALSE(Tutorial::Shown(t.list->button));
}

TEST(TutorialTest, BubblesAreCheckedByIndex) {
    Tutorial t;
    // With seven bubbles, 7 is the first index past the end. This call and the next three must
    // neither crash nor report a bubble to the observer.
    t.c->ShowScriptPopup(7);
    t.c->ShowScriptPopup(-1);
    t.c->HideScriptPopup(42);
    t.c->HideAvatar(0);  // the current step is None: no bubble of its own
    EXPECT_TRUE(t.bubbles.empty());
    EXPECT_EQ(t.c->BubbleText(9), "");
    t.c->ShowScriptPopup(3);
    t.Run(0.4f);
    EXPECT_FLOAT_EQ(t.BubbleScaleY(3), 1.0f);
    // Opening is animated and was given 0.4 s above, but hiding takes effect at once: the scale is
    // 0 with no frame run in between.
    t.c->HideScriptPopup(3);
    EXPECT_FLOAT_EQ(t.BubbleScaleY(3), 0.0f);
}

// One row of the reward test: whether the box is on offer, how often the player taps, what the
// service answers, and then the expected number of requests, the last bubble's text and the
// replies reported to the observer.
struct RewardCase {
    const char* name;
    bool available;
    int taps;
    const char* answer;  // nullptr: no answer at all
    int requests;
    const char* lastText;
    std::vector<std::string> replies;
};

class TutorialRewardTest : public ::testing::TestWithParam<RewardCase> {};

TEST_P(TutorialRewardTest, TheBoxIsAskedOnceAndTheTutorialAlwaysGoesHome) {
    const RewardCase& rc = GetParam();
    Tutorial t;
    // Must be set before OnStep7, because that step already picks the last bubble's text by
    // whether a box is on offer.
    t.box.available = rc.available;
    t.c->OnStep7();
    EXPECT_FALSE(t.golfer->IsUsePulling);
    EXPECT_EQ(t.c->lastScriptText->GetText(), rc.lastText);
    t.Run(0.4f);
    // In DoubleTap the second tap comes while the first request is still waiting for its answer,
    // and it must not send another.
    for (int i = 0; i < rc.taps; ++i) t.c->OnTouch();
    EXPECT_EQ(t.box.requests, rc.requests);
    // Without a box the tap goes straight home. No callback was ever stored in pending, so the
    // rest of the test, which calls it, has to be left out.
    if (rc.requests == 0) {
        EXPECT_TRUE(t.c->Returned());
        return;
    }
    EXPECT_FALSE(t.c->Returned());
    if (rc.answer) {
        // The list lives only until the end of this block, so its pointer is good just for the
        // duration of the call. Every answer other than "ok" comes with a null list.
        std::vector<std::string> items{"Bundle-Currency-COIN-0000003-1000-0005302"};
        t.box.pending(rc.answer, std::string(rc.answer) == "ok" ? &items : nullptr);
    } else {
        // Stops half a second short of the limit to show that the tutorial is still waiting; the
        // 0.6 s that follow then cross it by 0.1 s.
        t.Run(TutorialController::kRewardTimeOut - 0.5f);
        EXPECT_FALSE(t.c->Returned());
        t.Run(0.6f);
    }
    EXPECT_TRUE(t.c->Returned());
    // A late answer after the time-out, or a second one, changes nothing.
    t.box.pending("ok", nullptr);
    // Runs past a whole time-out once more. A timer still alive after an answer would fire in this
    // span and add "timeout" to the replies, which the exact comparison below would catch.
    t.Run(TutorialController::kRewardTimeOut + 1);
    EXPECT_EQ(t.replies, rc.replies);
    EXPECT_EQ(t.box.requests, rc.requests);
}

// The lambda turns each row's name into the suffix of its test, so the names must be unique and
// made of letters and digits. AlreadyTaken taps twice to show that a tap after the way home has
// begun sends no request either.
INSTANTIATE_TEST_SUITE_P(
    Answers, TutorialRewardTest,
    ::testing::Values(RewardCase{"Granted", true, 1, "ok", 1, "bubble 6", {"ok"}},
                      RewardCase{"DoubleTap", true, 2, "ok", 1, "bubble 6", {"ok"}},
                      RewardCase{"Refused", true, 1, "errortime", 1, "bubble 6", {"errortime"}},
                      RewardCase{"TransportError", true, 1, "StackError", 1, "bubble 6", {"StackError"}},
                      RewardCase{"NoAnswer", true, 1, nullptr, 1, "bubble 6", {"timeout"}},
                      RewardCase{"AlreadyTaken", false, 2, nullptr, 0, TutorialController::kReadyToJoin, {}}),
    [](const ::testing::TestParamInfo<RewardCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace golf
