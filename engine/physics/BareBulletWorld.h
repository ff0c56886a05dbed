#pragma once
// A plain Bullet world with one sphere among static triangle meshes and boxes, set up as
// PhysicsWorld sets up its own (same solver, contact smoothing on the meshes, swept collision for
// the sphere) but with no components or callbacks. Benchmarks compare a full game simulation
// against it.
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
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

// The static shapes of a bare world: each mesh and each box is one Bullet object.
struct BareBulletShapes {
    struct Mesh {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;  // three indices each
    };
    struct Box {
        Vector3 center;
        Vector3 size{1, 1, 1};  // full extents
        Quaternion rotation = Quaternion::identity();
        bool trigger = false;  // reports overlaps to nobody and pushes nothing
    };
    std::vector<Mesh> meshes;
    std::vector<Box> boxes;
};

class BareBulletWorld {
public:
    // One static mesh.
    BareBulletWorld(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                    const BareBulletSettings& settings = {});
    BareBulletWorld(const BareBulletShapes& shapes, const BareBulletSettings& settings = {});
    ~BareBulletWorld();
    BareBulletWorld(const BareBulletWorld&) = delete;
    BareBulletWorld& operator=(const BareBulletWorld&) = delete;

    void Launch(const Vector3& position, const Vector3& velocity, const Vector3& angularVelocity = {});
    void Step(float dt = 0.02f);  // one Bullet step
    Vector3 Position() const;
    Vector3 Velocity() const;
    int ObjectCount() const;  // collision objects, the sphere included

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
