#pragma once
// Layout rectangle of a UI element: anchors in the parent's rectangle, anchored position, size,
// pivot. Scale and z rotation come from the object's Transform. Canvas space is in reference
// units with the origin at the canvas's bottom-left corner and y up.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // A map that squashes everything to a line or a point (scale 0) has no inverse.
    bool Invertible() const { return Determinant() > 1e-12f || Determinant() < -1e-12f; }
    Affine2 Inverse() const;
    static Affine2 TRS(Vector2 t, float rotDeg, Vector2 s);
};

class RectTransform : public CloneableComponent<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // Own rectangle in local space (the pivot at the origin).
    Rect rect() const;
    Vector2 Size() const { return {rect().width, rect().height}; }
    // Sets the size along the anchors' axes (sizeDelta when the anchors meet).
    void SetSizeWithCurrentAnchors(Vector2 size);
    // Stretches to the whole parent.
    void StretchToParent() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {};
        sizeDelta = {};
    }

    // Local space to canvas space.
    Affine2 LocalToCanvas() const;
    // Pivot position in screen pixels (origin bottom-left, y up): the UI's "world position".
    Vector2 WorldPosition() const;
    void SetWorldPosition(Vector2 screenPixels);
    // The four corners in screen pixels (bottom-left, top-left, top-right, bottom-right).
    void GetWorldCorners(Vector2 out[4]) const;
    bool ContainsScreenPoint(Vector2 screenPixels) const;

    RectTransform* ParentRect() const;
    class Canvas* RootCanvas() const;
    float LocalRotationZ() const;
    Vector2 LocalScale2() const;

    // Local matrix relative to the parent's local space, given the parent's rectangle.
    Affine2 LocalMatrix(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;
};

// Adds a RectTransform unless the object has one.
RectTransform* EnsureRect(GameObject* go);

}  // namespace engine
