/*
 * Resolves anchors, pivot, size, scale and rotation into rectangles and affine maps, computed anew
 * on each call. rect() and LocalToCanvas() recurse up the parents until a root canvas, or an
 * object without a parent rectangle, ends the chain. CanvasToPixels then applies the canvas scale,
 * and positions, corners and hit tests share that product.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // The all-zero map sends every point to the origin, so SetWorldPosition under a zero-scale
    // parent gets a difference of zero and moves nothing.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::TRS(Vector2 t, float rotDeg, Vector2 s) {
    float r = rotDeg * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    // Scales first, then rotates, then translates: with 90 degrees and scale (2, 1), the point (1,
    // 0) lands at (0, 2) from t.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

RectTransform* RectTransform::ParentRect() const {
    Transform* p = GetTransform() ? GetTransform()->Parent() : nullptr;
    return p ? p->GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Keeps going after a match, so the outermost canvas wins over nested ones.
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

float RectTransform::LocalRotationZ() const {
    Transform* t = GetTransform();
    if (!t) return 0;
    // Only the z turn matters to a flat layout; read it from the quaternion directly.
    Quaternion q = t->LocalRotation();
    // A quaternion holds half the angle: for a 90-degree turn z and w are equal, atan2 gives 45,
    // and doubling restores 90.
    return 2.0f * std::atan2(q.z, q.w) * Mathf::Rad2Deg;
}

Vector2 RectTransform::LocalScale2() const {
    Transform* t = GetTransform();
    if (!t) return {1, 1};
    Vector3 s = t->LocalScale();
    return {s.x, s.y};
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    // sizeDelta adds to the stretch between the anchors: anchors 0 to 1 in a parent 400 wide with
    // sizeDelta -20 give 380.
    Vector2 size{sizeDelta.x + (anchorMax.x - anchorMin.x) * parentRect.width,
                 sizeDelta.y + (anchorMax.y - anchorMin.y) * parentRect.height};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Affine2 RectTransform::LocalMatrix(const Rect& parentRect) const {
    Rect own = RectIn(parentRect);
    // The anchor reference point is where the pivot sits when anchoredPosition is zero.
    Vector2 aMin{parentRect.x + anchorMin.x * parentRect.width, parentRect.y + anchorMin.y * parentRect.height};
    Vector2 aMax{parentRect.x + anchorMax.x * parentRect.width, parentRect.y + anchorMax.y * parentRect.height};
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    (void)own;
    return Affine2::TRS(ref + anchoredPosition, LocalRotationZ(), LocalScale2());
}

Rect RectTransform::rect() const {
    // A root canvas takes its size from CanvasSize(); its own anchors and sizeDelta are ignored.
    if (auto* c = GetComponent<Canvas>(); c && c->IsRootCanvas()) {
        Vector2 s = c->CanvasSize();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    RectTransform* p = ParentRect();
    return RectIn(p ? p->rect() : Rect{});
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    RectTransform* p = ParentRect();
    Rect pr = p ? p->rect() : Rect{};
    // RectIn solved for sizeDelta: 300 wide in a parent of 400 with anchors 0 to 1 stores -100.
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * pr.width, size.y - (anchorMax.y - anchorMin.y) * pr.height};
}

Affine2 RectTransform::LocalToCanvas() const {
    if (auto* c = GetComponent<Canvas>(); c && c->IsRootCanvas()) {
        Rect r = rect();
        // Moves the bottom-left corner to the canvas origin, whatever the pivot.
        return Affine2::TRS({-r.x, -r.y}, 0, {1, 1});
    }
    RectTransform* p = ParentRect();
    if (!p) return LocalMatrix(Rect{});
    return p->LocalToCanvas() * LocalMatrix(p->rect());
}

static Affine2 CanvasToPixels(const RectTransform& rt) {
    Canvas* c = rt.RootCanvas();
    float s = c ? c->ScaleFactor() : 1.0f;
    return {s, 0, 0, s, 0, 0};
}

Vector2 RectTransform::WorldPosition() const { return (CanvasToPixels(*this) * LocalToCanvas()).Apply({0, 0}); }

void RectTransform::SetWorldPosition(Vector2 screenPixels) {
    // Move by the difference in the parent's space so anchors and pivot are kept.
    Vector2 now = WorldPosition();
    RectTransform* p = ParentRect();
    Affine2 parentToPixels = CanvasToPixels(*this) * (p ? p->LocalToCanvas() : Affine2{});
    Affine2 inv = parentToPixels.Inverse();
    Vector2 a = inv.Apply(now), b = inv.Apply(screenPixels);
    anchoredPosition += b - a;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    Affine2 m = CanvasToPixels(*this) * LocalToCanvas();
    Rect r = rect();
    out[0] = m.Apply({r.xMin(), r.yMin()});
    out[1] = m.Apply({r.xMin(), r.yMax()});
    out[2] = m.Apply({r.xMax(), r.yMax()});
    out[3] = m.Apply({r.xMax(), r.yMin()});
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
    Affine2 m = CanvasToPixels(*this) * LocalToCanvas();
    // Without this test the zero inverse would map every screen point to the pivot, and a
    // zero-scale element could be hit from anywhere.
    if (!m.Invertible()) return false;
    return rect().Contains(m.Inverse().Apply(p));
}

RectTransform* EnsureRect(GameObject* go) {
    if (!go) return nullptr;
    if (auto* r = go->GetComponent<RectTransform>()) return r;
    return go->AddComponent<RectTransform>();
}

}  // namespace engine
