#pragma once
// The touch relay of one golfer: on the machine that has the golfer's turn it turns a held
// pointer into a grab of the ball (driving the shot controller and the aim) or a swipe of the
// camera around the ball, and mirrors every visible step to the other machine.
#include <string>

#include "engine/math/Vector.h"
#include "engine/net/NetworkBehaviour.h"

namespace golf {

class CameraController;
class Golfer;
class UIController;

class InputControl : public engine::CloneableComponent<InputControl, engine::NetworkBehaviour> {
public:
    static void RegisterClass();
    const char* NetClassName() const override { return "InputControl"; }

    engine::Ref<Golfer> ownerGolfer;
    engine::Ref<UIController> controller;
    engine::Ref<CameraController> cameraComp;
    engine::Vector2 prevInputPos;
    engine::Vector3 arrowAngle;
    bool bContorllerActive = false;
    float prevInputPosX = 0;
    float standardBallRotY = 0;
    float prevSwipeDistance = 0;
    bool bUsable = false;
    bool HasBall = false;

    void Initialize(Golfer* golfer);
    void Setup();
    void OnInput(engine::Vector2 inputPosition);
    void Reset(bool bShooting);
    // Clears the per-touch state (release, input switched off mid-touch).
    void ClearTouch();
    void OnAfterShooting(bool bShooting);
    void OnActiveController(bool bShooting, engine::Vector3 angle);
    void ShowController(engine::Vector3 inputPos);
    void UpdateController(engine::Vector2 relativeInputPos);
    void UpdateInputPosition(engine::Vector2 inputPos);
    void RotateBallToControl();
    void SetCameraRotate(float distance);
    void CameraRotateFromClient(float distance);
    bool MouseSwipe();
    bool TouchSwipe();
    void OnRaycast();
    void SetBallRotationY(float rotY) { standardBallRotY = rotY; }
    void ShowBallImage();

    bool IsShooting() const;
    engine::Vector3 PullingPower() const;
    float ArrowAngle() const;
    float CurveValue() const;
    bool IsControllerActive() const { return bContorllerActive; }
    UIController* Controller() const { return controller.Get(); }
    bool IsUsalbe() const { return bUsable; }
    // Switching input off mid-touch drops the touch; switching it on mid-touch starts afresh.
    void SetIsUsalbe(bool v);

    // messages
    void CmdShowController(engine::Vector3 inputPos);
    void RpcShowController(engine::Vector3 inputPos);
    void CmdUpdateInputPosition(engine::Vector2 inputPos);
    void RpcUpdateInputPosition(engine::Vector2 inputPos);
    void CmdUpdateArrowAngle(engine::Vector3 angle);
    void CmdOnAfterShooting(bool bShooting, engine::Vector3 angle);
    void RpcOnAfterShooting(bool bShooting, engine::Vector3 angle);
    void CmdCameraRotate(float distance);
    void RpcCameraRotate(float distance);
    // Asks the other machine to load the round data this one has stored: the host's client call,
    // a client's command (neither runs the load here).
    void CallRpcSetLoadBackendSyncData();
    void CallCmdSetLoadBackendSyncData();
    void CmdSetLoadBackendSyncData();
    void RpcSetLoadBackendSyncData();

    bool OnSerialize(engine::NetworkWriter& w, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& r, bool initialState) override;

    // A touch held since before input became usable takes this frame as its start.
    bool NeedsTouchStart() const { return needsTouchStart_; }

private:
    bool needsTouchStart_ = false;
};

}  // namespace golf
