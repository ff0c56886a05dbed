/*
 * Computes a shot from pull to launch, then the friction of the rolling ball. FlightTypeByForce
 * has to run before CurvePower, which reads the pull.y it writes. LaunchVelocity supplies the
 * velocity from which ShootingDirection picks the curve's axis. While the ball rolls,
 * RawFriction's result goes through ClampFriction. The functions keep no state between calls.
 */
#include "game/gameplay/ShotMath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/gameplay/Surfaces.h"

namespace golf::shot {

using engine::Vector3;

// Hook and slice are tested first, whatever x is. Push forces y negative: x 14 with a -10 averages
// 2 and becomes -2. A zero x between the outer limits falls through to Pull.
EBallFlightType FlightTypeByForce(Vector3& pull, float a, float perfectAngle, float obAngle, bool& isPerfect) {
    const float x = pull.x;
    pull.y = (x + a) * 0.5f;
    EBallFlightType type;
    if (a < -obAngle) {
        type = EBallFlightType::Hook;
    } else if (a > obAngle) {
        type = EBallFlightType::Slice;
    } else if (a < 0 && x < 0) {
        type = EBallFlightType::Draw;
    } else if (a > 0 && x > 0) {
        type = EBallFlightType::Fade;
    } else if (a < 0 && x > 0) {
        type = EBallFlightType::Push;
        pull.y = -std::fabs(pull.y);
    } else {
        type = EBallFlightType::Pull;
        pull.y = std::fabs(pull.y);
    }
    // Replaces the type but keeps y, so a perfect release can still curve.
    if (-perfectAngle < a && a < perfectAngle) {
        type = EBallFlightType::Strait;
        isPerfect = true;
    }
    return type;
}

float CurvePower(const Vector3& pull, float a, float perfectAngle) {
    const float x = pull.x;
    const float k = 0.008f * pull.y;
    const bool inPerfect = -perfectAngle < a && a < perfectAngle;
    if (inPerfect && -1.5f < x && x < 1.5f) return 0.0f;
    float r;
    if (inPerfect) {
        // In the perfect range the curve follows the side of the pull: never positive for x below
        // 0, never negative otherwise.
        if (x < 0) r = k >= 0 ? -2.0f * k : k;
        else r = 2.0f * std::fabs(k);
    } else {
        r = k;
    }
    return std::clamp(r, -0.18f, 0.18f);
}

Vector3 LaunchVelocity(const Vector3& d, float h, float time, float g, float lift) {
    const float t = (time > 0 && std::isfinite(time)) ? time : 3.5f;
    return {(d.x - h) / t, (d.y + lift * t + 0.5f * g * t * t) / t, d.z / t};
}

Vector3 ShootingDirection(const Vector3& v) {
    // Compares signed values, not sizes: x -10 with z -20 takes the second branch.
    if (v.z > v.x) return {1, 0, 0};
    return v.x < 0 ? Vector3{0, 0, 1} : Vector3{0, 0, -1};
}

Vector3 LaunchTorque(float forceX, float magnitude) {
    const float s = forceX < 0 ? -1.0f : 1.0f;
    return Vector3{magnitude, magnitude, 0} * s;
}

// Speed cancels out of the share lost: mass 0.3, factor 0.5 and backspin 20 take 18%.
Vector3 RawFriction(const Vector3& v, float mass, float factor, float backspinValue) {
    const float normal = mass * v.Magnitude();
    const float mag = normal * factor;
    Vector3 f = -v.Normalized() * mag;
    return f + f * (backspinValue * 0.01f);
}

// minDecay must not exceed 1, or std::clamp's bounds would cross.
Vector3 ClampFriction(const Vector3& v, const Vector3& raw, float minDecay) {
    const float speed = v.Magnitude();
    if (speed <= 0 || !raw.IsFinite()) return Vector3{};
    // share of the speed this step takes away, along -v (friction always opposes the motion)
    float share = Vector3::Dot(raw, -v) / (speed * speed);
    share = std::clamp(share, minDecay, 1.0f);
    return -v * share;
}

const char* ToString(EBallFlightType t) {
    switch (t) {
        case EBallFlightType::None: return "None";
        case EBallFlightType::Strait: return "Strait";
        case EBallFlightType::Push: return "Push";
        case EBallFlightType::Pull: return "Pull";
        case EBallFlightType::Draw: return "Draw";
        case EBallFlightType::Fade: return "Fade";
        case EBallFlightType::Hook: return "Hook";
        case EBallFlightType::Slice: return "Slice";
    }
    return "None";
}

const char* ToString(EBallState s) {
    switch (s) {
        case EBallState::None: return "None";
        case EBallState::Ready: return "Ready";
        case EBallState::Flying: return "Flying";
        case EBallState::Land: return "Land";
        case EBallState::Water: return "Water";
        case EBallState::Stop: return "Stop";
    }
    return "None";
}

const char* FieldName(int layer) { return SurfaceOf(layer).name; }

}  // namespace golf::shot
