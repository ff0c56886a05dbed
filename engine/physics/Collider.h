#pragma once
// Collision shapes of a game object. A collider belongs to the nearest Rigidbody on its own object
// or above it; without one it is static. A body collides on the layer of the Rigidbody's object.
// Values are public and are picked up by the physics world before its next step or query;
// changing the shape of a collider rebuilds its body and keeps the body's motion. A static trigger
// that no body or moving collider can reach within a step is left out of that step (it is back
// before anything reaches it, and for every query).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRecord;
struct WorldImpl;

// The numbers a collider's shape was built from, in a fixed buffer so that comparing them each
// step allocates nothing. Values that are not finite count as zero (and -0 as 0), so a bad value
// does not read as a change on every step; the rest compare as their bits.
struct ShapeParams {
    static constexpr size_t kCapacity = 20;
    std::array<uint32_t, kCapacity> words{};
    size_t count = 0;

    void Clear() { count = 0; }
    void Add(std::initializer_list<float> list) {
        for (float f : list) {
            if (!std::isfinite(f) || f == 0.0f) f = 0.0f;
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            Push(bits);
        }
    }
    void AddCount(uint64_t n) {
        Push(static_cast<uint32_t>(n));
        Push(static_cast<uint32_t>(n >> 32));
    }
    // whether the first `count` values of `other` are these
    bool IsPrefixOf(const ShapeParams& other) const {
        return count <= other.count && std::equal(words.begin(), words.begin() + count, other.words.begin());
    }
    bool operator==(const ShapeParams& o) const { return count == o.count && IsPrefixOf(o); }

private:
    void Push(uint32_t w) {
        if (count < kCapacity) words[count++] = w;
    }
};
}  // namespace physics_detail

// How two materials' values are combined at a contact. When the two sides differ, the later one in
// this list wins (Average < Minimum < Multiply < Maximum).
enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.6f;    // Coulomb friction coefficient, >= 0
    float bounciness = 0.0f;  // restitution, 0 (none) to 1 (elastic)
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;
};

class Collider : public Component {
public:
    Collider() = default;
    // A copy carries the values only; it gets its own body when attached.
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), material(o.material) {}
    ~Collider() override;

    // A trigger reports enter/exit with OnTriggerEnter/Exit and does not push anything.
    bool isTrigger = false;
    PhysicsMaterial material;

    // The Rigidbody this collider moves with (on its object or a parent), or null when static.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds as the physics world last saw them (after a step or query).
    void GetBounds(Vector3& min, Vector3& max) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    friend class PhysicsWorld;
    friend struct physics_detail::ColliderRecord;
    friend struct physics_detail::WorldImpl;
    // Shape parameters as a flat list, so the world can tell when the shape changed.
    virtual void ShapeKey(physics_detail::ShapeParams& out) const = 0;
    // The same values as their raw bits (the rest of `out` left as it is): the world's quick test
    // that nothing of them changed since it last looked.
    virtual void ShapeBits(std::array<uint32_t, 8>& out) const = 0;
    virtual bool SameShapeBits(const std::array<uint32_t, 8>& seen) const = 0;

private:
    physics_detail::ColliderRecord* record_ = nullptr;  // owned by the world
};

class SphereCollider final : public CloneableComponent<SphereCollider, Collider> {
public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    Vector3 center;       // in the object's local space

protected:
    void ShapeKey(physics_detail::ShapeParams& out) const override;
    void ShapeBits(std::array<uint32_t, 8>& out) const override;
    bool SameShapeBits(const std::array<uint32_t, 8>& seen) const override;
};

class BoxCollider final : public CloneableComponent<BoxCollider, Collider> {
public:
    Vector3 size = Vector3::one();  // full extents in local space (scaled by the object's scale)
    Vector3 center;

protected:
    void ShapeKey(physics_detail::ShapeParams& out) const override;
    void ShapeBits(std::array<uint32_t, 8>& out) const override;
    bool SameShapeBits(const std::array<uint32_t, 8>& seen) const override;
};

// A static triangle mesh in the object's local space (scaled by its scale). Seams between the
// triangles are smoothed so that a body rolling across them does not hop; seams between two meshes
// are not. On an object with a Rigidbody the mesh only works as a trigger or with a kinematic body.
// The world keeps all static, solid meshes that collide with the same layers in one shared Bullet
// mesh (fewer objects for a moving body to be tested against); contacts, rays and overlaps still
// name each mesh's own collider, layer, material and triangles.
class MeshCollider final : public CloneableComponent<MeshCollider, Collider> {
public:
    // Three indices per triangle into `vertices`. Bad indices or a count not divisible by three
    // leave the collider empty with a log line.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Bumped on every SetMesh, so the world rebuilds the shape.
    uint64_t meshVersion() const { return version_; }

protected:
    void ShapeKey(physics_detail::ShapeParams& out) const override;
    void ShapeBits(std::array<uint32_t, 8>& out) const override;
    bool SameShapeBits(const std::array<uint32_t, 8>& seen) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    uint64_t version_ = 0;
};

}  // namespace engine
