#include "content/courses/ShotSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "content/courses/Courses.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/Json.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/Surfaces.h"

namespace golf::content {
namespace {

using engine::Vector3;

// Stands in for the round controller: keeps what the host's ball reports.
class SessionRound final : public IRoundLink {
public:
    // The report is what ends Play's loop. Play clears only the flag before a shot, so position_
    // and field_ hold the previous shot's values until this runs and may be read only once
    // `reported` is true.
    void SetupNextTurn(const Vector3& position, EFieldType field) override {
        reported = true;
        position_ = position;
        field_ = field;
    }
    bool reported = false;
    Vector3 position_;
    EFieldType field_ = EFieldType::None;
};

// Notes where the ball first touched a surface.
class LandingProbe final : public engine::Component {
public:
    // Only the first contact counts, and touching another ball is not a landing. The point kept is
    // the ball's own position at that moment, not the contact point on the surface.
    void OnCollisionEnter(const engine::Collision& c) override {
        if (landed || c.tag == "Ball") return;
        landed = true;
        point = GetTransform()->Position();
    }
    bool landed = false;
    Vector3 point;
};

}  // namespace

// Lives on the heap behind a unique_ptr, so the address of `round` that the constructor installs
// stays valid for the whole life of the session.
struct ShotSession::State {
    SessionRound round;
    engine::Ref<engine::GameObject> ballTemplate;
    engine::Ref<engine::Transform> respawn;
    engine::Ref<GolfBall> lastBall;
    engine::Ref<engine::Component> probe;
    std::string course;
};

ShotSession::ShotSession() : engine_(std::make_unique<engine::Engine>()), state_(std::make_unique<State>()) {
    IRoundLink::Install(&state_->round);
}

// Order matters: the link is cleared first, so nothing that happens during the engine's teardown
// can report to this round. The engine is then reset by hand because members are destroyed in
// reverse order of declaration, which would take state_ and its refs away before the engine.
ShotSession::~ShotSession() {
    IRoundLink::Install(nullptr);
    engine_.reset();
}

GolfBall* ShotSession::LastBall() const { return state_->lastBall.Get(); }

Vector3 ShotSession::TeePosition() const { return state_->respawn ? state_->respawn->Position() : Vector3{}; }

// On failure `error` says why and nothing has been stepped. An empty tee name picks the first tee
// in the course's list.
bool ShotSession::Load(const CourseData& course, const std::string& tee, std::string& error) {
    state_->course = course.name;
    state_->ballTemplate = engine::Ref<engine::GameObject>(BuildCourse(course));
    GolfTeeManager* gtm = GolfTeeManager::Instance();
    const std::string teeName = tee.empty() ? course.tees.front().name : tee;
    if (gtm->GetMatchTee(teeName).empty()) {
        error = "the course has no tee named '" + teeName + "'";
        return false;
    }
    state_->respawn = engine::Ref<engine::Transform>(gtm->GetRespawnTr(teeName));
    if (!state_->respawn) {
        error = "the tee '" + teeName + "' has no respawn point";
        return false;
    }
    engine_->Step(engine::Engine::kFixedDeltaTime);  // first frame: starts run, the tee settles
    return true;
}

// Replaces the previous ball, if one is left. Position, rotation and probe are set before the copy
// is activated, so its first active frame already starts on the tee with the probe listening.
bool ShotSession::Spawn(std::string& error) {
    if (!state_->ballTemplate || !state_->respawn) {
        error = "no course is loaded";
        return false;
    }
    if (state_->lastBall) engine::GameObject::Destroy(state_->lastBall->GetGameObject());
    engine::GameObject* copy = engine::Instantiate(state_->ballTemplate.Get());
    copy->SetName("GolfBall");
    copy->GetTransform()->SetPosition(state_->respawn->Position());
    copy->GetTransform()->SetRotation(state_->respawn->Rotation());
    state_->probe = engine::Ref<engine::Component>(copy->AddComponent<LandingProbe>());
    copy->SetActive(true);
    state_->lastBall = engine::Ref<GolfBall>(copy->GetComponent<GolfBall>());
    engine_->Step(engine::Engine::kFixedDeltaTime);  // the ball's first frame: Ready, ability set
    return true;
}

// Fails with a message on non-finite input, when no ball can be spawned, or when no report came.
// Input is checked before the ball is touched, so a refused shot does not use up the ball.
std::optional<ShotResult> ShotSession::Play(const ShotInput& in, std::string& error, float maxSeconds) {
    const Vector3 pull{in.side, 0, in.rate};
    if (!pull.IsFinite() || !in.wind.IsFinite() || !std::isfinite(in.arrow)) {
        error = "the shot's values must be finite numbers";
        return std::nullopt;
    }
    // A ball from an earlier Spawn that is still usable is played as it is; a missing or used one
    // is replaced.
    if (!state_->lastBall || !state_->lastBall->IsUsable())
        if (!Spawn(error)) return std::nullopt;
    // Must be cleared after any spawn and before the launch, or an old report would end the loop
    // below at zero steps.
    state_->round.reported = false;
    // Both pointers are taken only now because Spawn above replaces the ball and its probe.
    GolfBall* ball = state_->lastBall.Get();
    auto* probe = static_cast<LandingProbe*>(state_->probe.Get());
    const float dt = engine::Engine::kFixedDeltaTime;

    ball->Shooting(in.wind, pull, in.arrow);
    GolfTeeManager::Instance()->PlayAnimation();

    // These values are read between the launch and the first step, so they describe the start of
    // the shot and not a later point of the flight.
    ShotResult r;
    r.flightType = shot::ToString(ball->flightType);
    r.perfect = ball->IsPerfect();
    r.curvePower = ball->addForce.y;
    r.launchVelocity = ball->Velocity();
    // Rounded up, so a limit worth 2.5 steps allows 3.
    const int maxSteps = static_cast<int>(std::ceil(maxSeconds / dt));
    int steps = 0;
    uint64_t trace = 1469598103934665603ull;  // FNV-1a over the bits of each step's values
    // Feeds the float's four bytes, lowest first, into the hash. It works on the bits, so two
    // flights that differ only in the last digit, or in 0.0 against -0.0, get different traces.
    auto mix = [&trace](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            trace ^= (bits >> (8 * i)) & 0xFFu;
            trace *= 1099511628211ull;
        }
    };
    // Stops at the report, at the step limit or when the ball is gone; only the report counts as a
    // result.
    while (!state_->round.reported && steps < maxSteps && state_->lastBall) {
        engine_->Step(dt);
        ++steps;
        // The ball is tested again because the step just run may have removed it.
        if (recordTrace_ && state_->lastBall) {
            const Vector3 p = ball->RigidbodyPosition(), v = ball->Velocity();
            for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) mix(f);
        }
    }
    r.trace = recordTrace_ ? trace : 0;
    if (!state_->round.reported) {
        error = "the ball did not come to rest within " + std::to_string(static_cast<int>(maxSeconds)) + " s";
        return std::nullopt;
    }
    r.steps = steps;
    r.timeToRest = static_cast<float>(steps) * dt;
    r.landed = probe->landed;
    r.landingPoint = probe->point;
    r.restPoint = state_->round.position_;
    r.outOfBounds = ball->isFieldOut;
    r.surfaceLayer = static_cast<int>(state_->round.field_);
    r.surface = shot::FieldName(r.surfaceLayer);
    // A distance is measured only when the surface scores; elsewhere it stays 0.
    r.distance = SurfaceOf(r.surfaceLayer).scores ? GolfTeeManager::Instance()->GetDistance(r.restPoint) : 0.0f;
    return r;
}

// Numbers are rounded for reading: points and times to two decimals, the curve to six, the
// distance to a whole number (187.5 becomes 188). `landingPoint` is null when nothing was touched;
// `steps` and `trace` are not written.
std::string ShotResult::ToJson(const std::string& course) const {
    auto vec = [](const Vector3& v) {
        // Widened to double before rounding so that the text stays short: 1.1f is about 1.10000002
        // as a double and comes out as 1.1.
        auto round2 = [](float f) { return std::round(static_cast<double>(f) * 100.0) / 100.0; };
        return Json::array({round2(v.x), round2(v.y), round2(v.z)});
    };
    Json j;
    j["course"] = course;
    j["flightType"] = flightType;
    j["perfect"] = perfect;
    j["curvePower"] = std::round(static_cast<double>(curvePower) * 1e6) / 1e6;
    j["launchVelocity"] = vec(launchVelocity);
    j["landed"] = landed;
    j["landingPoint"] = landed ? vec(landingPoint) : Json(nullptr);
    j["restPoint"] = vec(restPoint);
    j["surface"] = surface;
    j["surfaceLayer"] = surfaceLayer;
    j["outOfBounds"] = outOfBounds;
    j["distance"] = static_cast<int>(std::lround(distance));
    j["timeToRest"] = std::round(static_cast<double>(timeToRest) * 100.0) / 100.0;
    return j.dump();
}

// Takes "1,-2.5,3" but not "1,2" or "1,2,3,4". strtof skips leading blanks, so "1, 2, 3" passes
// too, while a blank after a number fails; "inf" and "nan" are read by strtof and then refused as
// not finite.
std::optional<Vector3> ParseTriple(const std::string& text) {
    float v[3];
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(v[i])) return std::nullopt;
        p = end;
        if (i < 2) {
            if (*p != ',') return std::nullopt;
            ++p;
        }
    }
    if (*p != '\0') return std::nullopt;
    return Vector3{v[0], v[1], v[2]};
}

}  // namespace golf::content
