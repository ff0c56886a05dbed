#pragma once
// The target of the moving-balloon map: a balloon travelling round one of several paths of cubic
// Bezier curves, reporting a hit when the round's current ball touches it and reacting once per
// turn when a shot flies past it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace golf {

class CameraController;

// A chain of cubic Bezier curves: point 0, then for each curve two handles and its end point, in
// the path object's local space.
class BalloonPath : public engine::CloneableComponent<BalloonPath> {
public:
    std::vector<engine::Vector3> points;
    bool loop = true;
    int moveDirection = 1;

    int CurveCount() const { return points.size() < 4 ? 0 : static_cast<int>((points.size() - 1) / 3); }
    int ControlPointCount() const { return static_cast<int>(points.size()); }
    // The world point at t (0 to 1) along the whole chain; the path object's position when the
    // chain has no whole curve.
    engine::Vector3 GetPoint(float t) const;
    engine::Vector3 GetVelocity(float t) const;
    engine::Vector3 GetDirection(float t) const;

    static engine::Vector3 Bezier(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                  const engine::Vector3& p3, float s);
    static engine::Vector3 BezierDerivative(const engine::Vector3& p0, const engine::Vector3& p1,
                                            const engine::Vector3& p2, const engine::Vector3& p3, float s);

private:
    // The curve's first point index and its local parameter for t.
    void Locate(float t, size_t& first, float& s) const;
};

class BalloonControl : public engine::CloneableComponent<BalloonControl> {
public:
    static constexpr const char* kTee = "MovingBalloon";

    float speed = 1.0f;
    std::vector<engine::Ref<BalloonPath>> pathList;
    engine::Ref<engine::GameObject> confettiEffect;
    std::vector<int> prevPathIndex;
    engine::Ref<CameraController> camCtrl;
    float duration = 5.0f;
    float progress = 0.0f;
    int pathIndex = 0;
    int moveDir = 1;
    bool isPlaySound = false;
    engine::Event<> onDetected;
    bool IsDetectedBall() const { return isDetectedBall_; }

    void Setup(std::function<void()> onAction) { onDetected.Add(std::move(onAction)); }
    // A new pass: a path drawn at random, a place on it drawn at random.
    void OnUpdatePath();
    void UpdateTurn() { isPlaySound = false; }
    // The current golfer's ball has flown past the balloon down the course.
    bool IsBack() const;
    // The next progress after `dt` seconds: it goes round its path endlessly.
    static float Advance(float progress, float speed, float dt, int moveDir, float duration);
    // A ball touching the balloon.
    void OnBallHit(engine::GameObject* ball);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(const engine::Collision& c) override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    BalloonPath* CurrentPath() const;
    bool isDetectedBall_ = false;
    bool warnedDuration_ = false;
};

}  // namespace golf
