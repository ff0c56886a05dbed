#pragma once
// Draws one frame into an image: the 3D view of every active camera, then the UI on top. The
// software and window renderers share it, so a screenshot shows what the window shows.
#include <vector>

#include "engine/render/Raster.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Camera;

struct FrameStats {
    int triangles = 0;    // drawn after clipping
    int uiItems = 0;
    int cameras = 0;
};

class FrameRenderer {
public:
    // Clears to the first camera's background (or `emptyColor` without one), draws cameras in
    // depth order, then the UI of the live scene.
    void Render(RenderImage& img);
    void DrawCamera(RenderImage& img, const Camera& cam);
    void DrawUI(RenderImage& img, const std::vector<UIDrawItem>& items);
    const FrameStats& Stats() const { return stats_; }
    Color emptyColor = Color::black();
    bool drawUI = true;

private:
    struct Transparent {
        float depth;  // camera distance, far ones draw first
        int kind;     // 0 triangle, 1 sprite
        raster::ScreenVertex v[3];
        uint32_t rgba;
        const Sprite* sprite;
        float sx, sy, sw, sh;
        Color tint;
    };
    std::vector<float> depth_;
    std::vector<UIDrawItem> items_;
    std::vector<Transparent> transparent_;
    FrameStats stats_;
};

}  // namespace engine
