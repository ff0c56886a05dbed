#pragma once
// Draws one frame into an image: the 3D view of every active camera, then the UI on top. The
// software and window renderers share it, so a screenshot shows what the window shows.
//
// A large frame is drawn in horizontal bands on a small pool of workers. Each band runs the same
// operations in the same order, cut to its rows, so the picture does not depend on how many
// bands or workers there are. Geometry and text are prepared on the calling thread first.
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/BandPool.h"
#include "engine/render/Raster.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Camera;
struct TextBitmap;

struct FrameStats {
    int triangles = 0;    // drawn after clipping
    int uiItems = 0;
    int cameras = 0;
    int bands = 0;        // most bands one pass of the frame was cut into
};

class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();
    // Clears to the first camera's background (or `emptyColor` without one), draws cameras in
    // depth order, then the UI of the live scene.
    void Render(RenderImage& img);
    void DrawCamera(RenderImage& img, const Camera& cam);
    void DrawUI(RenderImage& img, const std::vector<UIDrawItem>& items);
    const FrameStats& Stats() const { return stats_; }
    // Threads that draw a large frame, the caller included (0: one per core, at most 8; 1: the
    // caller alone). Takes effect from the next frame.
    void SetThreads(int threads);
    Color emptyColor = Color::black();
    bool drawUI = true;

private:
    struct Opaque {
        raster::ScreenVertex v[3];
        uint32_t rgba;
        float minY, maxY;  // rows touched, to skip other bands quickly
    };
    struct Transparent {
        float depth;  // camera distance, far ones draw first
        int kind;     // 0 triangle, 1 sprite
        raster::ScreenVertex v[3];
        uint32_t rgba;
        const Sprite* sprite;
        float sx, sy, sw, sh;
        Color tint;
        bool hidden;  // a sprite whose centre is behind what was drawn there
    };
    // What one part of a mesh gives: its triangles, in order.
    struct GeometryPart {
        std::vector<Opaque> opaque;
        std::vector<Transparent> transparent;
        int triangles = 0;
    };
    // Bands of rows for this image, and the pool that draws them.
    int Bands(const RenderImage& img);
    void ForEachBand(const RenderImage& img, const std::function<void(const IRect&)>& job);
    void DrawCamera(RenderImage& img, const Camera& cam, const uint32_t* clear);
    void DrawUI(RenderImage& img, const std::vector<UIDrawItem>& items, const uint32_t* clear);
    // One UI item cut to `clip` (already its own clip within the band); `text` is its mask.
    static void DrawItem(RenderImage& img, const UIDrawItem& it, const TextBitmap* text, const IRect& clip);
    // The same, also cut to the item's round clip: row by row, each row to the span of its
    // pixels whose centres lie inside the ellipse.
    static void DrawClippedItem(RenderImage& img, const UIDrawItem& it, const TextBitmap* text, const IRect& clip);

    std::vector<float> depth_;
    std::vector<UIDrawItem> items_;
    std::vector<Opaque> opaque_;
    std::vector<Transparent> transparent_;
    std::vector<Vector3> cv_;  // camera-space vertices of the mesh being cut
    std::vector<GeometryPart> parts_;
    std::vector<std::shared_ptr<const TextBitmap>> texts_;
    std::vector<IRect> uiClips_;
    FrameStats stats_;
    int threads_ = 0;
    std::unique_ptr<BandPool> pool_;
};

}  // namespace engine
