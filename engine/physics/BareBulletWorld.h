#pragma once
// A plain Bullet world with one sphere on a static triangle mesh, set up as PhysicsWorld sets up
// its own (same solver, contact smoothing on the mesh, swept collision for the sphere) but with no
// components or callbacks. Benchmarks compare a full game simulation against it.
#include <memory>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

struct BareBulletSettings {
    float radius = 0.5f;
    float mass = 1.0f;
    float friction = 0.6f;        // of both sphere and mesh (combined by average)
    float bounciness = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float sleepThreshold = 0.005f;  // as Rigidbody::sleepThreshold
    Vector3 gravity{0, -9.81f, 0};
    bool continuous = true;
};

class BareBulletWorld {
public:
    BareBulletWorld(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                    const BareBulletSettings& settings = {});
    ~BareBulletWorld();
    BareBulletWorld(const BareBulletWorld&) = delete;
    BareBulletWorld& operator=(const BareBulletWorld&) = delete;

    void Launch(const Vector3& position, const Vector3& velocity, const Vector3& angularVelocity = {});
    void Step(float dt = 0.02f);  // one Bullet step
    Vector3 Position() const;
    Vector3 Velocity() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
