#pragma once
// The arithmetic of a shot and of a rolling ball, free of any scene object so that it can be
// checked case by case. GolfBall and the shot harness use it.
#include "engine/math/Vector.h"
#include "game/core/GameTypes.h"
#include "game/core/Json.h"

namespace golf {

// The tuning of a ball's flight, roll and stop: what a course file's "ball" section sets and every
// copy of the ball shares. (What one shot changes lives in GolfBall itself.) World units are yards.
struct BallSettings {
    float time = 3.5f;              // s: the flight time a shot aims at
    float perfectAngle = 4.0f;      // degrees: an arrow inside (-this, this) is a perfect release
    float OBAngle = 21.0f;          // degrees: an arrow beyond +-this is a hook or a slice
    float mass = 0.3f;              // the step model's mass for rolling friction (not the body's)
    float airResitValue = 0.0003f;  // air drag per squared speed: force = this x |v|^2
    float lift = 10.0f;             // yd/s added to the upward launch speed of every shot
    float launchTorque = 12.0f;     // the one-step spin at the launch, about world x and y
    float maxAngularVelocity = 50.0f;  // rad/s: the cap of the body's spin
    float startFrictionFactor = 5.0f;  // the rolling friction factor before the first contact
    float minRollingDecay = 0.01f;     // the least share of its speed a rolling ball loses per step
    float stopDistance = 0.03f;        // yd: a step that moved the ball less ends the shot
    float stopSqrSpeed = 0.02f;        // (yd/s)^2: a speed under this ends the shot
    float waterStopTime = 0.3f;        // s: a ball in water comes to rest in this time
    float coastTime = 7.0f;            // s: a resting ball hit by another coasts to rest in this
    bool operator==(const BallSettings&) const = default;
    GOLF_JSON_FIELDS(BallSettings, time, perfectAngle, OBAngle, mass, airResitValue, lift, launchTorque,
                     maxAngularVelocity, startFrictionFactor, minRollingDecay, stopDistance, stopSqrSpeed,
                     waterStopTime, coastTime)
};

}  // namespace golf

namespace golf::shot {

// Flight type from the pull vector's x and the arrow angle a (degrees). Writes the pull's y and sets
// `isPerfect` for a shot inside the open perfect range (it never clears it).
EBallFlightType FlightTypeByForce(engine::Vector3& pullingPower, float arrowAngle, float perfectAngle,
                                  float obAngle, bool& isPerfect);
// Curve power (velocity change per step along the curve direction), from the rewritten pull.
float CurvePower(const engine::Vector3& pulledDistance, float arrowAngle, float perfectAngle);
// Launch velocity that aims at `delta` (target minus ball) in `time` seconds, lifted by `lift`
// units/s, with the sideways pull taken off world x. A flight time that is not positive falls back
// to 3.5 s.
engine::Vector3 LaunchVelocity(const engine::Vector3& delta, float addingHorizontalPower, float time, float gravity,
                               float lift = 10.0f);
// The axis along which the curve acts, from the launch velocity.
engine::Vector3 ShootingDirection(const engine::Vector3& velocity);
// The one-step launch torque: (m, m, 0) for the magnitude m (12 by default), turned by the side
// wind's sign.
engine::Vector3 LaunchTorque(float forceX, float magnitude = 12.0f);

// Rolling friction of one step for a velocity, before any clamp: -(v / |v|) * mass * |v| * factor,
// plus the backspin's share of it.
engine::Vector3 RawFriction(const engine::Vector3& v, float mass, float frictionFactor, float backspinValue);
// The least share of its speed a rolling ball loses per step, so that a surface without friction
// still brings it to rest in bounded time (BallSettings::minRollingDecay).
inline constexpr float kMinRollingDecay = 0.01f;
// The friction step actually applied: the speed kept per step is held to [0, 1 - minDecay], so
// friction never reverses or grows the ball's speed.
engine::Vector3 ClampFriction(const engine::Vector3& v, const engine::Vector3& rawFriction,
                              float minDecay = kMinRollingDecay);

// The stop test of a moving ball.
inline bool ShouldStop(float moveDistance, const engine::Vector3& v, float stopDistance = 0.03f,
                       float stopSqrSpeed = 0.02f) {
    return moveDistance < stopDistance || v.SqrMagnitude() < stopSqrSpeed;
}
inline bool ShouldStop(float moveDistance, const engine::Vector3& v, const BallSettings& s) {
    return ShouldStop(moveDistance, v, s.stopDistance, s.stopSqrSpeed);
}

// Whether every component is a finite number (no NaN or infinity may reach the physics).
inline bool Finite(const engine::Vector3& v) { return v.IsFinite(); }

const char* ToString(EBallFlightType t);
const char* ToString(EBallState s);
const char* FieldName(int layer);  // the surface table's name: "Fairway", "Rough", ... or "Other"

}  // namespace golf::shot
