/*
 * Ties collider components to their records in the physics world and turns shape values into forms
 * the world can compare. Enabling obtains a record; disabling, destroying or deleting the
 * component hands it back, and GetBounds reads through it. ShapeBits takes a raw snapshot for
 * SameShapeBits to test, while ShapeKey gives a normalised list. A mesh is represented in both by
 * a version number that SetMesh raises, not by its vertices.
 */
#include "engine/physics/Collider.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics_detail;

// The derived part is already gone here, so removal must not call the shape virtuals.
Collider::~Collider() {
    if (record_) record_->world->RemoveCollider(record_);
}

// Enabling twice keeps the first record. Without a world record_ stays null, and GetBounds then
// gives a point.
void Collider::OnEnable() {
    if (record_) return;
    if (PhysicsWorld* w = PhysicsWorld::Get()) record_ = w->Impl().AddCollider(this);
}

// record_ is not reset here; repeated teardown calls rely on RemoveCollider clearing it.
void Collider::OnDisable() {
    if (record_) record_->world->RemoveCollider(record_);
}

void Collider::OnDestroy() { OnDisable(); }

// Searches this object first, then its parents. An inactive or disabled Rigidbody is passed over,
// so one further up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (Rigidbody* rb = t->GetGameObject()->GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
    // The fallback is an empty box at the object's position, kept when no case below applies.
    min = max = GetTransform() ? GetTransform()->Position() : Vector3::zero();
    if (!record_) return;
    const btCollisionObject* o = record_->object.get();
    if (!o && record_->owner && record_->owner->body) {
        // a part of a body: its own shape at its place in the body
        const BodyRecord& b = *record_->owner;
        // Child transforms are relative to the body, hence body times child: an unturned body at
        // (10, 0, 0) with a child at (0, 2, 0) puts the shape at (10, 2, 0).
        btTransform t = b.body->getWorldTransform();
        if (b.compound && record_->childIndex >= 0 && record_->childIndex < b.compound->getNumChildShapes())
            t = t * b.compound->getChildTransform(record_->childIndex);
        btVector3 mn, mx;
        record_->shape->getAabb(t, mn, mx);
        min = FromBt(mn);
        max = FromBt(mx);
        return;
    }
    if (!o && record_->batch && record_->shape) {
        // a part of a batch of static meshes: its own shape where its object is
        const Transform* t = record_->transform;
        // The local centre is turned before the position is added: (1, 0, 0) turned 180° about y
        // at position (5, 0, 0) gives (4, 0, 0).
        const Quaternion q = t->Rotation();
        btVector3 mn, mx;
        record_->shape->getAabb(btTransform(ToBt(q), ToBt(t->Position() + q * record_->localCenter)), mn, mx);
        min = FromBt(mn);
        max = FromBt(mx);
        return;
    }
    if (!o) return;
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    min = FromBt(mn);
    max = FromBt(mx);
}

// The leading number differs per collider kind (0 sphere, 1 box, 2 mesh), so lists of different
// kinds cannot compare equal.
void SphereCollider::ShapeKey(ShapeParams& out) const { out.Add({0.0f, radius, center.x, center.y, center.z}); }

void BoxCollider::ShapeKey(ShapeParams& out) const {
    out.Add({1.0f, size.x, size.y, size.z, center.x, center.y, center.z});
}

// Word 0 holds the radius and words 1 to 3 the centre; SameShapeBits must use the same layout. The
// assert rules out padding in Vector3.
void SphereCollider::ShapeBits(std::array<uint32_t, 8>& out) const {
    static_assert(sizeof(float) == sizeof(uint32_t) && sizeof(Vector3) == 3 * sizeof(float));
    std::memcpy(&out[0], &radius, sizeof radius);
    std::memcpy(&out[1], &center, sizeof center);
}

void BoxCollider::ShapeBits(std::array<uint32_t, 8>& out) const {
    std::memcpy(&out[0], &size, sizeof size);
    std::memcpy(&out[3], &center, sizeof center);
}

void MeshCollider::ShapeBits(std::array<uint32_t, 8>& out) const { std::memcpy(&out[0], &version_, sizeof version_); }

// compared where they are, not copied first: reading back just-written parts of a word stalls
bool SphereCollider::SameShapeBits(const std::array<uint32_t, 8>& seen) const {
    // Bits are compared, so an unchanged NaN counts as the same, while 0 turning into -0 counts as
    // a change although ShapeKey yields equal words.
    return std::memcmp(&seen[0], &radius, sizeof radius) == 0 && std::memcmp(&seen[1], &center, sizeof center) == 0;
}

bool BoxCollider::SameShapeBits(const std::array<uint32_t, 8>& seen) const {
    return std::memcmp(&seen[0], &size, sizeof size) == 0 && std::memcmp(&seen[3], &center, sizeof center) == 0;
}

bool MeshCollider::SameShapeBits(const std::array<uint32_t, 8>& seen) const {
    return std::memcmp(&seen[0], &version_, sizeof version_) == 0;
}

void MeshCollider::ShapeKey(ShapeParams& out) const {
    out.Add({2.0f});
    // Stored as two integer words, low half first, because a float could not tell large versions
    // apart.
    out.AddCount(version_);
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // Raised before the checks, so a refused mesh also counts as a change and the old shape does
    // not linger.
    ++version_;
    const std::string name = GetGameObject() ? GetGameObject()->Name() : std::string("?");
    if (triangles.size() % 3 != 0) {
        Log::Error("[Physics] the mesh of '" + name + "' has " + std::to_string(triangles.size()) +
                   " indices, not a multiple of three; the collider is left empty");
        vertices_.clear();
        triangles_.clear();
        return;
    }
    // One bad index empties the whole collider. With 4 vertices the valid indices are 0 to 3.
    for (int i : triangles) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            Log::Error("[Physics] the mesh of '" + name + "' has the index " + std::to_string(i) + " outside its " +
                       std::to_string(vertices.size()) + " vertices; the collider is left empty");
            vertices_.clear();
            triangles_.clear();
            return;
        }
    }
    // Checks vertices that no triangle uses as well.
    for (const Vector3& v : vertices) {
        if (!v.IsFinite()) {
            Log::Error("[Physics] the mesh of '" + name + "' has a vertex that is not finite; the collider is left empty");
            vertices_.clear();
            triangles_.clear();
            return;
        }
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
}

}  // namespace engine
