#pragma once
// Plays shots on a loaded course the way a turn does: a ball copied from the course's template at
// the tee's respawn point, launched from the shot gesture's values, simulated in the physics steps
// until it reports its rest, and measured along the field guide. Used by the golf client's shot
// mode, the tests and the benchmarks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"
#include "content/courses/CourseData.h"

namespace golf {
class GolfBall;
}

namespace golf::content {

struct ShotInput {
    float side = 0;    // the pull vector's x
    float rate = 1.0f; // the pull rate, 0.5 to 1.2
    float arrow = 0;   // the arrow angle at release, degrees
    engine::Vector3 wind;  // x side, y power, z forward, as the round holds it
};

struct ShotResult {
    std::string flightType;
    bool perfect = false;
    float curvePower = 0;
    engine::Vector3 launchVelocity;
    bool landed = false;
    engine::Vector3 landingPoint;   // where the ball first touched a surface
    engine::Vector3 restPoint;      // where the ball reported its rest (or left the course)
    int surfaceLayer = 0;           // the reported surface (0 when out of bounds)
    std::string surface;
    bool outOfBounds = false;
    float distance = 0;             // yards along the field guide; 0 off the fairways
    float timeToRest = 0;           // seconds from the launch to the report
    int steps = 0;                  // physics steps from the launch to the report
    // A fingerprint of the flight: the ball's position and velocity after every step, as their
    // bits (only when the session records it, see ShotSession::SetRecordTrace).
    uint64_t trace = 0;
    std::string ToJson(const std::string& course) const;
};

class ShotSession {
public:
    ShotSession();
    ~ShotSession();
    ShotSession(const ShotSession&) = delete;
    ShotSession& operator=(const ShotSession&) = delete;

    // Builds the course in a fresh engine and activates its tee (the first one when `tee` is empty).
    bool Load(const CourseData& course, const std::string& tee, std::string& error);
    // Puts a fresh ball on the tee (the previous one is removed) and runs its first frame.
    bool Spawn(std::string& error);
    // One shot with the ball on the tee (a fresh one is spawned when the last was shot already);
    // nothing when the ball did not report within `maxSeconds`.
    std::optional<ShotResult> Play(const ShotInput& input, std::string& error, float maxSeconds = 120.0f);

    // Whether Play fingerprints every step of the flight into ShotResult::trace.
    void SetRecordTrace(bool record) { recordTrace_ = record; }

    engine::Engine& Engine() { return *engine_; }
    GolfBall* LastBall() const;
    engine::Vector3 TeePosition() const;

private:
    struct State;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<State> state_;
    bool recordTrace_ = false;
};

// Parses "a,b,c" into three finite numbers.
std::optional<engine::Vector3> ParseTriple(const std::string& text);

}  // namespace golf::content
