#pragma once
// The physics system of an engine: one Bullet world stepped once per fixed step, then the contact
// and trigger notices derived from its contact manifolds.
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld final : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the current engine (created on first use).
    static PhysicsWorld* Get();

    // Steps the world by exactly `dt` (one Bullet step), writes transforms, sends contact notices.
    void OnFixedStep(float dt) override;
    void OnSceneUnload() override;

    // Brings Bullet up to date with the components (new, changed, moved, re-layered colliders).
    // Steps and queries call it; game code need not.
    void Sync();

    uint64_t StepCount() const;
    // Collision objects in the Bullet world: bodies, standalone colliders, one per shared batch of
    // static meshes, and only the static triggers that something moving is near.
    int BodyCount() const;
    int ContactCount() const;  // touching pairs (collisions and triggers) after the last step

    physics_detail::WorldImpl& Impl() { return *impl_; }

private:
    friend class Collider;
    friend class Rigidbody;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
