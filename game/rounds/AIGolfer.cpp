/*
 * Plays a turn for the computer as a coroutine over a small state machine. Setup gathers guide
 * points and balls and sets Ready; enabling the object then calls WakeUp, which picks a target and
 * starts OnUpdate. That loop runs the step of the current state, and each step sets the next:
 * Focus, Pregame, SelectItem, Pull, Shooting, then Ready again. Pregame can send the golfer back
 * to Focus until a landing is accepted. The steps share the target point, the two weights and the
 * chosen ball, so the weights must be computed before the ball is chosen or the pull is drawn.
 */
#include "game/rounds/AIGolfer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/core/GameSetting.h"
#include "game/core/ItemDefine.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/gameplay/Surfaces.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/GameManager.h"

namespace golf {

using engine::Log;
using engine::Vector2;
using engine::Vector3;

const char* AIGolfer::ToString(EState s) {
    switch (s) {
        case EState::None: return "None";
        case EState::Ready: return "Ready";
        case EState::Idle: return "Idle";
        case EState::Pregame: return "Pregame";
        case EState::Focus: return "Focus";
        case EState::SelectItem: return "SelectItem";
        case EState::Aim: return "Aim";
        case EState::Pull: return "Pull";
        case EState::Shooting: return "Shooting";
    }
    return "None";
}

// ---- the rules ------------------------------------------------------------------------------

AIGolfer::Weights AIGolfer::EnviormentWeight(const std::vector<Vector3>& points, int targetIndex, const Vector3& wind) {
    Weights w;
    // An index of -1, meaning no guide point is aimed at, leaves the distance weight at 0.
    if (targetIndex >= 0 && targetIndex < static_cast<int>(points.size())) {
        const float x = points[static_cast<size_t>(targetIndex)].x;
        for (int i = targetIndex + 1; i < static_cast<int>(points.size()) && i <= targetIndex + 3; ++i) {
            const float dx = std::fabs(points[static_cast<size_t>(i)].x - x);
            // The sum can go below zero: sideways offsets of 10, 20 and 60 give 10 + 20 - 60 =
            // -30. The wind then outweighs the course even when there is no wind.
            w.distanceWeight += dx < 50.0f ? dx : -dx;
        }
    }
    w.windWeight = 10.0f * wind.y * std::fabs(wind.x);
    return w;
}

// The order matters, because BallScore multiplies its running total while it walks these keys.
// Moving WIND behind DISTANCE would change the scores.
const std::vector<std::string>& AIGolfer::StatKeys() {
    static const std::vector<std::string> keys{"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN",
                                               "BUNKERIGNORE"};
    return keys;
}

float AIGolfer::BallScore(const std::string& itemId, const StatLookup& stat, const Weights& w) {
    float b = 0;
    if (!stat) return b;
    for (const std::string& key : StatKeys()) {
        const float s = stat(itemId, key);
        // A zero skips the key's multiplier too, so a ball without DISTANCE never has its wind
        // part doubled. A NaN would spoil the whole sum and every comparison after it.
        if (s == 0.0f || !std::isfinite(s)) continue;
        if (key == "WIND") {
            // In still air the wind statistic earns nothing.
            if (w.windWeight == 0.0f) continue;
            b += s;
            if (w.distanceWeight < w.windWeight) b *= 1.5f;
        } else if (key == "DISTANCE") {
            b += s;
            // Doubles everything summed so far, the wind part included. WIND 10 and DISTANCE 5
            // score (10 + 5) x 2 = 30 when the course outweighs the wind, but 10 x 1.5 + 5 = 20
            // when the wind does.
            if (w.distanceWeight > w.windWeight) b *= 2.0f;
        } else if (key == "CONCENTRATION") {
            b += s;
        } else if (key == "BACKSPIN") {
            b += 0.3f * s;
        } else {
            b += 0.5f * s;
        }
    }
    return b;
}

std::string AIGolfer::ChooseBall(const std::vector<std::string>& ballIds, const StatLookup& stat, const Weights& w,
                                 const std::string& previous) {
    float best = 0;
    std::string chosen = previous;
    for (const std::string& id : ballIds) {
        if (id.empty()) continue;
        const float b = BallScore(id, stat, w);
        if (b > best) {
            best = b;
            chosen = id;
        }
    }
    return chosen;
}

Vector2 AIGolfer::TargetPullPosition(const Weights& w, float draw) {
    // Equal weights give the full pull to 0, and a draw above 0.1 is clamped, so the pull never
    // stops higher than that.
    return Vector2{0.5f, w.distanceWeight < w.windWeight ? engine::Mathf::Clamp(draw, 0.0f, 0.1f) : 0.0f};
}

bool AIGolfer::ShouldRelease(float a, float windX, float windPower, float draw) {
    const float sign = a >= 0 ? 1.0f : -1.0f;
    // Measures how far the arrow is from 45 degrees on its own side, shifted by the wind. At 0
    // degrees in still air x is 45 and 1.3 x 45 = 58.5 beats any draw up to 50; at 45 degrees x is
    // 0 and nothing is released. With wind 1 of power 5, an arrow at 30 gives 30 - 45 + 15 = 0,
    // while one at -30 gives 30 and 39 against the draw.
    const float x = std::fabs(a - 45.0f * sign + windX * windPower * 3.0f);
    return 1.3f * x > draw;
}

std::vector<int> AIGolfer::GuidePointsInRange(const std::vector<Vector3>& points, const Vector3& tee, float v) {
    std::vector<int> out;
    for (int i = 1; i < static_cast<int>(points.size()); ++i) {
        const float d = Vector3::Distance(points[static_cast<size_t>(i)], tee);
        // The lower end counts and the upper does not: for v = 300 a point at 200 is in and one at
        // 400 is out.
        if (v - 100.0f <= d && d < v + 100.0f) out.push_back(i);
    }
    // The fallback skips the root as well, so a guide made of the root alone still gives an empty
    // list.
    if (out.empty())
        for (int i = 1; i <= 3 && i < static_cast<int>(points.size()); ++i) out.push_back(i);
    return out;
}

int AIGolfer::NearestPoint(const std::vector<Vector3>& points, const Vector3& landPos) {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const float d = Vector3::Distance(points[static_cast<size_t>(i)], landPos);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool AIGolfer::LandingAccepted(bool hitSomething, int layer, int count) {
    // Tested first so that the search ends even over ground that is never a fairway. The layer
    // below is read only after a hit.
    if (count >= kMaxFieldChecks) return true;
    return hitSomething && (layer == layers::Fairway || layer == layers::Fairway2);
}

// ---- the component --------------------------------------------------------------------------

GameManager* AIGolfer::Round() const { return GameManager::Instance(); }

void AIGolfer::Setup() {
    Golfer::Setup();
    SetupFieldGuideList();
    // The opponent side of the in-match ball list offers the balls (the computer seat's list);
    // without one the default ball is played all round.
    ReadBallList();
    if (listBallId.empty()) Log::Info("[AIGolfer] no ball list: the default ball is played");
    // OnSelectItem compares its choice with this id, so the default ball counts as already in hand
    // and choosing it opens no list.
    selectedItemId = PlayerItemSource::Current().DefaultBallId();
    // WakeUp does nothing before this, since the state starts as None.
    state = EState::Ready;
}

void AIGolfer::ReadBallList() {
    // Without a view the list read earlier stays as it is.
    if (IMatchItemsView* view = MatchItemsView()) listBallId = view->OtherBallIds();
}

void AIGolfer::ChooseBallForTurn() {
    const IItemStats& stats = IItemStats::Current();
    // The last choice goes in as the fallback, so it stands when no ball scores above 0.
    // SetEnviormentWeight has to run first in the turn.
    newSelectedItemId = ChooseBall(
        listBallId, [&stats](const std::string& id, const std::string& key) { return stats.GetCatalogCustomDataFloat(id, key); },
        Weights{distanceWeight, windWeight}, newSelectedItemId);
}

Player* AIGolfer::Seat() const {
    // Looked up on each call and not kept, so callers must expect null whenever no connected
    // player owns this golfer.
    NetworkManager* nm = NetworkManager::Instance();
    if (!nm) return nullptr;
    for (Player* p : nm->GetAllConnectedPlayers())
        if (p && p->MyGolfer() == this) return p;
    return nullptr;
}

void AIGolfer::SetSelectedItemList(const std::string& itemId) {
    // Picked as a person's pick is: the seat applies the ball on every machine and the ball list
    // marks it on the opponent's side.
    if (Player* seat = Seat()) {
        seat->CallSetBallAbility(itemId);
        return;
    }
    // Without a seat the ball is set up directly on this machine.
    if (GolfBall* ball = Ball()) ball->Setup(itemId);
}

void AIGolfer::ResetControl() {
    Golfer::ResetControl();
    // OnUpdate never returns by itself and idles in Ready after a shot. Stopping it here keeps it
    // from running beside the one the next WakeUp starts.
    StopRoutine(updateRoutine_);
    CloseBallList();
    state = EState::Ready;
}

void AIGolfer::OnEnable() { WakeUp(); }

// A turn that ends while the golfer has its list open (a time-out, the golfer hidden) closes it,
// so that the list does not hold the shot control off in the next turn.
void AIGolfer::OnDisable() { CloseBallList(); }

void AIGolfer::CloseBallList() {
    // The flag lets ResetControl, OnDisable and OnSelectItem all call this, while the seat is told
    // to hide the list only once for each opening.
    if (!ballListOpen_) return;
    ballListOpen_ = false;
    if (Player* seat = Seat()) seat->CallHideBallList();
}

void AIGolfer::WakeUp() {
    // Being enabled again in the middle of a turn changes nothing.
    if (state != EState::Ready) return;
    // The list may have lost a ball since the last turn. The ball in use stays: each turn's ball
    // takes the list's last choice.
    ReadBallList();
    fieldCheckCount = 0;
    currentPullingPos = Vector2{0.5f, 0.5f};
    // The call also sets targetGuideIndex, which the course weight is measured from.
    targetGuideTr = engine::Ref<engine::Transform>(GetFieldPointIndex());
    OnChangeState(EState::Focus);
    updateRoutine_ = StartRoutine(OnUpdate());
}

void AIGolfer::SetupFieldGuideList() {
    listGuideTr.clear();
    GolfTeeManager* tees = GolfTeeManager::Existing();
    engine::GameObject* guide = tees ? tees->FieldGuide() : nullptr;
    // The tee manager keeps the guide for games against the computer; a seat of the computer in
    // another game finds the course's own.
    if (!guide) guide = engine::GameObject::FindWithTag("FieldGuide");
    if (!guide) {
        Log::Warning("[AIGolfer] the course has no field guide: the golfer aims straight ahead");
        return;
    }
    std::vector<engine::Transform*> all;
    // Collects depth first with the root at index 0, the place GuidePointsInRange leaves out. An
    // inactive object or a "ZeroPoint" is skipped together with everything below it.
    std::function<void(engine::Transform*)> walk = [&](engine::Transform* t) {
        all.push_back(t);
        for (engine::Transform* c : t->Children())
            if (c->GetGameObject()->ActiveInHierarchy() && c->GetGameObject()->Name() != "ZeroPoint") walk(c);
    };
    walk(guide->GetTransform());
    std::vector<Vector3> positions;
    for (engine::Transform* t : all) positions.push_back(t->Position());
    IGolferRound* round = GolferRound();
    engine::Transform* respawn = round ? round->RespawnTr() : nullptr;
    // Distances are measured from the respawn point, or from the golfer itself when the round has
    // none.
    const Vector3 tee = respawn ? respawn->Position() : GetTransform()->Position();
    const float v = GameSetting::Instance()->GetDriverStateDistanceValue();
    for (int i : GuidePointsInRange(positions, tee, v)) listGuideTr.emplace_back(all[static_cast<size_t>(i)]);
    if (listGuideTr.empty()) Log::Warning("[AIGolfer] the field guide has no points: the golfer aims straight ahead");
}

std::vector<Vector3> AIGolfer::GuidePositions() const {
    std::vector<Vector3> out;
    // A point that is gone still takes a slot, at the origin, so that indices keep matching
    // listGuideTr.
    for (const auto& t : listGuideTr) out.push_back(t ? t->Position() : Vector3{});
    return out;
}

engine::Transform* AIGolfer::GetFieldPointIndex() {
    if (listGuideTr.empty()) {
        targetGuideIndex = -1;
        return nullptr;
    }
    targetGuideIndex = engine::Random::Range(0, static_cast<int>(listGuideTr.size()));
    return listGuideTr[static_cast<size_t>(targetGuideIndex)].Get();
}

engine::Transform* AIGolfer::GetResearchTargetGuide(const Vector3& landPos) const {
    const int i = NearestPoint(GuidePositions(), landPos);
    return i < 0 ? nullptr : listGuideTr[static_cast<size_t>(i)].Get();
}

void AIGolfer::SetEnviormentWeight() {
    GameManager* gm = Round();
    // Without a round the wind is zero, and so is the wind weight.
    const Weights w = EnviormentWeight(GuidePositions(), targetGuideIndex, gm ? gm->WindVector() : Vector3{});
    distanceWeight = w.distanceWeight;
    windWeight = w.windWeight;
}

engine::Routine AIGolfer::OnUpdate() {
    co_await engine::WaitForSeconds(1.5f);
    // The golfer acts once the round lets the turn be played (after a rule popup, for one).
    co_await engine::WaitUntil([this] {
        GameManager* gm = Round();
        return !gm || gm->GameState() == EGameState::Ready;
    });
    // Ends only when the routine is stopped from outside. The states without a step, Ready among
    // them, wait a frame in the default case; without that wait the loop would spin and never give
    // control back.
    while (true) {
        switch (state) {
            case EState::Focus: co_await OnRotateCamera(); break;
            case EState::Pregame: OnPregame(); break;
            case EState::SelectItem: co_await OnSelectItem(); break;
            case EState::Pull: co_await OnPulling(); break;
            case EState::Shooting: co_await OnShooting(); break;
            default: co_await engine::NextFrame(); break;
        }
    }
}

engine::Routine AIGolfer::OnRotateCamera() {
    CameraController* cam = CameraCtrl();
    // Counted anew on each visit to Focus, so every new target gets the full turning time.
    float turned = 0;
    while (true) {
        engine::Transform* target = targetGuideTr.Get();
        // Checked every frame. With nothing to turn toward, the golfer goes on with the view as it
        // is.
        if (!target || !cam || !InputEvent()) break;
        // The point's sideways offset in the camera's own space, positive to the right. It is a
        // length, not an angle, and within 1 unit counts as centred.
        const float a = cam->GetTransform()->InverseTransformPoint(target->Position()).x;
        if (std::fabs(a) <= 1.0f) break;
        if (turned >= kMaxTurnSeconds) {
            Log::Info("[AIGolfer] the guide point stays " + std::to_string(a) + " off the view's centre: aiming here");
            break;
        }
        InputEvent()->SetCameraRotate(a > 0 ? 0.2f : -0.2f);
        turned += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    OnChangeState(EState::Pregame);
}

void AIGolfer::OnPregame() {
    // The weights come first because the ball choice reads them.
    SetEnviormentWeight();
    ChooseBallForTurn();
    const IItemStats& stats = IItemStats::Current();
    // Counted before the test below, so the tenth landing is accepted wherever it falls.
    ++fieldCheckCount;
    GolfBall* ball = Ball();
    if (!ball) {
        Log::Warning("[AIGolfer] no ball to predict a landing for");
        OnChangeState(EState::SelectItem);
        return;
    }
    // The chosen ball is not in play until OnSelectItem, so its DISTANCE is added by hand: a
    // driver distance of 250 and a ball of 12 predict 262.
    const float d = GameSetting::Instance()->GetDriverDistance() +
                    (newSelectedItemId.empty() ? 0.0f : stats.GetCatalogCustomDataFloat(newSelectedItemId, "DISTANCE"));
    // Along the ball's aim over the ground (its pitch follows the camera's).
    Vector3 forward = ball->GetTransform()->Forward();
    // Flattened and normalised so that d is measured along the ground. An aim straight up or down
    // would leave no direction, so the world's forward stands in.
    forward.y = 0;
    forward = forward.Magnitude() > 1e-6f ? forward.Normalized() : Vector3::forward();
    const Vector3 land = ball->GetTransform()->Position() + forward * d;
    // Cast from high above the predicted point, so that ground higher than the tee is met too.
    engine::RaycastHit hit;
    const bool found = engine::Physics::Raycast(land + Vector3::up() * 500.0f, Vector3::down(), hit);
    // Without guide points there is nothing else to turn to, so any landing is accepted.
    if (LandingAccepted(found, hit.layer, fieldCheckCount) || listGuideTr.empty()) {
        OnChangeState(EState::SelectItem);
        return;
    }
    // A landing off the fairway moves the aim to the guide point nearest to it. When the ray met
    // nothing the old target stays, and the next check counts toward the limit all the same.
    if (found) {
        targetGuideIndex = NearestPoint(GuidePositions(), land);
        targetGuideTr = engine::Ref<engine::Transform>(GetResearchTargetGuide(land));
    }
    OnChangeState(EState::Focus);
}

engine::Routine AIGolfer::OnSelectItem() {
    // No choice, or the ball already in hand, goes straight to the pull without opening the list.
    if (newSelectedItemId.empty() || selectedItemId == newSelectedItemId) {
        OnChangeState(EState::Pull);
        co_return;
    }
    selectedItemId = newSelectedItemId;
    co_await engine::WaitForSeconds(engine::Random::Range(0.8f, 1.5f));
    if (Player* seat = Seat()) {
        seat->CallShowBallList();
        // Remembered so that a turn cut short during the waits below still closes the list.
        ballListOpen_ = true;
    }
    co_await engine::WaitForSeconds(engine::Random::Range(1.0f, 3.0f));
    SetSelectedItemList(selectedItemId);
    CloseBallList();
    co_await engine::WaitForSeconds(engine::Random::Range(0.8f, 1.2f));
    OnChangeState(EState::Pull);
}

engine::Routine AIGolfer::OnPulling() {
    InputControl* ic = InputEvent();
    GolfBall* ball = Ball();
    if (!ic || !ball) {
        Log::Warning("[AIGolfer] no aiming input or ball to pull");
        // Ready here gives up the turn without a shot.
        OnChangeState(EState::Ready);
        co_return;
    }
    ic->SetBallRotationY(ball->GetTransform()->EulerAngles().y);
    co_await engine::WaitForSeconds(0.8f);
    ic->HasBall = true;
    targetPullingPos = TargetPullPosition(Weights{distanceWeight, windWeight}, engine::Random::Range(0.0f, 0.1f));
    while (true) {
        const float dt = engine::Time::DeltaTime();
        // Each frame covers a share of the remaining way, so the goal is approached but not
        // reached, which is why the test below allows 0.05. From 0.5 down to a goal of 0 this
        // takes a little over a second.
        currentPullingPos.x = engine::Mathf::Lerp(currentPullingPos.x, targetPullingPos.x, dt);
        currentPullingPos.y = engine::Mathf::Lerp(currentPullingPos.y, targetPullingPos.y, 2.0f * dt);
        ic->OnInput(currentPullingPos);
        if (Vector2::Distance(currentPullingPos, targetPullingPos) < 0.05f) {
            OnChangeState(EState::Shooting);
            co_return;
        }
        GameManager* gm = Round();
        // Time running out drops the pull without a shot.
        if (gm && gm->GameState() == EGameState::TimesUp) {
            OnChangeState(EState::Ready);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine AIGolfer::OnShooting() {
    GameManager* gm = Round();
    // Read once, so every release test of this shot uses the same wind.
    const Vector3 wind = gm ? gm->WindVector() : Vector3{};
    co_await engine::WaitForSeconds(engine::Random::Range(1.5f, 3.0f));
    InputControl* ic = InputEvent();
    while (ic) {
        gm = Round();
        if (gm && gm->GameState() == EGameState::TimesUp) {
            OnChangeState(EState::Ready);
            co_return;
        }
        // A fresh draw every 0.2 seconds, so an arrow refused once may be let go at the same angle
        // on the next try.
        if (ShouldRelease(ic->ArrowAngle(), wind.x, wind.y, engine::Random::Range(20.0f, 50.0f))) break;
        co_await engine::WaitForSeconds(0.2f);
        // Fetched again after each wait. If the input is gone, the loop ends and the shot is still
        // tried.
        ic = InputEvent();
    }
    if (ic && ic->Controller()) {
        // Recorded before the shot, because the input is reset right after it.
        releaseArrowAngle = ic->ArrowAngle();
        releasePullRate = ic->Controller()->GetDistYRate();
    }
    const bool shot = StartShooting();
    // The reset is told whether a shot really started.
    if (InputControl* input = InputEvent()) input->Reset(shot);
    OnChangeState(EState::Ready);
}

}  // namespace golf
