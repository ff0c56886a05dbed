/*
 * Turns drags, leftover velocity and normalized positions into one value, the content's
 * anchoredPosition. Content and view bounds are compared in the view's local space, and
 * CalculateOffset gives the shift that brings the content back to the view's edges. OnDrag uses
 * that shift to stop or soften a drag, LateUpdate to spring back or end a glide. While a drag
 * lasts, LateUpdate also samples the velocity that carries the content on after OnEndDrag.
 * Position writes here go through SetContentPosition, which raises onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// Dampens a pull past the edge so that it approaches viewSize but never reaches it: with a view of
// 400, a pull of 400 gives (1 - 1/1.55) * 400, about 142. The sign of the pull is kept.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize * Mathf::Sign(overStretching);
}
}  // namespace

RectTransform* ScrollRect::ViewRect() const { return viewport ? viewport.Get() : GetComponent<RectTransform>(); }

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = ViewRect();
    return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* v = ViewRect();
    if (!content || !v) return {};
    // Goes through canvas space, so it holds for a scaled or rotated content; the box around all
    // four corners is what counts.
    Affine2 m = v->LocalToCanvas().Inverse() * content->LocalToCanvas();
    Rect r = content->rect();
    Vector2 p[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                    m.Apply({r.xMax(), r.yMin()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    Rect b{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view behaves as if it filled the view, anchored at its pivot.
    Rect vb = ViewBounds();
    // Width 100 in a view of 300 with pivot 0.5 moves the left edge 100 to the left and reports
    // width 300. The scrollable range is therefore not negative.
    if (b.width < vb.width) {
        b.x -= (vb.width - b.width) * content->pivot.x;
        b.width = vb.width;
    }
    if (b.height < vb.height) {
        b.y -= (vb.height - b.height) * content->pivot.y;
        b.height = vb.height;
    }
    return b;
}

Vector2 ScrollRect::normalizedPosition() const {
    Rect cb = ContentBounds(), vb = ViewBounds();
    Vector2 out;
    float hx = cb.width - vb.width, hy = cb.height - vb.height;
    // View edge 0, content edge -150 and a range of 300 give 0.5. Without a usable range the
    // division is skipped and the result is just 0 or 1.
    out.x = hx > 1e-4f ? (vb.xMin() - cb.xMin()) / hx : (vb.xMin() > cb.xMin() ? 1.0f : 0.0f);
    out.y = hy > 1e-4f ? (vb.yMin() - cb.yMin()) / hy : (vb.yMin() > cb.yMin() ? 1.0f : 0.0f);
    return out;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    if (!content) return;
    // Listeners hear only real changes, and the new position is already in place when they run.
    if (!(content->anchoredPosition == p)) {
        content->anchoredPosition = p;
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    if (!content) return;
    Rect cb = ContentBounds(), vb = ViewBounds();
    Vector2 pos = content->anchoredPosition;
    float hx = cb.width - vb.width, hy = cb.height - vb.height;
    // The content's parent is the viewport, so a shift in view space is a shift of anchoredPosition.
    pos.x += (vb.xMin() - n.x * hx) - cb.xMin();
    pos.y += (vb.yMin() - n.y * hy) - cb.yMin();
    SetContentPosition(pos);
    // Keeps a jump made during a drag from being measured as velocity by the next LateUpdate.
    prevPosition_ = pos;
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Rect cb = ContentBounds(), vb = ViewBounds();
    if (horizontal) {
        float mn = cb.xMin() + delta.x, mx = cb.xMax() + delta.x;
        // ContentBounds is at least as large as the view, so at most one of the two edges can have
        // a gap. A left edge 30 inside the view gives -30.
        if (mn > vb.xMin()) offset.x = vb.xMin() - mn;
        else if (mx < vb.xMax()) offset.x = vb.xMax() - mx;
    }
    if (vertical) {
        float mn = cb.yMin() + delta.y, mx = cb.yMax() + delta.y;
        if (mx < vb.yMax()) offset.y = vb.yMax() - mx;
        else if (mn > vb.yMin()) offset.y = vb.yMin() - mn;
    }
    return offset;
}

Vector2 ScrollRect::ScreenToViewLocal(Vector2 screen) const {
    RectTransform* v = ViewRect();
    if (!v) return screen;
    Canvas* c = v->RootCanvas();
    float s = c ? c->ScaleFactor() : 1.0f;
    // The right-hand factor applies first: local to canvas, then canvas to screen pixels by the
    // scale factor. The inverse takes the pointer back.
    return (Affine2{s, 0, 0, s, 0, 0} * v->LocalToCanvas()).Inverse().Apply(screen);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content) return;
    dragging_ = true;
    velocity = {};
    pointerStartLocal_ = ScreenToViewLocal(e.position);
    contentStart_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !IsActiveAndEnabled() || !content) return;
    // Measured from the start of the drag, not from the last event, so the edge damping does not
    // build up from event to event.
    Vector2 delta = ScreenToViewLocal(e.position) - pointerStartLocal_;
    Vector2 pos = contentStart_ + delta;
    if (!horizontal) pos.x = content->anchoredPosition.x;
    if (!vertical) pos.y = content->anchoredPosition.y;
    // The bounds reflect the current position, so the offset is asked for the step from there to
    // the wanted one.
    Vector2 offset = CalculateOffset(pos - content->anchoredPosition);
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Rect vb = ViewBounds();
        // The offset has just put the content on the edge; subtracting the damped part lets it out
        // again in the direction of the pull.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, vb.width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, vb.height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = Time::DeltaTime();
    // Also protects the division by dt below.
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    Vector2 pos = content->anchoredPosition;
    if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        float* p[2] = {&pos.x, &pos.y};
        float* v[2] = {&velocity.x, &velocity.y};
        float o[2] = {offset.x, offset.y};
        for (int axis = 0; axis < 2; ++axis) {
            // With elasticity 0.1 and dt 0.02, k is about 0.55, so an offset of 100 shrinks to
            // about 45 in one frame.
            if (movementType == MovementType::Elastic && o[axis] != 0) {
                // Spring back: most of the way within `elasticity` seconds.
                float k = 1 - std::exp(-dt * 4.0f / std::max(0.01f, elasticity));
                *p[axis] += o[axis] * k;
                // The exponential never quite arrives, so the last half unit is covered at once.
                if (std::fabs(o[axis] * (1 - k)) < 0.5f) *p[axis] += o[axis] * (1 - k);
                *v[axis] = 0;
            } else if (inertia) {
                *v[axis] *= std::pow(decelerationRate, dt);
                // Ends the glide, which would otherwise go on in ever smaller steps.
                if (std::fabs(*v[axis]) < 1) *v[axis] = 0;
                *p[axis] += *v[axis] * dt;
            } else {
                *v[axis] = 0;
            }
        }
        if (!horizontal) velocity.x = 0, pos.x = content->anchoredPosition.x;
        if (!vertical) velocity.y = 0, pos.y = content->anchoredPosition.y;
        if (movementType == MovementType::Clamped) {
            // The position has to be applied first, because CalculateOffset({}) measures the
            // content where it now stands.
            SetContentPosition(pos);
            pos += CalculateOffset({});
        }
        SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
        // Blends towards the measured speed, a fifth of the way at dt 0.02, so one uneven frame
        // does not decide the glide after release.
        Vector2 newV = (content->anchoredPosition - prevPosition_) / dt;
        velocity = Vector2::Lerp(velocity, newV, dt * 10);
    }
    prevPosition_ = content->anchoredPosition;
}

}  // namespace engine
