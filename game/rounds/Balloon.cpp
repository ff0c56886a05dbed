/*
 * Moves a balloon along a randomly chosen chain of cubic Bezier curves and reacts to the golf
 * ball. Each frame Update steps a progress value, which the path turns into a world position: it
 * finds the curve and local parameter, evaluates the curve in local space, then applies the
 * transform. A touch by the current ball plays sounds, shows confetti, notifies listeners and
 * switches the balloon off. A shot that flies past gets one reaction, held back by a latch that
 * stays set until UpdateTurn clears it. OnUpdatePath has to run before the balloon follows a fresh
 * path; Start does so on the matching tee.
 */
#include "game/rounds/Balloon.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/SoundManager.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"

namespace golf {

using engine::Vector3;

Vector3 BalloonPath::Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    const float u = 1.0f - s;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * s) + p2 * (3.0f * u * s * s) + p3 * (s * s * s);
}

Vector3 BalloonPath::BezierDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    const float u = 1.0f - s;
    return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * s) + (p3 - p2) * (3.0f * s * s);
}

// Neighbouring curves share an end point, so curve k begins at point 3k. With 7 points there are 2
// curves: t = 0.75 gives u = 1.5, whole = 1, first = 3 and s = 0.5. Callers check CurveCount
// first, because an empty chain would make the index arithmetic run out of range.
void BalloonPath::Locate(float t, size_t& first, float& s) const {
    const int curves = CurveCount();
    if (!(t < 1.0f)) {  // also NaN
        first = points.size() - 4;
        s = 1.0f;
        return;
    }
    const float u = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(curves);
    // For t just below 1 the multiplication can round up to the curve count itself; the cap keeps
    // the index on the last curve.
    const int whole = std::min(static_cast<int>(std::floor(u)), curves - 1);
    first = static_cast<size_t>(whole) * 3;
    s = u - static_cast<float>(whole);
}

Vector3 BalloonPath::GetPoint(float t) const {
    const engine::Transform* tr = GetTransform();
    if (CurveCount() == 0) return tr ? tr->Position() : Vector3{};
    size_t i = 0;
    float s = 0;
    Locate(t, i, s);
    const Vector3 local = Bezier(points[i], points[i + 1], points[i + 2], points[i + 3], s);
    return tr ? tr->TransformPoint(local) : local;
}

// The result is the derivative by the local parameter s of one curve, turned into world axes; it
// is not scaled by the number of curves.
Vector3 BalloonPath::GetVelocity(float t) const {
    if (CurveCount() == 0) return {};
    size_t i = 0;
    float s = 0;
    Locate(t, i, s);
    const Vector3 d = BezierDerivative(points[i], points[i + 1], points[i + 2], points[i + 3], s);
    const engine::Transform* tr = GetTransform();
    // TransformPoint also adds the object's position, which a velocity must not carry, so it is
    // subtracted again and only rotation and scale remain.
    return tr ? tr->TransformPoint(d) - tr->Position() : d;
}

Vector3 BalloonPath::GetDirection(float t) const {
    const Vector3 v = GetVelocity(t);
    const float m = v.Magnitude();
    // Where handles coincide the derivative can vanish; a zero vector is returned there instead of
    // dividing by almost nothing.
    return m > 1e-6f ? v / m : Vector3{};
}

// ---- BalloonControl -------------------------------------------------------------------------

float BalloonControl::Advance(float p, float speedFactor, float dt, int dir, float dur) {
    // A duration that is zero, negative or NaN leaves a finite progress unchanged, and a
    // non-finite progress restarts at 0, so a bad value cannot stick.
    if (!(dur > 0.0f) || !std::isfinite(p)) return std::isfinite(p) ? p : 0.0f;
    p += speedFactor * dt * static_cast<float>(dir) / dur;
    if (!std::isfinite(p)) return 0.0f;
    // One wrap for an ordinary step; a step of several passes keeps only its remainder.
    if (p > 1.0f) p -= 1.0f;
    // Travelling backwards wraps the other way: 0.05 with a step of -0.1 becomes -0.05 and then
    // 0.95.
    if (p < 0.0f) p += 1.0f;
    if (p > 1.0f || p < 0.0f) p -= std::floor(p);
    return p;
}

// Yields null for an index outside the list, an empty reference or a path without a whole curve,
// so Update leaves the balloon in place in those cases.
BalloonPath* BalloonControl::CurrentPath() const {
    if (pathIndex < 0 || pathIndex >= static_cast<int>(pathList.size())) return nullptr;
    BalloonPath* p = pathList[static_cast<size_t>(pathIndex)].Get();
    return p && p->CurveCount() > 0 ? p : nullptr;
}

void BalloonControl::Start() {
    NetworkManager* nm = NetworkManager::Instance();
    // The balloon belongs to one tee only; on other tees, or without a network manager, it
    // switches itself off before drawing a path.
    if (!nm || nm->MatchTeeName() != kTee) {
        GetGameObject()->SetActive(false);
        return;
    }
    if (!camCtrl)
        if (engine::Camera* cam = engine::Camera::Main()) camCtrl = engine::Ref<CameraController>(cam->GetComponent<CameraController>());
    OnUpdatePath();
}

void BalloonControl::OnUpdatePath() {
    if (confettiEffect) confettiEffect->SetActive(false);
    isDetectedBall_ = false;
    if (prevPathIndex.size() >= pathList.size()) prevPathIndex.clear();
    if (pathList.empty()) {
        engine::Log::Warning("[BalloonControl] the balloon has no path; it stays where it is");
        return;
    }
    pathIndex = engine::Random::Range(0, static_cast<int>(pathList.size()));
    BalloonPath* path = pathList[static_cast<size_t>(pathIndex)].Get();
    if (!path || path->CurveCount() == 0) {
        engine::Log::Warning("[BalloonControl] path " + std::to_string(pathIndex) + " has no whole curve; the balloon stays");
        return;
    }
    moveDir = path->moveDirection < 0 ? -1 : 1;
    progress = engine::Random::Range(0.0f, 1.0f);
    // The balloon is placed at once, so it does not show at its former place until the next
    // Update.
    GetTransform()->SetPosition(path->GetPoint(progress));
    if (CameraController* c = camCtrl.Get()) c->WriteState(CameraController::ECameraState::Base);
}

bool BalloonControl::IsBack() const {
    GameManager* gm = GameManager::Instance();
    Golfer* g = gm ? gm->CurrentGolfer() : nullptr;
    GolfBall* ball = gm ? gm->CurrentBall() : nullptr;
    if (!g || !ball) return false;
    // Compares world z only: the balloon counts as passed once the ball has the larger z, whatever
    // the sideways or vertical distance.
    return GetTransform()->Position().z < ball->GetTransform()->Position().z;
}

void BalloonControl::Update() {
    if (!(duration > 0.0f)) {
        if (!warnedDuration_) engine::Log::Warning("[BalloonControl] a duration of 0 or less: the balloon does not travel");
        warnedDuration_ = true;
    } else if (BalloonPath* path = CurrentPath()) {
        progress = Advance(progress, speed, engine::Time::DeltaTime(), moveDir, duration);
        GetTransform()->SetPosition(path->GetPoint(progress));
    }
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GameState() == EGameState::Shooting && !isPlaySound && IsBack()) {
        // Latched before the reaction, since the condition stays true on the following frames and
        // would replay the sound each time.
        isPlaySound = true;
        if (GolfBall* ball = gm->CurrentBall()) {
            const Vector3 b = ball->GetTransform()->Position(), me = GetTransform()->Position();
            char buf[160];
            std::snprintf(buf, sizeof buf, "[BalloonControl] a shot passed the balloon at (%.1f, %.1f, %.1f); the ball at (%.1f, %.1f, %.1f)",
                          me.x, me.y, me.z, b.x, b.y, b.z);
            engine::Log::Info(buf);
        }
        SoundManager::Instance()->PlaySound("OBCrowd");
        if (CameraController* c = camCtrl.Get()) c->WriteState(CameraController::ECameraState::Base);
    }
}

void BalloonControl::OnBallHit(engine::GameObject* ball) {
    if (!ball || isDetectedBall_) return;
    // With a game manager present only the current ball counts, so other balls lying on the course
    // cannot score. Without one, an object passed in is accepted as it is.
    if (GameManager* gm = GameManager::Instance()) {
        auto* b = ball->GetComponent<GolfBall>();
        if (!b || !gm->IsCurrentBall(b)) return;
    }
    isDetectedBall_ = true;
    // A hit also uses up the fly-past reaction of this turn, so the ball moving on behind the
    // balloon does not trigger the crowd sound as well.
    isPlaySound = true;
    SoundManager::Instance()->PlaySound(std::vector<std::string>{"PerfectScream", "ShotoutSuccess"});
    if (engine::GameObject* c = confettiEffect.Get()) {
        c->GetTransform()->SetPosition(GetTransform()->Position() + Vector3::up() * 10.0f);
        c->SetActive(true);
    }
    if (CameraController* c = camCtrl.Get()) c->WriteState(CameraController::ECameraState::Focus);
    onDetected.Invoke();
    // Switched off last, after the effect was placed from the balloon's position and the listeners
    // have run.
    GetGameObject()->SetActive(false);
}

void BalloonControl::OnTriggerEnter(const engine::Collision& c) {
    if (c.tag == "Ball") OnBallHit(c.gameObject.Get());
}

void BalloonControl::RemapRefs(const engine::CloneMap& map) {
    // A cloned balloon is pointed at the cloned counterparts of its paths, effect and camera
    // controller through the clone map.
    for (auto& p : pathList) map.Remap(p);
    map.Remap(confettiEffect);
    map.Remap(camCtrl);
}

}  // namespace golf
