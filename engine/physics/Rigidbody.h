#pragma once
// A simulated body: the colliders on its object and on its children move with it. The object's
// transform is written after every physics step; setting the transform from code teleports the
// body. Deactivating the object takes the body out of the world; it comes back at rest.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
struct WorldImpl;
}

enum class ForceMode {
    Force,           // mass * distance / time^2, applied over the next step only
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
    Acceleration,    // distance / time^2, over the next step only, mass ignored
};

class Rigidbody final : public CloneableComponent<Rigidbody> {
public:
    Rigidbody() = default;
    // A copy carries the settings and the velocities; it gets its own body when attached.
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass = 1.0f;                // > 0
    float drag = 0.0f;                // each step: v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;        // each step: w *= 1 / (1 + angularDrag * dt)
    float maxAngularVelocity = 7.0f;  // rad/s cap on the angular speed (Bullet itself caps at 78)
    bool useGravity = true;
    // Mass-normalised kinetic energy under which a body may fall asleep (after a short while).
    float sleepThreshold = 0.005f;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // rad/s, world axes
    void SetAngularVelocity(const Vector3& w);

    // Every mode takes effect in the next physics step (velocity() reads the old value until then).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A kinematic body is moved only by code (MovePosition or its transform) and pushes dynamic
    // bodies without being pushed. Forces and SetVelocity are ignored while kinematic; a body that
    // turns dynamic starts at rest.
    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool on);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Swept collision for fast bodies (a ball that moves more than its radius per step): a step
    // that would carry the body into something ends where it touches. Works for a body made of one
    // collider on its own object.
    void SetContinuous(bool on);  // takes effect at once
    bool IsContinuous() const { return continuous_; }

    Vector3 position() const;     // the body's position (its object's world position)
    Quaternion rotation() const;  // the body's rotation
    // Teleports the body and its transform. Velocity is kept unless `keepVelocity` is false.
    void SetPosition(const Vector3& p, bool keepVelocity = true);
    void SetRotation(const Quaternion& q);
    // A kinematic body travels there over the next step (pushing what is in the way); a dynamic
    // body is teleported.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyRecord;
    friend struct physics_detail::WorldImpl;
    void ApplyContinuous();
    physics_detail::WorldImpl* World() const;
    physics_detail::BodyRecord* record_ = nullptr;  // owned by the world while the body exists
    // State kept while the body is not in the world (and copied into it when it is built).
    Vector3 velocity_, angularVelocity_;
    // What was added since the last step; applied by the next step, then cleared.
    Vector3 force_, acceleration_, impulse_, velocityChange_;
    Vector3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
    bool kinematic_ = false;
    bool continuous_ = false;
    bool sleepRequested_ = false;
};

}  // namespace engine
