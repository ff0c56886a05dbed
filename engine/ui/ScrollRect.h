#pragma once
// A scroll view: drags move its content inside the viewport, with inertia and elastic edges.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public CloneableComponent<ScrollRect>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Vector2 velocity;                 // canvas units per second
    Event<Vector2> onValueChanged;

    // 0..1 on each axis: x 0 is the left edge, y 0 the bottom edge of the content.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    void StopMovement() { velocity = {}; }
    bool Dragging() const { return dragging_; }

    RectTransform* ViewRect() const;
    // Content bounds in the viewport's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void RemapRefs(const CloneMap& map) override {
        map.Remap(content);
        map.Remap(viewport);
    }

private:
    Vector2 ScreenToViewLocal(Vector2 screen) const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    bool dragging_ = false;
    Vector2 pointerStartLocal_, contentStart_, prevPosition_;
};

}  // namespace engine
