#pragma once
// Internal: the ordered walk over a canvas shared by drawing and ray casting.
#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui::detail {

struct ClipRect {
    bool on = false;
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, y down
    // Also inside the ellipse that fills this rectangle (a round mask's).
    bool round = false;
    float ex = 0, ey = 0, ew = 0, eh = 0;
    bool Contains(float px, float py) const {
        if (!on) return true;
        if (!(px >= x && px <= x + w && py >= y && py <= y + h)) return false;
        if (!round) return true;
        if (!(ew > 0) || !(eh > 0)) return false;
        const float dx = (px - ex - ew * 0.5f) / (ew * 0.5f), dy = (py - ey - eh * 0.5f) / (eh * 0.5f);
        return dx * dx + dy * dy <= 1.0f;
    }
};

struct Visit {
    const Graphic* graphic;
    const RectTransform* rt;
    Affine2 toPixels;  // local space to screen pixels, origin bottom-left, y up
    Rect rect;
    float alpha;
    ClipRect clip;
    bool blocksRaycasts;
};

// Visits every active, enabled graphic below `canvas` in draw order.
void Walk(const Canvas& canvas, int screenW, int screenH, const std::function<void(const Visit&)>& fn);

// Fills the geometric part of a draw item from a visit.
UIDrawItem BaseItem(const Visit& v, int screenH);

}  // namespace engine::ui::detail
