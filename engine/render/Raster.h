#pragma once
// The software rasteriser behind every renderer: an RGBA image, span fills, sprite blits, text
// masks and depth-tested triangles. Plain functions over rows so the inner loops stay tight.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

// Pixels are 32-bit words whose bytes in memory are R, G, B, A (PNG order, SDL's RGBA32).
struct RenderImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h);
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// Half-open pixel rectangle [x0,x1) x [y0,y1).
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    IRect Intersect(const IRect& o) const;
    static IRect Of(const RenderImage& img) { return {0, 0, img.width, img.height}; }
    // The pixels whose centres lie inside the float rectangle.
    static IRect Covering(float x, float y, float w, float h);
};

namespace raster {

inline uint8_t ToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}
inline uint32_t PackColor(const Color& c) { return PackRGBA(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

void Clear(RenderImage& img, uint32_t rgba);
// Fills with one colour, blending when its alpha is below 255.
void FillRect(RenderImage& img, const IRect& r, uint32_t rgba);

// Axis-aligned sprite into the float rectangle (dx,dy,dw,dh). (u0,v0)-(u1,v1) is the part of the
// sprite shown, in 0..1 of its size, v down. Nearest sampling, tinted, clipped to `clip`.
void BlitSprite(RenderImage& img, const Sprite& s, float dx, float dy, float dw, float dh, float u0, float v0,
                float u1, float v1, const Color& tint, const IRect& clip);

// A rectangle of local size (w,h) placed with its pivot at screen point (px,py), turned by `degrees`
// counter-clockwise as seen on screen. Optionally sprite-filled and cut by a fill (see GeneralFill).
struct GeneralFill {
    int method = 0;     // 0 none, 1 horizontal, 2 vertical, 3 radial360
    float amount = 1;
    int origin = 0;
    bool flipX = false;  // the sprite and the fill mirrored left to right
};
void DrawQuad(RenderImage& img, float x, float y, float w, float h, float pivotX, float pivotY, float degrees,
              const Sprite* sprite, const Color& tint, const GeneralFill& fill, const IRect& clip);

// An 8-bit coverage mask (text) at integer position, in one colour.
void BlitMask(RenderImage& img, const uint8_t* mask, int mw, int mh, int dx, int dy, const Color& c,
              const IRect& clip);

// A triangle vertex on screen: pixels (y down) and 1/z for the depth test (larger is nearer).
struct ScreenVertex {
    float x, y, invZ;
};
// Fills a triangle. With a depth buffer, pixels behind what is drawn are skipped; `writeDepth`
// stores the triangle's depth. Alpha below 255 blends.
void FillTriangle(RenderImage& img, float* depth, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, uint32_t rgba, bool writeDepth, const IRect& clip);

}  // namespace raster

}  // namespace engine
