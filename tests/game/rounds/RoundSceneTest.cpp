// Whole test rounds on the EasyWarmUp course through the real engine, the network layer on a local
// host, the golfer, the shot controller and the ball, with touches injected into the engine input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/courses/Courses.h"
#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"
#include "game/ui/UIBase.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/GameHUD.h"
#include "game/rounds/Mode.h"
#include <algorithm>
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/GameManager.h"

namespace golf::content {
namespace {

using engine::Input;
using engine::Vector2;
using nlohmann::json;

// Plays rounds on a loaded course and checks the shots, scores, refusals and resync data that come
// out. PlayRound seeds the random numbers before the scene loads, lets a bot follow a text plan
// and returns its log as JSON lines, which Events filters by name. The fixture tests instead wait
// until the round is ready and inject touches themselves with Pull and Release. Time moves only
// when the engine is stepped, so injected input and deferred calls need frames before their effect
// can be read.
std::vector<json> PlayRound(const std::string& planText, unsigned seed) {
    engine::Engine engine;
    engine.GetOrAddSystem<Input>();
    engine::Random::InitState(seed);
    RegisterCourseScenes();
    EXPECT_TRUE(engine.LoadScene("EasyWarmUp"));
    std::string error;
    auto plan = ParseBotPlan(planText, error);
    EXPECT_TRUE(plan) << error;
    std::vector<json> lines;
    RoundBot bot({*plan, 0, std::nullopt}, [&](const std::string& l) { lines.push_back(json::parse(l)); });
    EXPECT_EQ(bot.Run(engine, 600), RoundBot::Outcome::Ended);
    return lines;
}

std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
    std::vector<json> out;
    for (auto& l : lines)
        if (l["event"] == name) out.push_back(l);
    return out;
}

TEST(RoundSceneTest, AFourTurnTestRoundEndsInGameEndAndRepeatsExactly) {
    // Turns are separated by semicolons, and each shot gives side pull, pull rate and arrow angle.
    // The entry -10,0.9,-5 therefore comes back as a pullingPower of about -10 and an arrow angle
    // near -5.
    const std::string plan = "0,1.0,0;20,1.1,25;timeout;-10,0.9,-5";
    auto lines = PlayRound(plan, 3);
    auto ends = Events(lines, "turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[2]["timeOut"], true);
    for (int i : {0, 1, 3}) EXPECT_EQ(ends[static_cast<size_t>(i)]["timeOut"], false);
    auto shots = Events(lines, "shot");
    // The timed-out turn logs a turnEnd but no shot, so shots[2] belongs to the fourth turn, while
    // ends[2] is the time-out.
    ASSERT_EQ(shots.size(), 3u);
    for (auto& s : shots) EXPECT_EQ(s["shot"], true);
    EXPECT_NEAR(shots[0]["distYrate"].get<float>(), 1.0f, 1e-3f);
    EXPECT_NEAR(shots[1]["distYrate"].get<float>(), 1.1f, 1e-3f);
    EXPECT_NEAR(shots[2]["pullingPower"][0].get<float>(), -10.0f, 0.05f);
    // The arrow at release is within half a swing step of the planned angle.
    EXPECT_NEAR(shots[0]["arrowAngle"].get<float>(), 0.0f, 3.0f);
    EXPECT_NEAR(shots[2]["arrowAngle"].get<float>(), -5.0f, 3.0f);
    ASSERT_EQ(Events(lines, "gameEnd").size(), 1u);
    EXPECT_EQ(lines.back()["event"], "done");
    // Every turn is a new turn start with the test play's 60 s and a drawn wind.
    auto starts = Events(lines, "turnStart");
    ASSERT_EQ(starts.size(), 4u);
    for (auto& s : starts) EXPECT_EQ(s["maxTurnTime"], 60.0);
    // The pips fill turn by turn; the time-out counts as a miss.
    EXPECT_EQ(ends[2]["pips"][2], "red");
    // A second run with the same plan and seed must match line for line, so any draw that does not
    // come from the seeded generator, or any state left over from the first engine, shows up here.
    EXPECT_EQ(PlayRound(plan, 3), lines);
}

TEST(RoundSceneTest, StraightFullPullsOnTheFairwayAddUpUnderAddOn) {
    auto ends = Events(PlayRound("0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", 5), "turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    int sum = 0, best = 0;
    for (auto& e : ends) {
        // Turns that end on another surface are skipped without touching sum or best, so the next
        // counted turn also proves that a miss in between changed neither figure.
        if (e["surface"] != 12 && e["surface"] != 20) continue;
        // The default rounding mode of nearbyint sends halves to the even neighbour, as the turn
        // record does. Plain rounding up would differ on a distance such as 250.5, which is kept
        // as 250.
        const int d = static_cast<int>(std::nearbyint(e["distance"].get<float>()));
        sum += d;
        best = std::max(best, d);
        EXPECT_EQ(e["total"], sum);
        EXPECT_EQ(e["best"], best);
        EXPECT_EQ(e["hud"][1], std::to_string(sum));
    }
    // Without this the test would pass even if every turn had been skipped by the surface check.
    EXPECT_GT(sum, 0);
}

// Drives single touches by hand on a loaded round.
class RoundGateTest : public ::testing::Test {
protected:
    // Seats whose golfer is the tutorial's (set before the round's first frame).
    virtual bool TutorialGolfers() const { return false; }
    // The order matters: the input system exists before the scene loads, the seed is set before
    // anything is drawn, and the golfer templates are swapped before the first step. The pointers
    // kept here belong to this scene and become usable only once the round is ready.
    void SetUp() override {
        engine.GetOrAddSystem<Input>();
        engine::Random::InitState(1);
        RegisterCourseScenes();
        ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
        if (TutorialGolfers())
            for (engine::GameObject* go : engine.AllObjects())
                if (auto* p = go->GetComponent<Player>()) p->golferTemplate = p->tutorialGolferTemplate;
        // The condition also assigns gm on each check, since the manager may not exist in the
        // first frames. It gives up after 10 simulated seconds.
        ASSERT_TRUE(engine.RunUntil([&] { return (gm = GameManager::Instance()) && gm->IsPlayReady(); }, 10.0f, 0.02f));
        golfer = gm->CurrentGolfer();
        ASSERT_TRUE(golfer);
        ctrl = golfer->InputEvent()->Controller();
        ASSERT_TRUE(ctrl);
    }
    // A frame is 0.02 s of simulated time, so 60 frames are 1.2 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    // Presses at `from`, drags to `to` and holds there a moment (still held).
    void Pull(Vector2 from, Vector2 to) {
        // The touch-down gets a frame of its own, because the place where a touch begins decides
        // whether it grabs the ball or swipes.
        Input::InjectTouchDown(from);
        Frames(1);
        // The drag is spread over four frames at quarter steps; a pull of 300 units passes through
        // 75, 150, 225 and 300.
        for (int i = 1; i <= 4; ++i) {
            Input::InjectTouchMove(Vector2::Lerp(from, to, i / 4.0f));
            Frames(1);
        }
        // One more move at practically the same point: a hundredth of a pixel is far below the
        // tolerances of the tests that read the pull.
        Input::InjectTouchMove(to + Vector2{0, -0.01f});
        Frames(2);
    }
    // The release frame, and the next one, in which the host's client calls arrive.
    void Release(Vector2 at) {
        Input::InjectTouchUp(at);
        Frames(2);
    }
    Vector2 Ball() const { return ctrl->BallImageScreenPosition(); }
    // Layout units become pixels here, and screen y grows upwards, so the offset is subtracted. At
    // 2 pixels per unit, 300 units are 600 pixels below the ball.
    Vector2 Below(float units) const { return Ball() - Vector2{0, units * ctrl->PixelsPerUnit()}; }

    engine::Engine engine;
    GameManager* gm = nullptr;
    Golfer* golfer = nullptr;
    UIController* ctrl = nullptr;
};

TEST_F(RoundGateTest, AWeakPullFiresNothingAndHidesTheController) {
    // The rate grows by 0.0017 per unit beyond 50 units, where it is 0.5. At 79 units it is 0.5493
    // and misses the limit of 0.55; at 80 units it is 0.551 and passes.
    Pull(Ball(), Below(79.0f));
    EXPECT_LT(ctrl->distYrate, 0.55f);
    Release(Below(79.0f));
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::WeakPull);
    EXPECT_EQ(gm->GameState(), EGameState::Ready);
    EXPECT_FALSE(ctrl->arrowRectTr->GetGameObject()->ActiveSelf());
    // The pull from just past the threshold is a shot.
    Pull(Ball(), Below(80.0f));
    EXPECT_GE(ctrl->distYrate, 0.55f);
    Release(Below(80.0f));
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::Shot);
}

TEST_F(RoundGateTest, ThePullVectorFollowsTheDragInLayoutUnits) {
    // The side value is the sideways drag divided by 25, so -250 gives -10. The rate depends on
    // the downward drag alone: 300 gives 0.5 + 250 * 0.0017 = 0.925, whatever the sideways part.
    // The last row would reach 1.605 and is capped at 1.2.
    const struct {
        float dx, dy, side, rate;
    } cases[] = {{0, 50, 0, 0.5f}, {-250, 300, -10, 0.925f}, {0, 344.12f, 0, 1.0f}, {250, 461.77f, 10, 1.2f},
                 {125, 700, 5, 1.2f}};
    const float ppu = ctrl->PixelsPerUnit();
    for (auto c : cases) {
        const Vector2 to = Ball() + Vector2{c.dx * ppu, -c.dy * ppu};
        // The yaw is read anew for each row, because the turn made by one row stays on the ball
        // when the next one starts.
        const float yawBefore = golfer->Ball()->GetTransform()->EulerAngles().y;
        Pull(Ball(), to);
        const engine::Vector3 v = ctrl->GetPullingPosition();
        // Above a rate of 1.1 the drive image shakes the pulled ball by a few layout units.
        const float sideTolerance = c.rate > 1.1f ? 0.3f : 0.02f;
        EXPECT_NEAR(v.x, c.side, sideTolerance) << c.dx << "," << c.dy;
        EXPECT_NEAR(v.z, c.rate, 2e-3f) << c.dx << "," << c.dy;
        EXPECT_EQ(ctrl->IsCanShooting(), c.rate >= 0.55f);
        // The ball turns from its yaw at the touch's start: 0.04 degrees per layout unit of pull.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(yawBefore, golfer->Ball()->GetTransform()->EulerAngles().y), -v.x, 0.05f);
        gm->ChangeGameState(EGameState::None);  // the release below fires nothing
        Release(to);
        // Puts back the state that the next row's pull starts from.
        gm->ChangeGameState(EGameState::Ready);
    }
}

TEST_F(RoundGateTest, AReleaseOutsideTheReadyTurnFiresNothing) {
    // The pull is made while the round is still Ready and the state changes only afterwards, so
    // this shows that the state is judged at the release. The grab is cleared even though the shot
    // is refused.
    Pull(Ball(), Below(300));
    gm->ChangeGameState(EGameState::Shooting);
    Release(Below(300));
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::NotReady);
    EXPECT_FALSE(golfer->InputEvent()->HasBall);
}

TEST_F(RoundGateTest, AReleaseAfterTheTimeRanOutFiresNothing) {
    Pull(Ball(), Below(300));
    // The clock is below zero but the round has not yet moved to TimesUp. The expected result is
    // TimeUp and not NotReady, which shows that the clock is checked apart from the game state.
    gm->SetTimer(-0.2f);
    Release(Below(300));
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::TimeUp);
    GolfBall* ball = golfer->Ball();
    ASSERT_TRUE(ball);
    EXPECT_TRUE(ball->IsUsable());  // never launched
}

TEST_F(RoundGateTest, ASecondReleaseCannotRelaunchTheBallInFlight) {
    Pull(Ball(), Below(300));
    Release(Below(300));
    ASSERT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::Shot);
    Frames(2);
    GolfBall* ball = golfer->Ball();
    ASSERT_FALSE(ball->IsUsable());
    // Force the round back to Ready while the ball flies: the golfer still refuses a relaunch.
    gm->ChangeGameState(EGameState::Ready);
    // Together with the Ready state, the grab and a full rate satisfy the other gates by hand, so
    // the ball in flight is the reason left for the refusal.
    golfer->InputEvent()->HasBall = true;
    ctrl->distYrate = 1.0f;
    EXPECT_FALSE(golfer->StartShooting());
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::InFlight);
}

TEST_F(RoundGateTest, ATouchThatBeginsOffTheBallSwipesAndNeverGrabs) {
    // The touch starts 400 units above the ball and ends on it, so passing over or stopping on the
    // ball must not count as a grab.
    const Vector2 off = Ball() + Vector2{0, 400 * ctrl->PixelsPerUnit()};
    Pull(off, Ball());
    EXPECT_FALSE(golfer->InputEvent()->HasBall);
    Release(Ball());
    EXPECT_EQ(golfer->LastRelease(), Golfer::EReleaseResult::NoGrab);
}

TEST_F(RoundGateTest, InputSwitchedOffMidTouchDropsTheTouch) {
    Pull(Ball(), Below(300));
    ASSERT_TRUE(golfer->InputEvent()->HasBall);
    // The touch is dropped inside this call: both flags are read without a frame in between.
    gm->SetEnableControl(false);
    EXPECT_FALSE(golfer->InputEvent()->HasBall);
    EXPECT_FALSE(ctrl->bActiveController);
    // Switched on while still held: the held touch starts afresh as a swipe, not a grab.
    gm->SetEnableControl(true);
    Frames(2);
    EXPECT_FALSE(golfer->InputEvent()->HasBall);
    Release(Below(300));
    // Only a shot is ruled out; the exact reason given for the refusal is left open.
    EXPECT_NE(golfer->LastRelease(), Golfer::EReleaseResult::Shot);
}

TEST_F(RoundGateTest, CommandsWithNonFiniteValuesAreDropped) {
    InputControl* ic = golfer->InputEvent();
    const Vector2 before = ic->prevInputPos;
    engine::LogCapture log;
    ic->CmdUpdateInputPosition(Vector2{std::nanf(""), 0.5f});
    ic->CmdCameraRotate(INFINITY);
    // One message for each of the two commands, the NaN in a vector and the infinite angle.
    // Comparing prevInputPos.x then shows that the dropped vector was not stored.
    EXPECT_EQ(log.Count("non-finite value was dropped"), 2u);
    EXPECT_EQ(ic->prevInputPos.x, before.x);
    // A pointer fraction outside the screen is clamped.
    ic->CmdUpdateInputPosition(Vector2{1.7f, -0.2f});
    EXPECT_EQ(ic->prevInputPos.x, 1.0f);
    EXPECT_EQ(ic->prevInputPos.y, 0.0f);
}

TEST_F(RoundGateTest, ResyncKeepsWhatIsMissingOrUnreadable) {
    const float timer = gm->CurrentTimer();
    auto d = gm->SyncData();
    // Timer is present but unreadable, GameState is valid and the other keys are absent. Each key
    // is handled on its own, so one bad value does not reject the rest, and the missing ones keep
    // their current value.
    sync::Dictionary partial;
    partial.Set("Timer", "soon");
    partial.Set("GameState", "Ready");
    engine::LogCapture log;
    gm->SetSyncData(partial);
    EXPECT_TRUE(log.Contains("resync value of Timer 'soon' does not read"));
    EXPECT_TRUE(log.Contains("resync data without RoundCount"));
    // No frame runs between the two readings, so the clock cannot have moved by itself and the
    // tolerance can be this tight.
    EXPECT_NEAR(gm->CurrentTimer(), timer, 1e-6f);
    EXPECT_EQ(*gm->SyncData().Find("GolferID"), *d.Find("GolferID"));
    EXPECT_EQ(gm->GameState(), EGameState::Ready);
}

TEST_F(RoundGateTest, TheSeatsAndTheGolferAreBoundOnTheLocalHost) {
    NetworkManager* nm = NetworkManager::Instance();
    ASSERT_TRUE(nm);
    EXPECT_EQ(nm->GameType(), EGameType::Testplay);
    EXPECT_EQ(nm->ConnectPlayerCount(), 1);
    EXPECT_EQ(nm->GetPlayerByID(0)->MyGolfer(), golfer);
    // An id without a player, whether too high or negative, gives null, so callers have to check
    // the result.
    EXPECT_EQ(nm->GetPlayerByID(1), nullptr);
    EXPECT_EQ(nm->GetPlayerByID(-1), nullptr);
    EXPECT_TRUE(golfer->IsInitialized());
    EXPECT_EQ(golfer->ID(), 0);
    EXPECT_EQ(golfer->BallList().size(), 4u);
    // The index is already 1 during the first turn and becomes 2 with the next ball, so it runs
    // one ahead of a count from zero.
    EXPECT_EQ(*gm->SyncData().Find("BallIndex"), "1");
    EXPECT_EQ(*gm->SyncData().Find("GameState"), "Ready");
}

TEST_F(RoundGateTest, ASeatIdFromTheWireOutsideTheSeatsIsIgnored) {
    for (int32_t id : {7, -5, 2}) {
        engine::NetworkWriter w;
        // The payload is written by hand in the order OnDeserialize reads it: a packed 1, then the
        // packed seat id. Ids above and below the seat range are both tried, and the golfer must
        // keep seat 0 after each.
        w.WritePackedUInt32(1);
        w.WritePackedInt32(id);
        engine::NetworkReader r(w.Data());
        engine::LogCapture log;
        golfer->OnDeserialize(r, false);
        EXPECT_TRUE(log.Contains("names no seat")) << id;
        EXPECT_EQ(golfer->ID(), 0) << id;
    }
}

TEST_F(RoundGateTest, ABallSetUpWithoutABallObjectLogsAndKeepsTheBall) {
    GolfBall* before = golfer->Ball();
    engine::GameObject* notABall = engine::GameObject::Create("Stone");
    engine::LogCapture log;
    // Null and an object without a GolfBall take the same path: one message each, and the current
    // ball stays bound.
    golfer->RpcSetupGolfBall(nullptr);
    golfer->RpcSetupGolfBall(notABall);
    EXPECT_EQ(log.Count("without a ball object"), 2u);
    EXPECT_EQ(golfer->Ball(), before);
}

TEST_F(RoundGateTest, TheHostEndsATurnOnlyOnceAndOnlyForItsShot) {
    const int rounds = gm->RoundCount();
    engine::LogCapture log;
    gm->SetupNextTurn(engine::Vector3{0, 0, 100}, EFieldType::Fairway);  // no shot yet
    Frames(2);
    EXPECT_EQ(gm->RoundCount(), rounds);
    EXPECT_TRUE(log.Contains("outside its turn's shot was ignored"));
    Pull(Ball(), Below(300));
    Release(Below(300));
    ASSERT_TRUE(engine.RunUntil([&] { return gm->RoundCount() == rounds + 1; }, 30.0f, 0.02f));
    // With the state forced back to Shooting, the state check alone would accept this report. The
    // round count must still rise only once for one shot.
    gm->ChangeGameState(EGameState::Shooting);  // a late second report of the same shot
    gm->SetupNextTurn(engine::Vector3{0, 0, 100}, EFieldType::Fairway);
    Frames(2);
    EXPECT_EQ(gm->RoundCount(), rounds + 1);
}

TEST_F(RoundGateTest, ANewPullCancelsThePendingHideOfTheLastArrow) {
    ctrl->SetActiveUI();
    ctrl->SetDisableUI(ctrl->ArrowEulerAngle(), false);  // a shot: the arrow lingers, then hides
    Frames(10);
    ctrl->SetActiveUI();
    // By now 70 frames, or 1.4 s, have passed since the first hide was requested. The second half
    // of the test shows that 60 frames are enough for a hide to happen, so a pending one would
    // have struck by here.
    Frames(60);
    EXPECT_TRUE(ctrl->arrowRectTr->GetGameObject()->ActiveSelf());
    ctrl->SetDisableUI(ctrl->ArrowEulerAngle(), false);
    Frames(60);
    EXPECT_FALSE(ctrl->arrowRectTr->GetGameObject()->ActiveSelf());
}

TEST_F(RoundGateTest, TheArrowAngleIsTheSignedSwingFromRest) {
    // The angle is 90 minus the Euler z, wrapped to a half turn either way: 135 gives -45, -10
    // gives 100, and 450 is the same pose as 90 and gives 0.
    const std::pair<float, float> cases[] = {{90, 0}, {80, 10}, {135, -45}, {45, 45}, {-10, 100}, {450, 0}};
    for (auto [euler, angle] : cases) {
        ctrl->arrowRectTr->GetTransform()->SetLocalEulerAngles(engine::Vector3{0, 0, euler});
        EXPECT_NEAR(ctrl->ArrowAngle(), angle, 1e-3f) << euler;
    }
}

TEST_F(RoundGateTest, EqualBallScalesNeverDivideByZero) {
    // Equal limits leave a scale range of zero width. Dividing by that range would give NaN or
    // infinity, so the image must take the one value both limits share.
    ctrl->maxBallScale = ctrl->minPulledBallScale;
    Pull(Ball(), Below(300));
    const float s = ctrl->pullingBallImage->GetTransform()->LocalScale().x;
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_FLOAT_EQ(s, ctrl->maxBallScale);
}

TEST_F(RoundGateTest, TheUploadTextHoldsTheLiveKeysInTheirForms) {
    // The upload follows without a frame in between, so the clock is written exactly as set, with
    // no trailing zeros.
    gm->SetTimer(42.5f);
    const std::string text = gm->UpdateBackendSyncData(nullptr);
    auto d = sync::Dictionary::FromJson(text);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d->Find("Timer"), "42.5");
    EXPECT_EQ(d->Find("BallPosition")->front(), '(');
    // Positions and numbers are read back with the sync parsers, so the written form has to be one
    // that the receiving side can read.
    EXPECT_TRUE(sync::StringToVector3(*d->Find("BallPosition")));
    EXPECT_TRUE(sync::StringToVector3(*d->Find("CameraPosition")));
    EXPECT_TRUE(sync::ParseFloat(*d->Find("CameraEulerY")));
    EXPECT_EQ(*d->Find("CameraState"), "Ready");
    EXPECT_EQ(*d->Find("BallState"), "Ready");
    EXPECT_EQ(*d->Find("GolferID"), "0");
    EXPECT_EQ(*d->Find("RoundCount"), "0");
}

TEST_F(RoundGateTest, ATimeOutCountsAsAMissedTurnAndRewritesTheRecord) {
    InterfaceManager* im = InterfaceManager::Existing();
    ASSERT_TRUE(im);
    // Starting below zero lets the time-out arrive within the one second allowed, instead of after
    // the full turn time.
    gm->SetTimer(-0.9f);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->GameState() == EGameState::TimesUp; }, 1.0f, 0.02f));
    Frames(2);  // the host's time-out call reaches every machine
    // The missed turn adds one false entry and counts as a turn of the mode, while the round
    // count, which follows rested shots, stays at 0.
    EXPECT_EQ(golfer->GetTurnInfo().IsFields, std::vector<bool>{false});
    EXPECT_EQ(gm->GameMode()->CurrentTurnCount(), 1);
    EXPECT_EQ(gm->RoundCount(), 0);  // a time-out is no rested shot
    EXPECT_EQ(*gm->SyncData().Find("MyDistanceRecord"), "0-0");
    ASSERT_TRUE(im->GetPopup("timeOut"));
    EXPECT_TRUE(im->GetPopup("timeOut")->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(golfer->Ball()->GetGameObject()->ActiveSelf());
    // The next turn starts after the mode's wait with a fresh ball and a new wind.
    GolfBall* first = golfer->Ball();
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsPlayReady(); }, 5.0f, 0.02f));
    EXPECT_NE(golfer->Ball(), first);
    EXPECT_EQ(golfer->BallIndex(), 2);
}

TEST_F(RoundGateTest, ARestartedRoundStartsAfreshWithNewBalls) {
    // These pointers are only compared later and never followed, since the restart may destroy the
    // balls behind them.
    std::vector<GolfBall*> before;
    for (auto& b : golfer->BallList()) before.push_back(b.Get());
    // A finished shot comes first, so that the counters, the turn record and the distance on the
    // HUD have something to lose in the restart.
    Pull(Ball(), Below(300));
    Release(Below(300));
    ASSERT_TRUE(engine.RunUntil([&] { return gm->RoundCount() == 1; }, 30.0f, 0.02f));
    gm->OnSingleplayRestart();
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsPlayReady(); }, 10.0f, 0.02f));
    EXPECT_EQ(gm->RoundCount(), 0);
    EXPECT_EQ(gm->GameMode()->CurrentTurnCount(), 0);
    EXPECT_TRUE(golfer->GetTurnInfo().IsFields.empty());
    ASSERT_EQ(golfer->BallList().size(), 4u);
    for (auto& b : golfer->BallList()) EXPECT_EQ(std::find(before.begin(), before.end(), b.Get()), before.end());
    EXPECT_EQ(gm->HUD()->profileList[0].textDistanceValue2->GetText(), "0");
}

// Runs the same fixture with the tutorial golfer: the override makes SetUp swap the seat templates
// before the round starts.
class TutorialGateTest : public RoundGateTest {
protected:
    bool TutorialGolfers() const override { return true; }
    // Gives null if the golfer is not a tutorial one, so the assertion at the start of the test
    // also proves that the swap worked.
    TutorialGolfer* Tutorial() const { return dynamic_cast<TutorialGolfer*>(golfer); }
};

// The two switches are opened one after the other on the same round. This works because the
// refused gestures leave the state at Ready, so each later stage starts from an unplayed turn.
TEST_F(TutorialGateTest, TheTutorialsSwitchesAllowPartsOfTheGesture) {
    TutorialGolfer* t = Tutorial();
    ASSERT_TRUE(t);
    // Pulling not allowed: touches are not processed at all.
    Pull(Ball(), Below(300));
    EXPECT_FALSE(t->InputEvent()->HasBall);
    Release(Below(300));
    EXPECT_EQ(gm->GameState(), EGameState::Ready);
    // Pulling allowed but the ball not: every touch only turns the camera.
    t->IsUsePulling = true;
    Pull(Ball(), Below(300));
    EXPECT_FALSE(t->InputEvent()->HasBall);
    Release(Below(300));
    EXPECT_EQ(gm->GameState(), EGameState::Ready);
    // Both allowed: the shot.
    t->IsUsableBall = true;
    Pull(Ball(), Below(300));
    EXPECT_TRUE(t->InputEvent()->HasBall);
    Release(Below(300));
    EXPECT_EQ(gm->GameState(), EGameState::Shooting);
    // While the ball flies the tutorial golfer takes no input.
    Input::InjectTouchDown(Ball());
    Frames(2);
    EXPECT_FALSE(t->InputEvent()->HasBall);
    Input::InjectTouchUp(Ball());
    Frames(1);
}

TEST(RoundSceneTest, ACourseWithoutALoadingScreenStillStartsItsRound) {
    engine::Engine engine;
    engine.GetOrAddSystem<Input>();
    RegisterCourseScenes();
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    // The loading screens are removed before the first frame. The fixture cannot be used here,
    // because its SetUp has already run the round to its ready state.
    for (auto* l : engine::FindObjectsOfType<UILoading>()) engine::GameObject::Destroy(l->GetGameObject());
    engine::LogCapture log;
    EXPECT_TRUE(engine.RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->IsPlayReady(); }, 10.0f, 0.02f));
    EXPECT_TRUE(log.Contains("no loading screen"));
}

}  // namespace
}  // namespace golf::content
