#pragma once
// Internal: the ordered walk over a canvas shared by drawing and ray casting.
#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui::detail {

struct ClipRect {
    bool on = false;
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, y down
    bool Contains(float px, float py) const { return !on || (px >= x && px <= x + w && py >= y && py <= y + h); }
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
