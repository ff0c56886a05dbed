/*
 * Stores a local position, rotation and scale plus the links of the tree, and derives world values
 * from them through the parents. Setters bump version_ as they write, while world getters
 * recompute on each call, at a cost that grows with depth. Parent and child links are raw pointers
 * that this class never deletes.
 */
#pragma once
// Position, rotation and scale of a game object, relative to its parent, with ordered children.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"

namespace engine {

class Transform final : public Component {
public:
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; ++version_; }
    Quaternion LocalRotation() const { return localRotation_; }
    // Normalised because Quaternion::Inverse only flips signs, which is a true inverse for unit
    // length alone.
    void SetLocalRotation(const Quaternion& q) { localRotation_ = q.Normalized(); ++version_; }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::Euler(e); ++version_; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { localScale_ = s; ++version_; }

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::forward(); }
    Vector3 Right() const { return Rotation() * Vector3::right(); }
    Vector3 Up() const { return Rotation() * Vector3::up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions are only rotated; position and scale don't affect them, unlike TransformPoint.
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return Quaternion::Inverse(Rotation()) * world; }
    void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Vector3& eulerDeg) {
        // Multiplying on the right turns about the transform's own axes. Normalising stops
        // rounding error from building up over many calls.
        localRotation_ = (localRotation_ * Quaternion::Euler(eulerDeg)).Normalized();
        ++version_;
    }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::up());

    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // An index out of range gives null, so callers must check.
    Transform* GetChild(int i) const {
        return i >= 0 && i < ChildCount() ? children_[static_cast<size_t>(i)] : nullptr;
    }
    Transform* Find(const std::string& childName) const;  // direct child by name
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Far past any real child count; SetSiblingIndex clamps it to the end.
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Transform* Root();
    // True for the transform itself and for any ancestor, not just the direct parent.
    bool IsChildOf(const Transform* other) const;
    const std::vector<Transform*>& Children() const { return children_; }

    // Bumped whenever this transform's local values or its parent change (not when an ancestor
    // moves), so a cache can tell that nothing of it changed without comparing values.
    uint64_t Version() const { return version_; }

private:
    friend class GameObject;
    void DetachFromParent();
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    // The order here is the sibling order. A child is listed here exactly while its parent_ points
    // back, so change both together.
    std::vector<Transform*> children_;
    uint64_t version_ = 0;
};

}  // namespace engine
