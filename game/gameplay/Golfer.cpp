/*
 * Drives one seat through its turns, on the host and on the client. A seat id comes in through
 * SetPlayerId or OnDeserialize, and Initialize binds it to the round. StartTurn and EndTurn run on
 * the server and send RPCs that switch the object and its input on or off. SetupGolfBall or its
 * RPC picks the ball, and SetupBall readies the ball, the controller and the camera for it. Update
 * then feeds pointer positions to InputControl until the release, where StartShooting launches the
 * ball and the other machine is told to play the camera and tee effects. TutorialGolfer replaces
 * Update with a version gated by two switches.
 */
#include "game/gameplay/Golfer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/RoundServices.h"
#include "game/gameplay/ShotController.h"
#include "game/network/MessageIds.h"
#include "game/ui/BallList.h"

namespace golf {

using engine::Log;
using engine::Vector2;
using engine::Vector3;
namespace Ids = MessageIds::Golfer;

namespace {
// Seats per game: an id from the wire outside [0, kMaxSeats) names no seat.
constexpr int kMaxSeats = 2;
}

// Shot and a value outside the enum both give an empty text. The switch has no default label, so
// compilers that check enum switches can point out a newly added reason that has no text here.
const char* Golfer::ToString(EReleaseResult r) {
    switch (r) {
        case EReleaseResult::Shot: return "";
        case EReleaseResult::NoGrab: return "the touch did not hold the ball";
        case EReleaseResult::WeakPull: return "the pull was below the shot rate";
        case EReleaseResult::NotReady: return "the round was not ready";
        case EReleaseResult::TimeUp: return "the turn time had run out";
        case EReleaseResult::InFlight: return "the ball was already in flight";
        case EReleaseResult::NoBall: return "there was no ball";
    }
    return "";
}

// The send calls below use the same ids and names, so change both sides together. RpcSetupGolfBall
// is virtual, and its member pointer still reaches a subclass's override.
void Golfer::RegisterClass() {
    RegisterNetworkClass("Golfer", 0);
    RegisterCommand<Golfer>("Golfer", Ids::kCmdCmdSetShooting, "CmdSetShooting", &Golfer::CmdSetShooting);
    RegisterRpc<Golfer>("Golfer", Ids::kRpcRpcSetShooting, "RpcSetShooting", &Golfer::RpcSetShooting);
    RegisterRpc<Golfer>("Golfer", Ids::kRpcRpcSetupGolfBall, "RpcSetupGolfBall", &Golfer::RpcSetupGolfBall);
    RegisterRpc<Golfer>("Golfer", Ids::kRpcRpcSetActiveGolfer, "RpcSetActiveGolfer", &Golfer::RpcSetActiveGolfer);
    RegisterRpc<Golfer>("Golfer", Ids::kRpcRpcSetDisableGolfer, "RpcSetDisableGolfer", &Golfer::RpcSetDisableGolfer);
}

// The camera controller is bound before the input, because InputControl::Initialize copies it from
// CameraCtrl(). That call also makes the input usable again, so each rebind switches input on.
void Golfer::BindSceneParts() {
    if (engine::Camera* cam = engine::Camera::Main())
        camCtrl_ = engine::Ref<CameraController>(cam->GetComponent<CameraController>());
    inputCtrl_ = engine::Ref<InputControl>(GetComponent<InputControl>());
    if (inputCtrl_) inputCtrl_->Initialize(this);
}

void Golfer::OnStartClient() {
    BindSceneParts();
    Initialize();
}

// registered_ limits AddGolfer to one successful pass. If there is no round yet, the flag stays
// false and a later call can still register.
void Golfer::Start() {
    if (registered_) return;
    if (IGolferRound* round = GolferRound()) {
        round->AddGolfer(this);
        registered_ = true;
    }
}

void Golfer::Initialize() {
    // Done only once a seat is bound: an early call (no id yet, seat not registered yet) is
    // repeated by the client start, the id hook and Setup.
    if (isInitialize_ || playerId_ < 0) return;
    IGolferRound* round = GolferRound();
    if (round && round->BindPlayer(this, playerId_)) isInitialize_ = true;
}

void Golfer::Setup() {
    BindSceneParts();
    Initialize();
    // The offset is turned by the respawn rotation, so the golfer keeps the same side of the ball
    // whichever way the tee faces. With no rotation and a respawn point at (10, 0, 5), the golfer
    // stands at (8, 0, 5.2).
    if (IGolferRound* round = GolferRound())
        if (engine::Transform* respawn = round->RespawnTr()) {
            // The figure stands beside the ball, facing down the course.
            GetTransform()->SetPosition(respawn->Position() + respawn->Rotation() * Vector3{-2.0f, 0, 0.2f});
            GetTransform()->SetRotation(respawn->Rotation());
        }
    if (camCtrl_) camCtrl_->SetupLocation();
    if (inputCtrl_) inputCtrl_->Setup();
}

// inHook_ keeps the hook from running again if it leads back into this method; the nested call
// then only stores the id and marks it.
void Golfer::SetPlayerId(int id) {
    if (ClientActive() && !inHook_) {
        inHook_ = true;
        OnChangedPlayerId(id);
        inHook_ = false;
    }
    playerId_ = id;
    // Always marked, so the id reaches the other machine even when the hook stored it already.
    SetDirtyBit(1);
}

void Golfer::OnChangedPlayerId(int id) {
    // Stored before Initialize, which reads playerId_ and returns at once while it is negative.
    playerId_ = id;
    Initialize();
}

bool Golfer::OnSerialize(engine::NetworkWriter& w, bool initialState) {
    return engine::NetworkBehaviour::OnSerialize(w, initialState);
}

void Golfer::OnDeserialize(engine::NetworkReader& r, bool initialState) {
    // The initial state carries no mask, so the id is taken as present. Later updates start with a
    // packed mask whose lowest bit says whether an id follows.
    uint32_t mask = 1;
    if (!initialState) mask = r.ReadPackedUInt32();
    if (!(mask & 1)) return;
    const int32_t id = r.ReadPackedInt32();
    if (!r.Ok()) return;
    // With two seats, -1, 0 and 1 pass, while -2 or 2 is logged and the old id stays.
    if (id < -1 || id >= kMaxSeats) {
        Log::Warning("[Golfer] a seat id " + std::to_string(id) + " from the wire names no seat; ignored");
        return;
    }
    // The first state stores the id directly, without the hook and without marking the object
    // dirty.
    if (initialState) {
        playerId_ = id;
        Initialize();
        return;
    }
    SetPlayerId(id);
    // Covers the case where SetPlayerId skipped the hook. If the seat is already bound, this
    // returns at once.
    Initialize();
}

void Golfer::OnStartTurn() {
    GetGameObject()->SetActive(true);
    if (inputCtrl_) inputCtrl_->SetIsUsalbe(true);
}

// Input goes off first, so a touch still held is dropped and its controller hidden before the
// object is deactivated.
void Golfer::OnEndTurn() {
    if (inputCtrl_) inputCtrl_->SetIsUsalbe(false);
    GetGameObject()->SetActive(false);
}

// Nothing changes here directly: the object and its input are switched on in RpcSetActiveGolfer,
// wherever that message is delivered.
void Golfer::StartTurn() {
    if (!ServerActive()) {
        Log::Warning("[Server] function 'Golfer::StartTurn' called on client");
        return;
    }
    SendRpc(Ids::kRpcRpcSetActiveGolfer, "RpcSetActiveGolfer");
}

void Golfer::EndTurn() {
    if (!ServerActive()) {
        Log::Warning("[Server] function 'Golfer::EndTurn' called on client");
        return;
    }
    SendRpc(Ids::kRpcRpcSetDisableGolfer, "RpcSetDisableGolfer");
}

void Golfer::RpcSetActiveGolfer() { OnStartTurn(); }
void Golfer::RpcSetDisableGolfer() { OnEndTurn(); }

// Balls added here are taken by SetupGolfBall in the order they were added, before it asks the
// round for a new one.
void Golfer::RegisterGolfBall(GolfBall* ball) {
    if (ball) ballList_.emplace_back(ball);
}

// Empty references are skipped, since a ball may already be gone. Setting the index back to 0
// makes the next SetupGolfBall start from an empty list; the seat binding and the round
// registration are kept.
void Golfer::ResetTurn() {
    turnIno_.Reset();
    for (auto& b : ballList_)
        if (b) engine::GameObject::Destroy(b->GetGameObject());
    ballList_.clear();
    ball_.Reset();
    ballIndex_ = 0;
}

void Golfer::SetDisable() {
    for (auto& b : ballList_)
        if (b) b->GetGameObject()->SetActive(false);
}

// Reuses the listed ball at ballIndex_, otherwise asks the round to make one. With three balls and
// index 1, ballList_[1] is taken and the index becomes 2. At index 3 nothing is left to reuse, so
// a new ball is appended and the index becomes 4. If none can be made, ball_ stays as it was.
void Golfer::SetupGolfBall() {
    IGolferRound* round = GolferRound();
    if (ballIndex_ >= 0 && ballIndex_ < static_cast<int>(ballList_.size()) && ballList_[ballIndex_]) {
        ball_ = ballList_[ballIndex_];
        ++ballIndex_;
    } else if (GolfBall* made = round ? round->CreateBallForOwner() : nullptr) {
        ballList_.emplace_back(made);
        ball_ = engine::Ref<GolfBall>(made);
        ballIndex_ = static_cast<int>(ballList_.size());
    }
    // Only the owning machine publishes the index. It has already been advanced, so it names the
    // next ball, not the one in play.
    if (hasAuthority() && round) round->SetDicSyncData("BallIndex", std::to_string(ballIndex_));
    SetupBall();
}

// Takes the ball named by the message and leaves ballList_ and ballIndex_ alone. A null object, or
// one without a GolfBall, keeps the current ball.
void Golfer::RpcSetupGolfBall(engine::GameObject* golfBallObject) {
    GolfBall* ball = golfBallObject ? golfBallObject->GetComponent<GolfBall>() : nullptr;
    if (!ball) {
        Log::Warning("[Golfer] RpcSetupGolfBall without a ball object; nothing set up");
        return;
    }
    ball_ = engine::Ref<GolfBall>(ball);
    SetupBall();
}

void Golfer::SetupBall() {
    GolfBall* ball = ball_.Get();
    if (!ball) {
        Log::Warning("[Golfer] no ball to set up for " + GetGameObject()->Name());
        return;
    }
    ball->GetGameObject()->SetActive(true);
    // The ball list shows the list of whose turn it is; the ball takes that list's choice.
    std::string itemId;
    if (UIBallList* list = FindCached<UIBallList>()) {
        // The switch of list comes before the read, or the id could belong to the list of the
        // previous turn.
        list->OnUpdateTemplate(hasAuthority());
        itemId = list->GetCurrentItemId();
    }
    ball->Setup(itemId);
    if (inputCtrl_) {
        // Stays 0 without a chosen item or on a machine that does not own this golfer; only
        // otherwise is the catalog asked.
        const float concentration = itemId.empty() || !hasAuthority() ? 0.0f : IItemStats::Current().GetCatalogCustomDataFloat(itemId, "CONCENTRATION");
        if (UIController* c = inputCtrl_->Controller()) c->UpdateBallInfo(nullptr, concentration);
        inputCtrl_->ShowBallImage();
    }
    if (camCtrl_) camCtrl_->SetupLookAtTarget(ball);
    // Clears the reason left by an earlier failed release, so it is not reported against the new
    // ball.
    lastRelease_ = EReleaseResult::Shot;
}

// The checks run before anything is launched or sent, so a refused shot leaves only its reason
// behind. Pull and arrow angle are read from the controller here, which is why callers must hide
// the controller and clear the touch afterwards.
bool Golfer::StartShooting() {
    IGolferRound* round = GolferRound();
    GolfBall* ball = ball_.Get();
    if (!ball || !inputCtrl_) {
        Log::Warning("[Golfer] a shot without a ball was not started");
        lastRelease_ = EReleaseResult::NoBall;
        return false;
    }
    // Exactly zero seconds already counts as time up. Without a round there is no time limit, and
    // the wind is zero.
    if (round && round->CurrentTimer() <= 0.0f) {
        lastRelease_ = EReleaseResult::TimeUp;
        return false;
    }
    if (!ball->IsUsable()) {
        lastRelease_ = EReleaseResult::InFlight;
        return false;
    }
    const Vector3 wind = round ? round->WindVector() : Vector3{};
    ball->Shooting(wind, inputCtrl_->PullingPower(), inputCtrl_->ArrowAngle());
    // The host only sends the RPC, which also runs on the host itself, so a direct SetShooting
    // here would play the effects twice. A client sends the command and plays them locally without
    // waiting for an answer.
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcSetShooting, "RpcSetShooting");
    } else {
        SendCommand(Ids::kCmdCmdSetShooting, "CmdSetShooting", &Golfer::CmdSetShooting);
        SetShooting();
    }
    // One use of the chosen ball is counted; the list closes if it is open.
    if (UIBallList* list = FindCached<UIBallList>()) {
        list->UseBallItem();
        if (list->Displayed()) list->Hide();
    }
    lastRelease_ = EReleaseResult::Shot;
    return true;
}

void Golfer::SetShooting() {
    if (camCtrl_) camCtrl_->StartCamera();
    GolfTeeManager::Instance()->PlayAnimation();
}

// Plays only the camera and tee effects; it launches no ball. Without a round there is no turn to
// check, and the command is accepted.
void Golfer::CmdSetShooting() {
    IGolferRound* round = GolferRound();
    if (round && !round->IsCurrentGolfer(this)) {
        Log::Warning("[Golfer] CmdSetShooting from a golfer whose turn it is not was dropped");
        return;
    }
    SetShooting();
}

void Golfer::RpcSetShooting() { SetShooting(); }

// Closes the controller as for a release without a shot, then forgets the touch, so the next press
// starts fresh.
void Golfer::ResetControl() {
    if (!inputCtrl_) return;
    inputCtrl_->OnAfterShooting(false);
    inputCtrl_->ClearTouch();
}

// The grab is tested before IsShooting, which is also false without a grab; in the other order a
// missed ball would be reported as a weak pull. StartShooting records its own reason.
void Golfer::Release() {
    InputControl* ic = inputCtrl_.Get();
    if (!ic) return;
    bool shot = false;
    IGolferRound* round = GolferRound();
    if (!ic->HasBall) lastRelease_ = EReleaseResult::NoGrab;
    else if (!ic->IsShooting()) lastRelease_ = EReleaseResult::WeakPull;
    else if (round && !round->IsPlayReady()) lastRelease_ = EReleaseResult::NotReady;
    else shot = StartShooting();
    // Runs on every outcome, so a failed release also closes the controller. It must follow
    // StartShooting, which still needs the pull.
    ic->OnAfterShooting(shot);
    ic->ClearTouch();
}

void Golfer::Update() {
    if (!ClientActive()) {
        if (!warnedNoClient_) Log::Warning("[Client] function 'Golfer::Update' called on server");
        warnedNoClient_ = true;
        return;
    }
    InputControl* ic = inputCtrl_.Get();
    if (!hasAuthority() || !ic || !ic->bUsable) return;
    IGolferRound* round = GolferRound();
    // The release is handled before the ready check, so a touch begun while the round was ready is
    // still cleared if it no longer is.
    if (engine::Input::PointerReleased()) {
        Release();
        return;
    }
    if (engine::Input::PointerHeld() && (!round || round->IsPlayReady())) {
        const Vector2 p = engine::Input::PointerPosition();
        const float w = static_cast<float>(engine::UIScreen::Width());
        const float h = static_cast<float>(engine::UIScreen::Height());
        // Pixels become fractions of the screen: x = 540 on a width of 1080 gives 0.5. A
        // zero-sized screen gives 0 instead of a division by zero.
        inputPosition_ = Vector2{w > 0 ? p.x / w : 0.0f, h > 0 ? p.y / h : 0.0f};
        ic->OnInput(inputPosition_);
    }
}

// ---- TutorialGolfer -------------------------------------------------------------------------

void TutorialGolfer::ResetBallRotate() {
    GolfBall* ball = Ball();
    if (!ball) {
        Log::Warning("[TutorialGolfer] no ball to turn straight");
        return;
    }
    // Drops the yaw set by aiming; the next grab then takes this straight rotation as its starting
    // yaw.
    ball->GetTransform()->SetRotation(engine::Quaternion::identity());
}

void TutorialGolfer::Update() {
    if (!ClientActive()) {
        if (!warnedNoClient_) Log::Warning("[Client] function 'TutorialGolfer::Update' called on server");
        warnedNoClient_ = true;
        return;
    }
    InputControl* ic = inputCtrl_.Get();
    IGolferRound* round = GolferRound();
    if (!hasAuthority() || !ic || !ic->bUsable) return;
    // While the shot is running, or while pulling is switched off, even a release is ignored and
    // the touch state stays as it is.
    if (round && round->GameState() == EGameState::Shooting) return;
    if (!IsUsePulling) return;
    if (engine::Input::PointerReleased()) {
        bool shot = false;
        if (ic->IsShooting() && (!round || round->IsPlayReady())) shot = StartShooting();
        // Reset closes the controller and clears the touch in one call, whether or not the shot
        // was fired.
        ic->Reset(shot);
        return;
    }
    if (engine::Input::PointerHeld()) {
        const Vector2 p = engine::Input::PointerPosition();
        const float w = static_cast<float>(engine::UIScreen::Width());
        const float h = static_cast<float>(engine::UIScreen::Height());
        inputPosition_ = Vector2{w > 0 ? p.x / w : 0.0f, h > 0 ? p.y / h : 0.0f};
        // Clearing the grab before each held frame sends OnInput down the swipe path, so after the
        // press a drag turns the camera instead of pulling the ball.
        if (!IsUsableBall) ic->HasBall = false;
        ic->OnInput(inputPosition_);
    }
}

}  // namespace golf
