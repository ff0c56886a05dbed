/*
 * Works out world position, rotation and scale on demand by recursing through the parent chain; no
 * world value is cached. The world setters go the other way: they bring the value into the
 * parent's space and store only local fields. Reparenting keeps parent_ and the parent's children_
 * list in step, then hands the new scene and active state on to the game object.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// A zero scale component gives 0 instead of infinity or NaN: (6, 4, 2) by (2, 0, 1) is (3, 0, 2).
static Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    return {s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f, s.z != 0 ? v.z / s.z : 0.0f};
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale first, then rotate, then move; InverseTransformPoint undoes these in reverse order.
    // With scale 2, no rotation and position (1, 0, 0), local (3, 0, 0) becomes (7, 0, 0).
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    ++version_;
}

Quaternion Transform::Rotation() const {
    // local rotations are kept unit length by their setters, so the product needs no normalising
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World is parent * local, so local is inverse(parent) * world.
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * q).Normalized() : q.Normalized();
    ++version_;
}

Vector3 Transform::LossyScale() const {
    // Multiplied per axis without regard to rotation, so it is only approximate under a rotated
    // child of an unevenly scaled parent.
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - Position();
    // A target at the transform's own position gives no direction, so the rotation stays.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->GetGameObject()->Name() == childName) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the erase, when size() is the last valid place: moving A to 2 in [A, B, C]
    // gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    parent_ = nullptr;
    ++version_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses self-parenting; a cycle would
    // make the parent walks endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("[Transform] cannot parent '" + Name() + "' under its own child");
        return;
    }
    // Read while the old parent is still linked, since all three depend on it.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();
    DetachFromParent();
    parent_ = parent;
    ++version_;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        localScale_ = parent ? SafeDivide(ws, parent->LossyScale()) : ws;
    }
    GameObject* go = GetGameObject();
    if (parent && parent->GetGameObject()->GetScene() != go->GetScene())
        go->SetSceneRecursive(parent->GetGameObject()->GetScene());
    go->UpdateActiveInHierarchy(parent ? parent->GetGameObject()->ActiveInHierarchy() : true);
}

}  // namespace engine
