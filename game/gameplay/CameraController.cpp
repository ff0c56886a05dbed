/*
 * Moves the camera through a shot with one coroutine per view, advancing on fixed steps.
 * SetupLocation records the resting pose, SetupLookAtTarget attaches a ball, and StartCamera
 * begins the views, which lead from LookAt to Base or Perfect and on to FadeOut if the ball ends
 * in water. Each view copies generation_ at its start and ends once the shared counter differs, so
 * a state change or a Reset retires it. ChaseCamera and CloseCamera run their own sequences on the
 * same state, ball and counter.
 */
#include "game/gameplay/CameraController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/RoundServices.h"

namespace golf {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using ECameraState = CameraController::ECameraState;

namespace {
// Indexed by the numeric value of ECameraState, so the order must follow the enumeration; the 8 in
// both conversions is this array's length.
constexpr const char* kStateNames[] = {"None", "Ready", "Focus", "LookAt", "Base", "Perfect", "FadeOut", "Chase"};
}

const char* CameraController::ToString(ECameraState s) {
    const int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? kStateNames[i] : "None";
}

bool CameraController::FromString(const std::string& name, ECameraState& out) {
    for (int i = 0; i < 8; ++i)
        if (name == kStateNames[i]) {
            out = static_cast<ECameraState>(i);
            return true;
        }
    return false;
}

void CameraController::SetupLocation() {
    engine::GameObject* point = engine::GameObject::FindWithTag("CameraPoint");
    if (!point) {
        engine::Log::Warning("[CameraController] no CameraPoint in the scene; the camera keeps its pose");
        originPos = GetTransform()->Position();
        originAngle = GetTransform()->EulerAngles();
        return;
    }
    // Only the heading comes from the scene point; the camera keeps its own pitch and roll.
    const Vector3 own = GetTransform()->EulerAngles();
    const Vector3 pt = point->GetTransform()->EulerAngles();
    GetTransform()->SetEulerAngles(Vector3{own.x, pt.y, own.z});
    GetTransform()->SetPosition(point->GetTransform()->Position());
    originPos = GetTransform()->Position();
    originAngle = GetTransform()->EulerAngles();
}

void CameraController::SetupLookAtTarget(GolfBall* ball) {
    // Reset comes first because it drops the old ball and restores the resting pose, from which
    // initVector is then measured.
    Reset();
    ballComp = engine::Ref<GolfBall>(ball);
    if (!ball) return;
    Vector3 v = GetTransform()->Position() - ball->GetTransform()->Position();
    v.y = 0;
    initVector = v;
}

// Turns the camera round the ball, limited to maxAngle either side of initVector. With a limit of
// 30, standing at 25 and asked for 10 more, target is 30 and the turn applied is 5.
void CameraController::RotateCamera(float moveDistance) {
    GolfBall* ball = Ball();
    if (!ball || !std::isfinite(moveDistance)) return;
    const Vector3 center = ball->GetTransform()->Position();
    Vector3 v = GetTransform()->Position() - center;
    v.y = 0;
    // Angle gives only the size, so the sign comes from the vertical part of the cross product.
    // Height was removed from both vectors to make the angle purely horizontal.
    float a = Vector3::Angle(initVector, v);
    if (Vector3::Cross(initVector, v).y <= 0) a = -a;
    const float target = Mathf::Clamp(a + moveDistance, -maxAngle, maxAngle);
    const float turn = target - a;
    const Quaternion q = Quaternion::AngleAxis(turn, Vector3::up());
    Vector3 offset = GetTransform()->Position() - center;
    GetTransform()->SetPosition(center + q * offset);
    GetTransform()->SetRotation(q * GetTransform()->Rotation());
    ball->GetTransform()->SetRotation(GetTransform()->Rotation());
}

void CameraController::StartCamera() { ChangeState(ECameraState::LookAt); }

// Records and announces the state without touching generation_, so a running view carries on and
// can react to the new value.
void CameraController::SetStateQuiet(ECameraState s) {
    state_ = s;
    if (onStateChanged) onStateChanged(s);
    if (IGolferRound* round = GolferRound()) round->OnCameraState(static_cast<int>(s));
}

void CameraController::ChangeState(ECameraState newState) {
    SetStateQuiet(newState);
    if (IGolferRound* round = GolferRound()) round->SetDicSyncData("CameraState", ToString(newState));
    // The running view stops: it sees the new generation at its next step and ends.
    ++generation_;
    updateRoutine_ = {};
    // The counter has already moved on, so a view started here copies the new number. States
    // without a case, such as Ready, Focus and Chase, start no view.
    switch (newState) {
        case ECameraState::LookAt: updateRoutine_ = StartRoutine(OnLookAtBall()); break;
        case ECameraState::Base: updateRoutine_ = StartRoutine(BaseFollowing()); break;
        case ECameraState::Perfect: updateRoutine_ = StartRoutine(ChaseToPerfect()); break;
        case ECameraState::FadeOut: updateRoutine_ = StartRoutine(FadeOut()); break;
        default: break;
    }
}

// Retires the running view before the ball is let go and the pose restored, so its later steps
// cannot move the camera off the resting pose.
void CameraController::Reset() {
    SetStateQuiet(ECameraState::Ready);
    if (IGolferRound* round = GolferRound()) round->SetDicSyncData("CameraState", "Ready");
    ++generation_;
    updateRoutine_ = {};
    ballComp.Reset();
    RestorePose();
}

void CameraController::RestorePose() {
    GetTransform()->SetEulerAngles(originAngle);
    GetTransform()->SetPosition(originPos);
}

void CameraController::OnResetRotation() { RestorePose(); }

float CameraController::GetEulerAngleY() const { return GetTransform()->EulerAngles().y; }

void CameraController::SetTransform(const Vector3& position, float angleY) {
    if (!position.IsFinite() || !std::isfinite(angleY)) {
        engine::Log::Warning("[CameraController] a non-finite camera pose was not applied");
        return;
    }
    GetTransform()->SetPosition(position);
    const Vector3 e = GetTransform()->EulerAngles();
    GetTransform()->SetEulerAngles(Vector3{e.x, angleY, e.z});
}

void CameraController::LookAtBall() {
    if (GolfBall* b = Ball()) GetTransform()->LookAt(b->GetTransform()->Position(), GetTransform()->Up());
}

bool CameraController::BallGone() const { return Ball() == nullptr; }

// First view of a shot. On a perfect shot the camera is drawn toward the ball itself with damping
// 0.02; otherwise it drifts at 0.002 toward a fixed point 20 ahead and 10 above its starting pose,
// turning to the ball meanwhile.
engine::Routine CameraController::OnLookAtBall() {
    const uint64_t gen = generation_;
    GolfBall* ball = Ball();
    if (!ball) co_return;
    const bool perfect = ball->IsPerfect();
    Damping = perfect ? 0.02f : 0.002f;
    Vector3 target = GetTransform()->Position() + GetTransform()->Forward() * 20.0f + GetTransform()->Up() * 10.0f;
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        ball = Ball();
        if (!ball) co_return;
        if (perfect) target = ball->GetTransform()->Position();
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), target, Damping));
        GetTransform()->LookAt(ball->GetTransform()->Position(), GetTransform()->Up());
        // perfectSwitchHeight is compared with vertical speed, not with height: the view changes
        // once the climb has slowed enough.
        if (ball->Velocity().y < perfectSwitchHeight) {
            if (ball->IsStop()) co_return;
            // ChangeState advances generation_ and may start the next view, so this one must
            // return straight away.
            ChangeState(perfect ? ECameraState::Perfect : ECameraState::Base);
            co_return;
        }
        if (ball->IsStop()) co_return;
    }
}

engine::Routine CameraController::BaseFollowing() {
    const uint64_t gen = generation_;
    GolfBall* ball = Ball();
    if (!ball) co_return;
    Damping = 0.02f;
    float k = 1.0f;
    Vector3 offset = baseSwitchPosition;
    const Vector3 v0 = ball->Velocity();
    // When the x speed exceeds the z speed the offset gets a quarter turn, so (0, 5, -10) becomes
    // (-10, 5, 0) and stays behind a ball flying along x.
    if (v0.x > v0.z) offset = Vector3{offset.z, offset.y, -offset.x};
    GetTransform()->SetPosition(ball->GetTransform()->Position() + offset);
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        ball = Ball();
        if (!ball) co_return;
        const Vector3 bp = ball->GetTransform()->Position();
        // k grows by baseFollowSpeedInterval each step, so the camera closes a changing share of
        // the gap: 0.02 of it at first, 0.04 once k is 2.
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp + baseFollowToBallDistance, k * Damping));
        GetTransform()->LookAt(bp, Vector3::up());
        k += baseFollowSpeedInterval;
        // Tested before IsStop so that a ball at rest in water still gets the fade-out.
        if (ball->IsWater()) {
            ChangeState(ECameraState::FadeOut);
            co_return;
        }
        if (state_ == ECameraState::Ready || ball->IsStop()) co_return;
    }
}

engine::Routine CameraController::ChaseToPerfect() {
    const uint64_t gen = generation_;
    GolfBall* ball = Ball();
    if (!ball) co_return;
    Damping = 0.02f;
    float k = perfectFollowSpeed;
    Vector3 offset = perfectSwitchPosition;
    bool alongX = false;
    const Vector3 v0 = ball->Velocity();
    if (v0.x > v0.z) {
        offset = Vector3{offset.z, offset.y, -offset.x};
        alongX = true;
    }
    GetTransform()->SetPosition(ball->GetTransform()->Position() + offset);
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        ball = Ball();
        if (!ball) co_return;
        const Vector3 bp = ball->GetTransform()->Position();
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp + offset, k * Damping));
        GetTransform()->LookAt(bp, Vector3::up());
        // The offset itself drifts: height gains 0.1 a step up to 22, and the part along the
        // flight axis loses 0.21 a step down to its lower limit. From height 2 the top is reached
        // after 200 steps.
        offset.y = Mathf::Clamp(offset.y + 0.1f, -5.0f, 22.0f);
        if (alongX) offset.x = Mathf::Clamp(offset.x - 0.21f, -30.0f, 30.0f);
        else offset.z = Mathf::Clamp(offset.z - 0.21f, -12.0f, 30.0f);
        // Lowers the follow rate on each step that the ball counts as landed, so the camera trails
        // the rolling ball more and more.
        if (ball->IsLand()) k -= 0.01f;
        if (ball->IsWater()) {
            ChangeState(ECameraState::FadeOut);
            co_return;
        }
        if (state_ == ECameraState::Ready || ball->IsStop()) co_return;
    }
}

// Pulls back toward a point 20 units behind, closing 2 percent of the rest each step: after 50
// steps about 7.3 units are left. It has no end of its own and runs until the state is Ready or
// the counter moves on.
engine::Routine CameraController::FadeOut() {
    const uint64_t gen = generation_;
    const Vector3 target = GetTransform()->Position() - GetTransform()->Forward() * 20.0f;
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_ || state_ == ECameraState::Ready) co_return;
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), target, 0.02f));
    }
}

// ---- ChaseCamera ----------------------------------------------------------------------------

void ChaseCamera::StartCamera() {
    SetStateQuiet(ECameraState::Chase);
    StartRoutine(Chase());
}

// Reads state_ each step. A quiet change to Base or Focus passes control to that routine and the
// chase ends with it, whereas a moved counter ends the chase at once.
engine::Routine ChaseCamera::Chase() {
    const uint64_t gen = generation_;
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        GolfBall* ball = Ball();
        if (!ball) co_return;
        if (state_ == ECameraState::Chase) {
            const Vector3 bp = ball->GetTransform()->Position();
            GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp, 0.02f));
            const Quaternion look = Quaternion::LookRotation(bp - GetTransform()->Position(), GetTransform()->Up());
            GetTransform()->SetRotation(Quaternion::Slerp(GetTransform()->Rotation(), look, 0.5f));
        } else if (state_ == ECameraState::Base) {
            co_await Base();
            co_return;
        } else if (state_ == ECameraState::Focus) {
            co_await Focus();
            co_return;
        } else {
            co_return;
        }
    }
}

// Plainer than BaseFollowing: the offset is not turned for flight along x, and water starts no
// fade-out. The stop test comes before the move, so the last pose is held.
engine::Routine ChaseCamera::Base() {
    const uint64_t gen = generation_;
    GolfBall* ball = Ball();
    if (!ball) co_return;
    float k = 1.0f;
    GetTransform()->SetPosition(ball->GetTransform()->Position() + baseSwitchPosition);
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        ball = Ball();
        if (!ball || state_ == ECameraState::Ready || ball->IsStop()) co_return;
        const Vector3 bp = ball->GetTransform()->Position();
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp + baseFollowToBallDistance, k * 0.02f));
        GetTransform()->LookAt(bp, Vector3::up());
        k += baseFollowSpeedInterval;
    }
}

// The camera stays where it is and only turns. state_ is tested before each wait, so one more turn
// can follow a change of state.
engine::Routine ChaseCamera::Focus() {
    const uint64_t gen = generation_;
    while (state_ == ECameraState::Focus) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        GolfBall* ball = Ball();
        if (!ball) co_return;
        const Quaternion look =
            Quaternion::LookRotation(ball->GetTransform()->Position() - GetTransform()->Position(), GetTransform()->Up());
        GetTransform()->SetRotation(Quaternion::Slerp(GetTransform()->Rotation(), look, 0.5f));
    }
}

// ---- CloseCamera ----------------------------------------------------------------------------

void CloseCamera::StartCamera() {
    SetStateQuiet(ECameraState::Focus);
    StartRoutine(LookAt());
}

engine::Routine CloseCamera::LookAt() {
    const uint64_t gen = generation_;
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        GolfBall* ball = Ball();
        if (!ball) co_return;
        // The negated comparison sends a vertical speed equal to the threshold on to the chase as
        // well, while OnLookAtBall keeps waiting on equality.
        if (!(ball->Velocity().y > perfectSwitchHeight)) {
            co_await Chase();
            co_return;
        }
        const Vector3 bp = ball->GetTransform()->Position();
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp, 0.02f));
        const Quaternion look = Quaternion::LookRotation(bp - GetTransform()->Position(), GetTransform()->Up());
        GetTransform()->SetRotation(Quaternion::Slerp(GetTransform()->Rotation(), look, 0.5f));
    }
}

// Runs inside LookAt's routine, which ends when this returns. The offset drifts as in
// ChaseToPerfect, but with z as the flight axis throughout, and water is not tested for.
engine::Routine CloseCamera::Chase() {
    const uint64_t gen = generation_;
    GolfBall* ball = Ball();
    if (!ball) co_return;
    float k = perfectFollowSpeed;
    Vector3 offset = perfectSwitchPosition;
    GetTransform()->SetPosition(ball->GetTransform()->Position() + offset);
    while (true) {
        co_await engine::NextFixedStep{};
        if (gen != generation_) co_return;
        ball = Ball();
        if (!ball || state_ == ECameraState::Ready || ball->IsStop()) co_return;
        const Vector3 bp = ball->GetTransform()->Position();
        GetTransform()->SetPosition(Vector3::Lerp(GetTransform()->Position(), bp + offset, k * 0.02f));
        GetTransform()->LookAt(bp, Vector3::up());
        offset.y = Mathf::Clamp(offset.y + 0.1f, -5.0f, 22.0f);
        offset.z = Mathf::Clamp(offset.z - 0.21f, -12.0f, 30.0f);
        if (ball->IsLand()) k -= 0.01f;
    }
}

}  // namespace golf
