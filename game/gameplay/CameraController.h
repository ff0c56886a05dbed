#pragma once
// The cameras of a golfer: the standard one frames the tee while aiming and follows the ball
// through the shot (rising view, following or perfect chase view, back-away on water); the chase
// and close variants replace the start of the shot with their own routines. Every view routine
// moves the camera once per physics step.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace golf {

class GolfBall;

class CameraController : public engine::CloneableComponent<CameraController> {
public:
    enum class ECameraState { None = 0, Ready = 1, Focus = 2, LookAt = 3, Base = 4, Perfect = 5, FadeOut = 6, Chase = 7 };
    static const char* ToString(ECameraState s);
    // The state named by the text; nothing for an unknown name.
    static bool FromString(const std::string& name, ECameraState& out);

    // design values
    float baseFollowSpeedInterval = 0.005f;
    engine::Vector3 baseSwitchPosition{50, -30, 50};
    engine::Vector3 baseFollowToBallDistance{7, 22, -12};
    float perfectFollowSpeed = 5.0f;
    float perfectSwitchHeight = -5.0f;
    engine::Vector3 perfectSwitchPosition{10, -5, 30};
    float maxAngle = 15.0f;

    // run-time
    engine::Ref<GolfBall> ballComp;
    engine::Vector3 originPos;
    engine::Vector3 originAngle;
    engine::Vector3 initVector;
    float Damping = 0;

    ECameraState State() const { return state_; }
    // Writes the state without starting or stopping a view: the chase camera's running routine
    // follows it (the balloon targets hand the chase over this way).
    void WriteState(ECameraState s) { state_ = s; }
    GolfBall* Ball() const { return ballComp.Get(); }

    void SetupLocation();
    void SetupLookAtTarget(GolfBall* ball);
    void RotateCamera(float moveDistance);
    virtual void StartCamera();
    void ChangeState(ECameraState newState);
    virtual void Reset();
    void OnResetRotation();
    float GetEulerAngleY() const;
    void SetTransform(const engine::Vector3& position, float angleY);

    // Called with every state the camera enters (the round's observers, the bot's shot report).
    std::function<void(ECameraState)> onStateChanged;

protected:
    void SetStateQuiet(ECameraState s);
    void RestorePose();
    void LookAtBall();
    bool BallGone() const;
    engine::Routine OnLookAtBall();
    engine::Routine BaseFollowing();
    engine::Routine ChaseToPerfect();
    engine::Routine FadeOut();

    ECameraState state_ = ECameraState::Ready;
    engine::RoutineHandle updateRoutine_;
    // Which state change a running routine belongs to: a routine whose change was replaced stops.
    uint64_t generation_ = 0;
};

class ChaseCamera : public engine::CloneableComponent<ChaseCamera, CameraController> {
public:
    void StartCamera() override;
    void Reset() override { CameraController::Reset(); }

private:
    engine::Routine Chase();
    engine::Routine Base();
    engine::Routine Focus();
};

class CloseCamera : public engine::CloneableComponent<CloseCamera, CameraController> {
public:
    void StartCamera() override;

private:
    engine::Routine LookAt();
    engine::Routine Chase();
};

}  // namespace golf
