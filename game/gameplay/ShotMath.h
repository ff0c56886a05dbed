#pragma once
// The arithmetic of a shot and of a rolling ball, free of any scene object so that it can be
// checked case by case. GolfBall and the shot harness use it.
#include "engine/math/Vector.h"
#include "game/core/GameTypes.h"

namespace golf::shot {

// Flight type from the pull vector's x and the arrow angle a (degrees). Writes the pull's y and sets
// `isPerfect` for a shot inside the open perfect range (it never clears it).
EBallFlightType FlightTypeByForce(engine::Vector3& pullingPower, float arrowAngle, float perfectAngle,
                                  float obAngle, bool& isPerfect);
// Curve power (velocity change per step along the curve direction), from the rewritten pull.
float CurvePower(const engine::Vector3& pulledDistance, float arrowAngle, float perfectAngle);
// Launch velocity that aims at `delta` (target minus ball) in `time` seconds, lifted by 10 units/s,
// with the sideways pull taken off world x. A flight time that is not positive falls back to 3.5 s.
engine::Vector3 LaunchVelocity(const engine::Vector3& delta, float addingHorizontalPower, float time, float gravity);
// The axis along which the curve acts, from the launch velocity.
engine::Vector3 ShootingDirection(const engine::Vector3& velocity);
// The one-step launch torque: (12, 12, 0) turned by the side wind's sign.
engine::Vector3 LaunchTorque(float forceX);

// Rolling friction of one step for a velocity, before any clamp: -(v / |v|) * mass * |v| * factor,
// plus the backspin's share of it.
engine::Vector3 RawFriction(const engine::Vector3& v, float mass, float frictionFactor, float backspinValue);
// The least share of its speed a rolling ball loses per step, so that a surface without friction
// still brings it to rest in bounded time.
inline constexpr float kMinRollingDecay = 0.01f;
// The friction step actually applied: the speed kept per step is held to [0, 1 - kMinRollingDecay],
// so friction never reverses or grows the ball's speed.
engine::Vector3 ClampFriction(const engine::Vector3& v, const engine::Vector3& rawFriction);

// The stop test of a moving ball.
inline bool ShouldStop(float moveDistance, const engine::Vector3& v) {
    return moveDistance < 0.03f || v.SqrMagnitude() < 0.02f;
}

// Whether every component is a finite number (no NaN or infinity may reach the physics).
inline bool Finite(const engine::Vector3& v) { return v.IsFinite(); }

const char* ToString(EBallFlightType t);
const char* ToString(EBallState s);
const char* FieldName(int layer);  // "Fairway", "Rough", ... or "Layer<n>"

}  // namespace golf::shot
