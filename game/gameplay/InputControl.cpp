/*
 * Turns a held pointer into either an aimed pull on the ball or a camera swipe, and repeats the
 * result on the other machine. OnInput decides at the press: a hit on the ball opens the
 * controller, and later frames feed it positions and turn the ball; a miss turns later frames into
 * a swipe. For these actions the host sends an RPC, while a client sends a command and also
 * applies the change itself. Handlers check incoming values before passing them to the same local
 * methods. HasBall, bContorllerActive and the stored start values belong to one touch and must be
 * cleared by ClearTouch before the next.
 */
#include "game/gameplay/InputControl.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/RoundServices.h"
#include "game/gameplay/ShotController.h"
#include "game/network/MessageIds.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
using engine::Vector2;
using engine::Vector3;
namespace Ids = MessageIds::InputControl;

// Ids and names must match those in the send calls. CmdUpdateArrowAngle has no RPC twin: its
// handler stores the angle and marks the component dirty, so the angle travels on in the state
// block.
void InputControl::RegisterClass() {
    RegisterNetworkClass("InputControl", 0);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdShowController, "CmdShowController",
                                  &InputControl::CmdShowController);
    RegisterRpc<InputControl>("InputControl", Ids::kRpcRpcShowController, "RpcShowController",
                              &InputControl::RpcShowController);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdUpdateInputPosition, "CmdUpdateInputPosition",
                                  &InputControl::CmdUpdateInputPosition);
    RegisterRpc<InputControl>("InputControl", Ids::kRpcRpcUpdateInputPosition, "RpcUpdateInputPosition",
                              &InputControl::RpcUpdateInputPosition);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdUpdateArrowAngle, "CmdUpdateArrowAngle",
                                  &InputControl::CmdUpdateArrowAngle);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdOnAfterShooting, "CmdOnAfterShooting",
                                  &InputControl::CmdOnAfterShooting);
    RegisterRpc<InputControl>("InputControl", Ids::kRpcRpcOnAfterShooting, "RpcOnAfterShooting",
                              &InputControl::RpcOnAfterShooting);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdCameraRotate, "CmdCameraRotate",
                                  &InputControl::CmdCameraRotate);
    RegisterRpc<InputControl>("InputControl", Ids::kRpcRpcCameraRotate, "RpcCameraRotate",
                              &InputControl::RpcCameraRotate);
    RegisterCommand<InputControl>("InputControl", Ids::kCmdCmdSetLoadBackendSyncData, "CmdSetLoadBackendSyncData",
                                  &InputControl::CmdSetLoadBackendSyncData);
    RegisterRpc<InputControl>("InputControl", Ids::kRpcRpcSetLoadBackendSyncData, "RpcSetLoadBackendSyncData",
                              &InputControl::RpcSetLoadBackendSyncData);
}

namespace {
// One NaN or infinity in either component rejects the whole pair.
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// A null golfer keeps the earlier owner and camera. The golfer must have bound its camera
// controller before this call, because the pointer is copied here, not looked up later.
void InputControl::Initialize(Golfer* golfer) {
    if (golfer) {
        ownerGolfer = engine::Ref<Golfer>(golfer);
        cameraComp = engine::Ref<CameraController>(golfer->CameraCtrl());
    }
    if (!engine::FindObjectOfType<engine::EventSystem>()) Log::Error("[InputEvent] Find not Event System");
    bUsable = true;
    UIController* c = nullptr;
    if (InterfaceManager* im = InterfaceManager::Existing()) c = im->GetUIComponent<UIController>("controller");
    // The interface manager is asked first, and the scene is searched only if that finds nothing.
    // A missing controller is logged but input stays usable, so the other methods test the pointer
    // before using it.
    if (!c) c = engine::FindObjectOfType<UIController>();
    if (!c) Log::Error("[InputEvent] Find not controller UI component");
    controller = engine::Ref<UIController>(c);
}

void InputControl::Setup() {
    if (controller) controller->SetupBallPosition();
}

void InputControl::SetIsUsalbe(bool v) {
    // Setting the same value again does nothing, so a repeated "on" does not disturb a touch in
    // progress.
    if (bUsable == v) return;
    bUsable = v;
    if (!v) {
        // Input switched off mid-touch: the touch is dropped and the controller hidden.
        if (HasBall && bContorllerActive && controller) controller->SetDisableUI(controller->ArrowEulerAngle(), true);
        ClearTouch();
    } else {
        // A finger already down when input comes on had its press missed. The flag lets MouseSwipe
        // treat the next frame as the press; otherwise a finger at x = 600 would be measured from
        // 0 and swing the camera by 1.2.
        needsTouchStart_ = engine::Input::PointerHeld();
    }
}

// Ends the touch on this machine only and sends nothing. With bContorllerActive false, the next
// grab sends its show message again.
void InputControl::ClearTouch() {
    prevInputPosX = 0;
    standardBallRotY = 0;
    HasBall = false;
    bContorllerActive = false;
    needsTouchStart_ = false;
}

// One touch takes several frames. On the press, MouseSwipe returns false, the ball's yaw is noted
// and the raycast decides the grab; a hit shows the controller in that same frame. Later frames
// with a grab update the controller and the ball, and those without one end in MouseSwipe.
void InputControl::OnInput(Vector2 p) {
    if (!Finite(p)) return;
    if (!HasBall) {
        if (MouseSwipe()) return;
        Golfer* g = ownerGolfer.Get();
        GolfBall* ball = g ? g->Ball() : nullptr;
        // Noted once at the press, so that aiming is measured from the ball's yaw before the pull.
        standardBallRotY = ball ? ball->GetTransform()->EulerAngles().y : 0.0f;
        OnRaycast();
        if (!HasBall) return;
    }
    if (bContorllerActive) {
        // The controller takes the new position first, because RotateBallToControl reads the pull
        // from it.
        UpdateController(p);
        RotateBallToControl();
        return;
    }
    const Vector3 pos{p.x, p.y, 0};
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcShowController, "RpcShowController", pos);
    } else {
        SendCommand(Ids::kCmdCmdShowController, "CmdShowController", &InputControl::CmdShowController, pos);
        ShowController(pos);
    }
    // Set after the first send, so the show message goes out once per touch and not on every held
    // frame.
    bContorllerActive = true;
}

// Sends and applies the outcome first, then clears the local touch state.
void InputControl::Reset(bool bShooting) {
    OnAfterShooting(bShooting);
    ClearTouch();
}

void InputControl::OnAfterShooting(bool bShooting) {
    // Read before the controller is hidden and sent along, so the other machine closes its
    // controller with the sender's angle and not its own.
    const Vector3 angle = controller ? controller->ArrowEulerAngle() : Vector3{};
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcOnAfterShooting, "RpcOnAfterShooting", bShooting, angle);
    } else {
        SendCommand(Ids::kCmdCmdOnAfterShooting, "CmdOnAfterShooting", &InputControl::CmdOnAfterShooting, bShooting,
                    angle);
        OnActiveController(bShooting, angle);
    }
}

void InputControl::OnActiveController(bool bShooting, Vector3 angle) {
    // The flag is inverted: a shot passes false, a release without one passes true, as does a
    // touch dropped in SetIsUsalbe.
    if (controller) controller->SetDisableUI(angle, !bShooting);
}

void InputControl::ShowController(Vector3) {
    if (controller) controller->SetActiveUI();
}

// The angle is sent on every held frame, even if the pointer rests, and is read before this
// frame's position reaches the controller. The position is sent only when it differs from the last
// one applied.
void InputControl::UpdateController(Vector2 p) {
    const Vector3 angle = controller ? controller->ArrowEulerAngle() : Vector3{};
    SendCommand(Ids::kCmdCmdUpdateArrowAngle, "CmdUpdateArrowAngle", &InputControl::CmdUpdateArrowAngle, angle);
    if (p == prevInputPos) return;
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcUpdateInputPosition, "RpcUpdateInputPosition", p);
    } else {
        SendCommand(Ids::kCmdCmdUpdateInputPosition, "CmdUpdateInputPosition", &InputControl::CmdUpdateInputPosition, p);
        UpdateInputPosition(p);
    }
}

// Remembers the position where it is applied, so a machine that receives it by message keeps it
// too. OnSerialize writes this value.
void InputControl::UpdateInputPosition(Vector2 p) {
    prevInputPos = p;
    if (controller) controller->UpdateController(p);
}

// The yaw is set from the stored start value, not added to the current one, so holding still does
// not keep turning the ball. A start yaw of 90 with a pull x of 12 gives 78, and a pull x of -12
// gives 102. Pitch and roll are set to zero.
void InputControl::RotateBallToControl() {
    Golfer* g = ownerGolfer.Get();
    GolfBall* ball = g ? g->Ball() : nullptr;
    if (!ball || !controller) {
        Log::Warning("[InputEvent] no ball to aim");
        return;
    }
    const float x = controller->GetPullingPosition().x;
    ball->GetTransform()->SetEulerAngles(Vector3{0, standardBallRotY - x, 0});
}

void InputControl::SetCameraRotate(float distance) {
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcCameraRotate, "RpcCameraRotate", distance);
    } else {
        SendCommand(Ids::kCmdCmdCameraRotate, "CmdCameraRotate", &InputControl::CmdCameraRotate, distance);
        CameraRotateFromClient(distance);
    }
}

void InputControl::CameraRotateFromClient(float distance) {
    // A NaN let through here would stay in prevSwipeDistance and spoil every later blend.
    if (!std::isfinite(distance)) return;
    // Moves part of the way to the new distance each frame to smooth the turn. At 60 frames per
    // second the factor is 0.25, so a steady 0.2 starting from 0 gives 0.05, then 0.0875.
    prevSwipeDistance = engine::Mathf::Lerp(prevSwipeDistance, distance, engine::Time::DeltaTime() * 15.0f);
    if (cameraComp) cameraComp->RotateCamera(prevSwipeDistance);
}

// Returns true when the frame was used as a swipe, which stops OnInput. The press frame returns
// false, so that OnInput goes on to test for the ball.
bool InputControl::MouseSwipe() {
    const float x = engine::Input::PointerPosition().x;
    if (engine::Input::PointerPressed() || needsTouchStart_) {
        needsTouchStart_ = false;
        prevInputPosX = x;
        return false;
    }
    if (engine::Input::PointerHeld()) {
        // Measured from the press, not from the last frame, since prevInputPosX does not move
        // while held. In pixels, a press at 400 dragged to 500 gives 0.2.
        SetCameraRotate((x - prevInputPosX) * 0.002f);
        return true;
    }
    return false;
}

bool InputControl::TouchSwipe() {
    const engine::TouchPhase phase = engine::Input::Phase();
    const float x = engine::Input::PointerPosition().x;
    if (phase == engine::TouchPhase::Began) {
        prevInputPosX = x;
        return false;
    }
    if (phase == engine::TouchPhase::Moved) {
        SetCameraRotate((x - prevInputPosX) * 0.002f);
        return true;
    }
    return false;
}

// Needs the raw pixel position, not the screen fraction given to OnInput. Only the front hit
// counts, so an element drawn over the ball blocks the grab. It can set HasBall but does not clear
// it; no round, canvas or raycaster means no grab.
void InputControl::OnRaycast() {
    IGolferRound* round = GolferRound();
    engine::GameObject* canvas = round ? round->ControllerCanvas() : nullptr;
    auto* raycast = canvas ? canvas->GetComponent<engine::GraphicRaycaster>() : nullptr;
    if (!raycast) return;
    auto results = raycast->Raycast(engine::Input::PointerPosition());
    if (!results.empty() && results.front().tag == "Ball") HasBall = true;
}

void InputControl::ShowBallImage() {
    if (controller) controller->ShowBallImage();
}

// Reads the live touch, so it must be asked before ClearTouch drops HasBall.
bool InputControl::IsShooting() const { return HasBall && controller && controller->IsCanShooting(); }
Vector3 InputControl::PullingPower() const { return controller ? controller->GetPullingPosition() : Vector3{}; }
float InputControl::ArrowAngle() const { return controller ? controller->ArrowAngle() : 0.0f; }
float InputControl::CurveValue() const { return controller ? controller->GetCurveValue() : 0.0f; }

// ---- messages ------------------------------------------------------------------------------
// Commands arrive on the host from the golfer's owner; one from a golfer whose turn it is not, or
// with a non-finite value, is dropped with a log line.
namespace {
// Without a round there is no turn to compare, and the command is allowed.
bool CommandAllowed(const InputControl& ic, const char* what) {
    IGolferRound* round = GolferRound();
    if (round && !round->IsCurrentGolfer(ic.ownerGolfer.Get())) {
        Log::Warning(std::string("[InputEvent] ") + what + " from a golfer whose turn it is not was dropped");
        return false;
    }
    return true;
}
// Hands back its argument so that it fits into a handler's condition. The turn check stands first
// there, so a refused command logs one line, not two.
bool FiniteOrLog(bool ok, const char* what) {
    if (!ok) Log::Warning(std::string("[InputEvent] ") + what + " with a non-finite value was dropped");
    return ok;
}
// Keeps a received position on the screen: (1.3, -0.2) becomes (1, 0).
Vector2 Clamped(Vector2 p) { return Vector2{engine::Mathf::Clamp01(p.x), engine::Mathf::Clamp01(p.y)}; }
}  // namespace

void InputControl::CmdShowController(Vector3 pos) {
    if (!CommandAllowed(*this, "CmdShowController") || !FiniteOrLog(pos.IsFinite(), "CmdShowController")) return;
    ShowController(pos);
}
void InputControl::RpcShowController(Vector3 pos) {
    if (!FiniteOrLog(pos.IsFinite(), "RpcShowController")) return;
    ShowController(pos);
}
void InputControl::CmdUpdateInputPosition(Vector2 p) {
    if (!CommandAllowed(*this, "CmdUpdateInputPosition") || !FiniteOrLog(Finite(p), "CmdUpdateInputPosition")) return;
    UpdateInputPosition(Clamped(p));
}
void InputControl::RpcUpdateInputPosition(Vector2 p) {
    if (!FiniteOrLog(Finite(p), "RpcUpdateInputPosition")) return;
    UpdateInputPosition(Clamped(p));
}
// Stores the angle without moving the controller; the dirty bit puts it into the next state block.
void InputControl::CmdUpdateArrowAngle(Vector3 angle) {
    if (!FiniteOrLog(angle.IsFinite(), "CmdUpdateArrowAngle")) return;
    arrowAngle = angle;
    SetDirtyBit(1);
}
void InputControl::CmdOnAfterShooting(bool bShooting, Vector3 angle) {
    if (!CommandAllowed(*this, "CmdOnAfterShooting") || !FiniteOrLog(angle.IsFinite(), "CmdOnAfterShooting")) return;
    OnActiveController(bShooting, angle);
}
// Uses the angle from the message, because this machine's own controller may show a different one.
void InputControl::RpcOnAfterShooting(bool bShooting, Vector3 angle) {
    if (!FiniteOrLog(angle.IsFinite(), "RpcOnAfterShooting")) return;
    OnActiveController(bShooting, angle);
}
void InputControl::CmdCameraRotate(float d) {
    if (!CommandAllowed(*this, "CmdCameraRotate") || !FiniteOrLog(std::isfinite(d), "CmdCameraRotate")) return;
    CameraRotateFromClient(d);
}
void InputControl::RpcCameraRotate(float d) {
    if (!FiniteOrLog(std::isfinite(d), "RpcCameraRotate")) return;
    CameraRotateFromClient(d);
}
// The other machine has stored its round data: this one loads it from the backend, when its
// resync chain asked for it (the round decides). Only the other seat's golfer may ask.
void InputControl::CallRpcSetLoadBackendSyncData() {
    SendRpc(Ids::kRpcRpcSetLoadBackendSyncData, "RpcSetLoadBackendSyncData");
}
void InputControl::CallCmdSetLoadBackendSyncData() {
    SendCommand(Ids::kCmdCmdSetLoadBackendSyncData, "CmdSetLoadBackendSyncData", &InputControl::CmdSetLoadBackendSyncData);
}
void InputControl::CmdSetLoadBackendSyncData() {
    if (hasAuthority()) return;  // the host's own golfer asks through the client call
    IRoundLink::Current().LoadOtherRoundData();
}
void InputControl::RpcSetLoadBackendSyncData() {
    // This test stands first so that the host leaves silently when it meets its own message; the
    // warning below is then reached only on a client.
    if (ServerActive()) return;  // the host's own request, met again on the host
    if (hasAuthority()) {
        Log::Warning("[InputEvent] a load request on this machine's own golfer was dropped");
        return;
    }
    IRoundLink::Current().LoadOtherRoundData();
}

// Writes both values whole, with no mask, for first and later states alike. OnDeserialize must
// read them in this order: angle, then position.
bool InputControl::OnSerialize(engine::NetworkWriter& w, bool) {
    w.WriteVector3(arrowAngle);
    w.WriteVector2(prevInputPos);
    return true;
}

void InputControl::OnDeserialize(engine::NetworkReader& r, bool) {
    const Vector3 a = r.ReadVector3();
    const Vector2 p = r.ReadVector2();
    // Both values are read and checked before either is stored, so a short or non-finite block
    // leaves the old state complete.
    if (!r.Ok()) return;
    if (!a.IsFinite() || !Finite(p)) {
        Log::Warning("[InputEvent] a state block with a non-finite value was dropped");
        return;
    }
    arrowAngle = a;
    // Only the field is updated here; the controller moves when a position message arrives.
    prevInputPos = Clamped(p);
}

}  // namespace golf
