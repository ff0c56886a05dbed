/*
 * Flattens the active root canvases into one list of pixel-space items: graphics with no alpha,
 * area or clip area are skipped, and the rest append their own items.
 */
#include "engine/ui/DrawList.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIWalk.h"

namespace engine::ui {

void CollectDrawList(int screenWidth, int screenHeight, std::vector<UIDrawItem>& out) {
    out.clear();
    // A zero or negative size keeps the stored screen size for this layout.
    if (screenWidth > 0 && screenHeight > 0) UIScreen::SetSize(screenWidth, screenHeight);
    const int sw = UIScreen::Width(), sh = UIScreen::Height();
    for (Canvas* canvas : Canvas::RootCanvases()) {
        detail::Walk(*canvas, sw, sh, [&](const detail::Visit& v) {
            if (v.alpha <= 0) return;
            UIDrawItem base = detail::BaseItem(v, sh);
            if (base.w <= 0 || base.h <= 0) return;
            if (base.clip && (base.clipW <= 0 || base.clipH <= 0)) return;
            float pixelScale = std::hypot(v.toPixels.c, v.toPixels.d);
            v.graphic->Populate(base, v.alpha, pixelScale, out);
        });
    }
}

}  // namespace engine::ui
