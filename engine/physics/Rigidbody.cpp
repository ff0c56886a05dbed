/*
 * Gives game code control of one simulated body, which lives in a record created by the physics
 * world. While the record holds a Bullet body, motion is read from and written to that body;
 * otherwise the component's own fields hold the values. Forces and torques are only summed here,
 * not handed to Bullet. Bullet's origin for a body differs from the object's position by a rotated
 * offset, so position code converts both ways.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics_detail;

namespace {
// Keeps NaN and infinity out of the component and Bullet. A rejected value leaves the old state
// untouched, and a null owner is logged as '?'.
bool Check(const Vector3& v, const GameObject* go, const char* what) {
    if (v.IsFinite()) return true;
    Log::Warning(std::string("[Physics] ") + what + " of '" + (go ? go->Name() : std::string("?")) +
                 "' is not a finite vector; ignored");
    return false;
}
}  // namespace

// Velocities go through the getters, so a copy of a live body starts with its current motion
// rather than the stale fields. The record, queued forces and sleep request are not copied.
Rigidbody::Rigidbody(const Rigidbody& o)
    : CloneableComponent<Rigidbody>(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      maxAngularVelocity(o.maxAngularVelocity),
      useGravity(o.useGravity),
      sleepThreshold(o.sleepThreshold),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()),
      kinematic_(o.kinematic_),
      continuous_(o.continuous_) {}

Rigidbody::~Rigidbody() {
    if (record_) record_->world->RemoveBody(record_);
}

WorldImpl* Rigidbody::World() const { return record_ ? record_->world : nullptr; }

void Rigidbody::OnEnable() {
    // A second enable must not add a second body for the same component.
    if (record_) return;
    if (PhysicsWorld* w = PhysicsWorld::Get()) record_ = w->Impl().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (record_) record_->world->RemoveBody(record_);
}

void Rigidbody::OnDestroy() { OnDisable(); }

Vector3 Rigidbody::velocity() const {
    if (record_ && record_->body) return FromBt(record_->body->getLinearVelocity());
    return velocity_;
}

// Kinematic bodies ignore this. A zero vector is stored but wakes nothing, so clearing the
// velocity of a sleeping body leaves it asleep.
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Check(v, GetGameObject(), "the velocity") || kinematic_) return;
    if (record_ && record_->body && !record_->builtKinematic) {
        record_->body->setLinearVelocity(ToBt(v));
        if (v != Vector3::zero()) record_->body->activate(true);
    } else {
        velocity_ = v;
        if (v != Vector3::zero()) sleepRequested_ = false;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (record_ && record_->body) return FromBt(record_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Check(w, GetGameObject(), "the angular velocity") || kinematic_) return;
    // With a cap of 7, a request of (0, 10, 0) becomes (0, 7, 0). A negative cap counts as 0,
    // which stops all spin.
    Vector3 capped = Vector3::ClampMagnitude(w, std::max(0.0f, maxAngularVelocity));
    if (record_ && record_->body && !record_->builtKinematic) {
        record_->body->setAngularVelocity(ToBt(capped));
        if (w != Vector3::zero()) record_->body->activate(true);
    } else {
        angularVelocity_ = capped;
        if (w != Vector3::zero()) sleepRequested_ = false;
    }
}

// Each mode has its own sum, because the modes differ in whether mass and step length matter. Two
// Force calls of (0, 10, 0) leave (0, 20, 0) queued.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!Check(f, GetGameObject(), "a force") || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: acceleration_ += f; break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: velocityChange_ += f; break;
    }
    if (f != Vector3::zero()) sleepRequested_ = false;
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!Check(t, GetGameObject(), "a torque") || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: angularAcceleration_ += t; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
    }
    if (t != Vector3::zero()) sleepRequested_ = false;
}

void Rigidbody::SetKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    // rebuilt before the next step or query; velocities start from rest either way
    if (record_) {
        record_->world->RemoveBodyFromWorld(*record_, false);
        record_->dirty = true;
    }
    // Queued pushes are dropped too, so none given in the old mode carries over into the new one.
    velocity_ = angularVelocity_ = Vector3::zero();
    force_ = acceleration_ = impulse_ = velocityChange_ = Vector3::zero();
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vector3::zero();
}

void Rigidbody::Sleep() {
    if (kinematic_) return;
    force_ = acceleration_ = impulse_ = velocityChange_ = Vector3::zero();
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vector3::zero();
    velocity_ = angularVelocity_ = Vector3::zero();
    if (record_ && record_->body && !record_->builtKinematic) {
        record_->body->setLinearVelocity(btVector3(0, 0, 0));
        record_->body->setAngularVelocity(btVector3(0, 0, 0));
        // Forced, because Bullet's ordinary state setter refuses to leave the states that disable
        // deactivation or simulation.
        record_->body->forceActivationState(ISLAND_SLEEPING);
    } else {
        // Without a dynamic body the wish is kept as a flag, which a later nonzero velocity, force
        // or torque cancels.
        sleepRequested_ = true;
    }
}

void Rigidbody::WakeUp() {
    sleepRequested_ = false;
    if (record_ && record_->body && !record_->builtKinematic) record_->body->activate(true);
}

// A body Bullet merely wants to deactivate still counts as awake, and a kinematic one never
// sleeps.
bool Rigidbody::IsSleeping() const {
    if (kinematic_) return false;
    if (record_ && record_->body && !record_->builtKinematic)
        return record_->body->getActivationState() == ISLAND_SLEEPING;
    return sleepRequested_;
}

void Rigidbody::SetContinuous(bool on) {
    continuous_ = on;
    ApplyContinuous();
}

void Rigidbody::ApplyContinuous() {
    if (!record_ || !record_->body) return;
    btRigidBody* body = record_->body.get();
    if (!continuous_ || record_->parts.empty()) {
        // A zero motion threshold turns Bullet's continuous detection off for this body.
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
        return;
    }
    btVector3 c;
    btScalar radius;
    body->getCollisionShape()->getBoundingSphere(c, radius);
    // Bullet's generic bounding sphere encloses the shape's box, so a ball of radius 0.5 would
    // report about 0.87. The true radius is used instead.
    if (auto* sphere = dynamic_cast<btSphereShape*>(body->getCollisionShape())) radius = sphere->getRadius();
    // sweep when the body moves more than half its size in a step; the swept sphere is a little
    // smaller than the body so that rolling along a surface does not count as a hit
    body->setCcdMotionThreshold(radius * 0.5f);
    // A radius of 0.5 gives a sweep beyond 0.25 units of motion per step, with a swept sphere of
    // 0.4.
    body->setCcdSweptSphereRadius(radius * 0.8f);
}

Vector3 Rigidbody::position() const {
    if (record_ && record_->body) {
        const btTransform& w = record_->body->getWorldTransform();
        // Undoes the offset: a body at (2, 5, 0) with no rotation and offset (0, 1, 0) means an
        // object at (2, 4, 0).
        return FromBt(w.getOrigin()) - FromBt(w.getRotation()) * record_->offset;
    }
    return GetTransform() ? GetTransform()->Position() : Vector3::zero();
}

Quaternion Rigidbody::rotation() const {
    if (record_ && record_->body) return FromBt(record_->body->getWorldTransform().getRotation());
    return GetTransform() ? GetTransform()->Rotation() : Quaternion::identity();
}

void Rigidbody::SetPosition(const Vector3& p, bool keepVelocity) {
    if (!Check(p, GetGameObject(), "the position")) return;
    // The transform is written first, then the body is placed, so both getters and scene agree on
    // the move.
    GetTransform()->SetPosition(p);
    if (!keepVelocity) {
        velocity_ = angularVelocity_ = Vector3::zero();
        if (record_ && record_->body) {
            record_->body->setLinearVelocity(btVector3(0, 0, 0));
            record_->body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    if (record_) record_->world->PlaceBody(*record_);
}

void Rigidbody::SetRotation(const Quaternion& q) {
    GetTransform()->SetRotation(q);
    if (record_) record_->world->PlaceBody(*record_);
}

// A built kinematic body only gets a new target, keeping the target's rotation. Anything else is
// moved at once with its velocity kept.
void Rigidbody::MovePosition(const Vector3& p) {
    if (!Check(p, GetGameObject(), "the target position")) return;
    if (kinematic_ && record_ && record_->body && record_->builtKinematic) {
        btTransform& target = record_->motion.target;
        btQuaternion q = target.getRotation();
        target.setOrigin(ToBt(p + FromBt(q) * record_->offset));
        return;
    }
    SetPosition(p, true);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (kinematic_ && record_ && record_->body && record_->builtKinematic) {
        btTransform& target = record_->motion.target;
        // The object position must be recovered with the old rotation, before it is overwritten.
        // With offset (1, 0, 0) and an unrotated target at (1, 0, 0), the object is at zero; a
        // half turn about Y then puts the target at (-1, 0, 0), so the object turns in place. This
        // also preserves an earlier MovePosition.
        Vector3 objectPos = FromBt(target.getOrigin()) - FromBt(target.getRotation()) * record_->offset;
        Quaternion n = q.Normalized();
        target.setRotation(ToBt(n));
        target.setOrigin(ToBt(objectPos + n * record_->offset));
        return;
    }
    SetRotation(q);
}

}  // namespace engine
