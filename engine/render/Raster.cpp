/*
 * Draws rectangles, sprites, turned quads, masks and triangles into a 32-bit pixel buffer with red
 * in the lowest byte and alpha in the highest. Apart from the full clear, each routine first cuts
 * its area to the image, and to the caller's clip where it takes one, then replaces or blends the
 * pixels left. A pixel belongs to a shape when its centre lies in a half-open range, so shapes
 * that meet at an edge do not both claim it. Nothing is kept between calls: results go to the
 * image and, for triangles, to the caller's depth array.
 */
#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// Negative sizes become 0. Earlier contents are lost, since every pixel is reset to opaque black.
void RenderImage::Resize(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
}

// Rectangles that do not overlap give an inverted result (x1 below x0), so callers test Empty()
// before using it as a loop range or a width.
IRect IRect::Intersect(const IRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {
// Pixel index range whose centres (i + 0.5) lie in [a, b).
inline int FirstCentre(float a) { return static_cast<int>(std::ceil(a - 0.5f)); }
// Converting an out-of-range float to int is undefined, so the value is limited first. The negated
// comparison also catches NaN, and the limit of 1e8 lets two results be subtracted without
// overflow.
inline int ClampInt(float v) {
    if (!(v > -1e8f)) return -100000000;
    if (v > 1e8f) return 100000000;
    return static_cast<int>(v);
}
}  // namespace

IRect IRect::Covering(float x, float y, float w, float h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return {};
    return {ClampInt(std::ceil(x - 0.5f)), ClampInt(std::ceil(y - 0.5f)), ClampInt(std::ceil(x + w - 0.5f)),
            ClampInt(std::ceil(y + h - 0.5f))};
}

namespace raster {

namespace {

// dst := src * a + dst * (1 - a), a in 0..255; two channels per multiply. The frame stays opaque.
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
    const uint32_t ia = 255 - a;
    // Red and blue sit 16 bits apart in one word. Their weighted sums reach at most 255 * 255 =
    // 65025, so neither spills into the other.
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia;
    uint32_t g = (src & 0x00FF00u) * a + (dst & 0x00FF00u) * ia;
    // Divides by 255 with shifts: 65025 + 128 + 254 = 65407, whose high byte is 255, so white
    // blended over white stays white.
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 0x00008000u + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    return rb | g | 0xFF000000u;
}

inline uint32_t Mul8(uint32_t a, uint32_t b) {  // a*b/255, rounded
    // With b = 255 the result is a itself, so a white tint changes nothing.
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Texel times a tint (each channel 0..255).
inline uint32_t Tint(uint32_t t, uint32_t tr, uint32_t tg, uint32_t tb, uint32_t ta) {
    return Mul8(t & 0xFF, tr) | (Mul8((t >> 8) & 0xFF, tg) << 8) | (Mul8((t >> 16) & 0xFF, tb) << 16) |
           (Mul8(t >> 24, ta) << 24);
}

inline void Put(uint32_t& d, uint32_t texel) {
    // Alpha picks the path: 0 leaves the pixel alone, 255 replaces it without reading it, and
    // values between blend.
    uint32_t a = texel >> 24;
    if (a == 0) return;
    d = a == 255 ? (texel | 0xFF000000u) : Blend(d, texel, a);
}

}  // namespace

void Clear(RenderImage& img, uint32_t rgba) { std::fill(img.pixels.begin(), img.pixels.end(), rgba | 0xFF000000u); }

void FillRect(RenderImage& img, const IRect& rr, uint32_t rgba) {
    IRect r = rr.Intersect(IRect::Of(img));
    if (r.Empty()) return;
    const uint32_t a = rgba >> 24;
    if (a == 0) return;
    const int n = r.x1 - r.x0;
    if (a == 255) {
        for (int y = r.y0; y < r.y1; ++y) std::fill_n(img.Row(y) + r.x0, n, rgba);
        return;
    }
    // Pre-multiply the source once; each pixel then costs one multiply pair.
    const uint32_t ia = 255 - a;
    // The rounding half is folded in here too. Channel 200 at alpha 128 over 100 gives 25600 + 128
    // + 12700 = 38428, and the shifts below turn that into 150.
    const uint32_t srb = (rgba & 0xFF00FFu) * a + 0x00800080u, sg = (rgba & 0x00FF00u) * a + 0x00008000u;
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* p = img.Row(y) + r.x0;
        for (int i = 0; i < n; ++i) {
            uint32_t d = p[i];
            uint32_t rb = srb + (d & 0xFF00FFu) * ia;
            uint32_t g = sg + (d & 0x00FF00u) * ia;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
            p[i] = rb | g | 0xFF000000u;
        }
    }
}

// Texture positions are measured from the uncut dx and dy, so a clip hides pixels without shifting
// the picture. Calls with different clips therefore fit together.
void BlitSprite(RenderImage& img, const Sprite& s, float dx, float dy, float dw, float dh, float u0, float v0,
                float u1, float v1, const Color& tint, const IRect& clip) {
    if (s.width <= 0 || s.height <= 0 || s.rgba.size() < static_cast<size_t>(s.width) * s.height * 4) return;
    // Written as negations so that NaN sizes are refused as well.
    if (!(dw > 0) || !(dh > 0)) return;
    IRect r = IRect::Covering(dx, dy, dw, dh).Intersect(clip).Intersect(IRect::Of(img));
    if (r.Empty()) return;
    const uint32_t tr = ToByte(tint.r), tg = ToByte(tint.g), tb = ToByte(tint.b), ta = ToByte(tint.a);
    if (ta == 0) return;
    const bool plain = tr == 255 && tg == 255 && tb == 255 && ta == 255;
    const uint32_t* tex = reinterpret_cast<const uint32_t*>(s.rgba.data());
    // 16.16 texel coordinates of the pixel centres.
    const double su = (static_cast<double>(u1) - u0) * s.width / dw;
    const double sv = (static_cast<double>(v1) - v0) * s.height / dh;
    const int64_t uStep = static_cast<int64_t>(su * 65536.0);
    const int64_t uStart = static_cast<int64_t>((u0 * s.width + (r.x0 + 0.5 - dx) * su) * 65536.0);
    const int64_t maxU = static_cast<int64_t>(s.width - 1), maxV = s.height - 1;
    const int n = r.x1 - r.x0;
    // Filtering needs both axes below 0.6 texels per pixel, about 1.7 times magnification.
    // Otherwise the nearest-texel loops below run.
    if (su < 0.6 && sv < 0.6) {
        // Strongly magnified (a logo on a big screen): filter between texels so edges stay smooth.
        // Weights are applied to alpha-premultiplied texels so transparent texels add no colour.
        for (int y = r.y0; y < r.y1; ++y) {
            const double fv = v0 * s.height + (y + 0.5 - dy) * sv - 0.5;
            const int64_t y0 = static_cast<int64_t>(std::floor(fv));
            const uint32_t wy = static_cast<uint32_t>((fv - static_cast<double>(y0)) * 256.0);
            // Clamping repeats the border row when a sample falls half a texel outside the sprite.
            const uint32_t* rowA = tex + std::clamp<int64_t>(y0, 0, maxV) * s.width;
            const uint32_t* rowB = tex + std::clamp<int64_t>(y0 + 1, 0, maxV) * s.width;
            uint32_t* p = img.Row(y) + r.x0;
            for (int i = 0; i < n; ++i) {
                // The final 0.5 measures from texel centres. At su = 0.5, with u0 = 0 and dx on a
                // pixel edge, the second pixel gives 1.5 * 0.5 - 0.5 = 0.25, so wx is 64: three
                // quarters of texel 0 and one quarter of texel 1.
                const double fu = u0 * s.width + (r.x0 + i + 0.5 - dx) * su - 0.5;
                const int64_t x0 = static_cast<int64_t>(std::floor(fu));
                const uint32_t wx = static_cast<uint32_t>((fu - static_cast<double>(x0)) * 256.0);
                const int64_t xa = std::clamp<int64_t>(x0, 0, maxU), xb = std::clamp<int64_t>(x0 + 1, 0, maxU);
                const uint32_t t[4] = {rowA[xa], rowA[xb], rowB[xa], rowB[xb]};
                // The four weights add up to 65536, which is why the alpha sum is shifted down by
                // 16 below.
                const uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
                uint64_t acc[4] = {0, 0, 0, 0};  // premultiplied r, g, b, and alpha, by weight
                for (int k = 0; k < 4; ++k) {
                    const uint64_t wa = static_cast<uint64_t>(w[k]) * (t[k] >> 24);
                    if (wa == 0) continue;
                    acc[0] += (t[k] & 0xFF) * wa;
                    acc[1] += ((t[k] >> 8) & 0xFF) * wa;
                    acc[2] += ((t[k] >> 16) & 0xFF) * wa;
                    acc[3] += wa;
                }
                const uint32_t a = static_cast<uint32_t>((acc[3] + 32768) >> 16);
                // This also guarantees that acc[3] is not zero in the divisions that follow.
                if (a == 0) continue;
                // Back to straight colour for the shared blend and tint.
                const uint32_t cr = static_cast<uint32_t>(std::min<uint64_t>(255, (acc[0] + acc[3] / 2) / acc[3]));
                const uint32_t cg = static_cast<uint32_t>(std::min<uint64_t>(255, (acc[1] + acc[3] / 2) / acc[3]));
                const uint32_t cb = static_cast<uint32_t>(std::min<uint64_t>(255, (acc[2] + acc[3] / 2) / acc[3]));
                uint32_t c = cr | (cg << 8) | (cb << 16) | (a << 24);
                Put(p[i], plain ? c : Tint(c, tr, tg, tb, ta));
            }
        }
        return;
    }
    for (int y = r.y0; y < r.y1; ++y) {
        int64_t ty = static_cast<int64_t>(std::floor(v0 * s.height + (y + 0.5 - dy) * sv));
        ty = std::clamp<int64_t>(ty, 0, maxV);
        const uint32_t* trow = tex + ty * s.width;
        uint32_t* p = img.Row(y) + r.x0;
        int64_t u = uStart;
        if (plain) {
            // The shift by 16 drops the fraction of u, and the clamp holds the index inside the
            // row if rounding carries it past an end.
            for (int i = 0; i < n; ++i, u += uStep) {
                int64_t tx = std::clamp<int64_t>(u >> 16, 0, maxU);
                Put(p[i], trow[tx]);
            }
        } else {
            for (int i = 0; i < n; ++i, u += uStep) {
                int64_t tx = std::clamp<int64_t>(u >> 16, 0, maxU);
                uint32_t t = trow[tx];
                if ((t >> 24) == 0) continue;
                Put(p[i], Tint(t, tr, tg, tb, ta));
            }
        }
    }
}

// Works backwards from the screen: for each pixel in the turned rectangle's bounding box, it turns
// the centre back into the unturned rectangle, tests it against the fill there and looks up the
// texel. This leaves no holes at any angle.
void DrawQuad(RenderImage& img, float x, float y, float w, float h, float pivotX, float pivotY, float degrees,
              const Sprite* sprite, const Color& tint, const GeneralFill& fill, const IRect& clip) {
    if (!(w > 0) || !(h > 0) || !std::isfinite(degrees)) return;
    // A sprite with too little data is treated as none, so the quad is drawn in the plain tint
    // instead of being skipped.
    if (sprite && (sprite->width <= 0 || sprite->height <= 0 ||
                   sprite->rgba.size() < static_cast<size_t>(sprite->width) * sprite->height * 4))
        sprite = nullptr;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (fill.method != 0 && amount <= 0) return;
    const float rad = degrees * 3.14159265f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float pxw = x + pivotX * w, pyw = y + pivotY * h;  // pivot on screen
    const float plx = pivotX * w, ply = pivotY * h;          // pivot in the rectangle
    // Screen bounding box of the turned rectangle.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    const float cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        float lx = cx[i] - plx, ly = cy[i] - ply;
        // Positive angles turn counter-clockwise on screen: at 90 degrees a point to the right of
        // the pivot moves to a smaller y. The pixel loop applies the inverse, so the signs in both
        // places must change together.
        float sx = pxw + lx * cs + ly * sn, sy = pyw - lx * sn + ly * cs;
        minX = std::min(minX, sx), maxX = std::max(maxX, sx), minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
    IRect r = IRect::Covering(minX, minY, maxX - minX, maxY - minY).Intersect(clip).Intersect(IRect::Of(img));
    if (r.Empty()) return;
    // Part of the rectangle kept by a linear fill, in local coordinates.
    float lx0 = 0, lx1 = w, ly0 = 0, ly1 = h;
    if (fill.method == 1) {
        // With w = 200 and amount = 0.25, origin 1 keeps 150 to 200 and other origins keep 0 to
        // 50.
        if (fill.origin == 1) lx0 = w * (1 - amount); else lx1 = w * amount;
    } else if (fill.method == 2) {
        // Local y grows downward, so origin 1 keeps the top part and other origins the bottom.
        if (fill.origin == 1) ly1 = h * amount; else ly0 = h * (1 - amount);
    }
    // A full circle hides nothing, so the angle test per pixel is left out.
    const bool radial = fill.method == 3 && amount < 1;
    // Clockwise sweep from the origin side: bottom, right, top, left.
    static const float kOriginAngle[4] = {-90, 0, 90, 180};
    const float originDeg = kOriginAngle[std::clamp(fill.origin, 0, 3)];
    const float sweep = amount * 360.0f;

    const uint32_t tr = ToByte(tint.r), tg = ToByte(tint.g), tb = ToByte(tint.b), ta = ToByte(tint.a);
    if (ta == 0) return;
    const uint32_t solid = PackRGBA(static_cast<uint8_t>(tr), static_cast<uint8_t>(tg), static_cast<uint8_t>(tb),
                                    static_cast<uint8_t>(ta));
    const uint32_t* tex = sprite ? reinterpret_cast<const uint32_t*>(sprite->rgba.data()) : nullptr;
    const float tsx = sprite ? sprite->width / w : 0, tsy = sprite ? sprite->height / h : 0;
    for (int py = r.y0; py < r.y1; ++py) {
        uint32_t* row = img.Row(py);
        const float dyc = py + 0.5f - pyw;
        for (int px = r.x0; px < r.x1; ++px) {
            const float dxc = px + 0.5f - pxw;
            // Screen offset back into the unturned rectangle.
            const float tx0 = dxc * cs - dyc * sn + plx;
            // Mirroring comes before the fill tests, so the filled side is mirrored along with the
            // picture.
            const float lx = fill.flipX ? w - tx0 : tx0;
            const float ly = dxc * sn + dyc * cs + ply;
            if (lx < lx0 || lx >= lx1 || ly < ly0 || ly >= ly1) continue;
            if (radial) {
                float vx = lx - w * 0.5f, vy = h * 0.5f - ly;
                // Subtracting from the origin angle makes the value grow clockwise. From the
                // bottom (-90), a pixel straight left of the centre is at 180, giving -270,
                // wrapped to 90, so it shows once amount reaches 0.25.
                float a = originDeg - std::atan2(vy, vx) * 57.2957795f;
                a = std::fmod(a, 360.0f);
                if (a < 0) a += 360.0f;
                if (a > sweep) continue;
            }
            uint32_t c = solid;
            if (tex) {
                // The clamp covers products that round up to the sprite's width at the far edge.
                int tx = std::clamp(static_cast<int>(lx * tsx), 0, sprite->width - 1);
                int ty = std::clamp(static_cast<int>(ly * tsy), 0, sprite->height - 1);
                c = tex[ty * sprite->width + tx];
                if ((c >> 24) == 0) continue;
                c = Tint(c, tr, tg, tb, ta);
            }
            Put(row[px], c);
        }
    }
}

// The mask holds one coverage byte per pixel in rows of mw bytes, and is drawn at its own size
// without scaling.
void BlitMask(RenderImage& img, const uint8_t* mask, int mw, int mh, int dx, int dy, const Color& col,
              const IRect& clip) {
    if (!mask || mw <= 0 || mh <= 0) return;
    IRect r = IRect{dx, dy, dx + mw, dy + mh}.Intersect(clip).Intersect(IRect::Of(img));
    if (r.Empty()) return;
    const uint32_t ca = ToByte(col.a);
    if (ca == 0) return;
    // Packed as opaque because the colour's alpha is multiplied into the coverage instead.
    const uint32_t src = PackRGBA(ToByte(col.r), ToByte(col.g), ToByte(col.b), 255);
    for (int y = r.y0; y < r.y1; ++y) {
        // When clipping cuts the top or left, the same number of mask rows and bytes is skipped,
        // so the rest stays in place.
        const uint8_t* m = mask + static_cast<size_t>(y - dy) * mw + (r.x0 - dx);
        uint32_t* p = img.Row(y) + r.x0;
        const int n = r.x1 - r.x0;
        for (int i = 0; i < n; ++i) {
            uint32_t a = m[i];
            if (a == 0) continue;
            // Coverage 128 with colour alpha 128 gives 64.
            if (ca != 255) a = Mul8(a, ca);
            p[i] = a == 255 ? src : Blend(p[i], src, a);
        }
    }
}

// Depth values are 1/z, so a larger number is nearer. The depth array needs one float per image
// pixel in rows of img.width, or may be null to paint without testing.
void FillTriangle(RenderImage& img, float* depth, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, uint32_t rgba, bool writeDepth, const IRect& clip) {
    const ScreenVertex* v[3] = {&a, &b, &c};
    for (auto* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->invZ)) return;
    // Sorted by y, v0 is the top vertex and v2 the bottom one. The winding of the input therefore
    // does not matter.
    std::sort(v, v + 3, [](const ScreenVertex* l, const ScreenVertex* r) { return l->y < r->y; });
    const ScreenVertex &v0 = *v[0], &v1 = *v[1], &v2 = *v[2];
    const float area = (v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y);
    // Besides protecting the divisions by area, this ensures v2.y is above v0.y in value: if they
    // were equal, all three heights would match and the area would be 0. The long edge's slope
    // relies on that.
    if (std::fabs(area) < 1e-8f) return;
    const uint32_t alpha = rgba >> 24;
    if (alpha == 0) return;
    // 1/z is linear on screen: a plane over (x, y).
    const float dzdx = ((v1.invZ - v0.invZ) * (v2.y - v0.y) - (v2.invZ - v0.invZ) * (v1.y - v0.y)) / area;
    const float dzdy = ((v2.invZ - v0.invZ) * (v1.x - v0.x) - (v1.invZ - v0.invZ) * (v2.x - v0.x)) / area;
    IRect bounds = clip.Intersect(IRect::Of(img));
    // Coordinates are limited to 1e7 either way before the conversion to int. The first row is
    // included and yEnd is not.
    int yStart = std::max(bounds.y0, FirstCentre(std::max(v0.y, -1e7f)));
    int yEnd = std::min(bounds.y1, FirstCentre(std::min(v2.y, 1e7f)));
    // Every edge is walked the same way (from its upper end, by its slope), so two triangles that
    // share an edge agree on it to the bit: no pixel is left out or drawn twice between them.
    const float longDx = (v2.x - v0.x) / (v2.y - v0.y);
    // A flat top leaves this slope at 0, which does no harm, as no row centre in range lies above
    // v1.y then. A flat bottom likewise never uses lowerDx.
    const float upperDx = v1.y - v0.y > 0 ? (v1.x - v0.x) / (v1.y - v0.y) : 0.0f;
    const float lowerDx = v2.y - v1.y > 0 ? (v2.x - v1.x) / (v2.y - v1.y) : 0.0f;
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = y + 0.5f;
        // Computed from the vertex for every row, not by adding a step, so a clip that starts
        // further down finds the same edge.
        float xl = v0.x + (yc - v0.y) * longDx;
        float xr = yc < v1.y ? v0.x + (yc - v0.y) * upperDx : v1.x + (yc - v1.y) * lowerDx;
        // The long edge may lie on either side, depending on where v1 is.
        if (xl > xr) std::swap(xl, xr);
        int x0 = std::max(bounds.x0, FirstCentre(std::max(xl, -1e7f)));
        int x1 = std::min(bounds.x1, FirstCentre(std::min(xr, 1e7f)));
        if (x0 >= x1) continue;
        uint32_t* p = img.Row(y);
        // Taken at the centre of the first pixel left after clipping, to which the loops below add
        // i * dzdx.
        float z = v0.invZ + (x0 + 0.5f - v0.x) * dzdx + (yc - v0.y) * dzdy;
        if (!depth) {
            if (alpha == 255)
                std::fill(p + x0, p + x1, rgba);
            else
                for (int x = x0; x < x1; ++x) p[x] = Blend(p[x], rgba, alpha);
            continue;
        }
        // Each pixel's depth comes straight from the plane (not from a running sum), so every
        // pixel of a span is independent and the loops below vectorise; both are selects rather
        // than branches for the same reason.
        float* d = depth + static_cast<size_t>(y) * img.width + x0;
        uint32_t* q = p + x0;
        const int n = x1 - x0;
        if (writeDepth && alpha == 255) {
            for (int i = 0; i < n; ++i) {
                const float zi = z + static_cast<float>(i) * dzdx;
                const float di = d[i];
                // A mask of all ones keeps the old colour and 0 takes the new one. Equal depth
                // keeps what is already there, so the triangle drawn first wins.
                const uint32_t keep = zi > di ? 0u : ~0u;
                d[i] = zi > di ? zi : di;
                q[i] = (q[i] & keep) | (rgba & ~keep);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const float zi = z + static_cast<float>(i) * dzdx;
                const bool nearer = zi > d[i];
                // The blend is computed for hidden pixels too and then dropped by the select.
                const uint32_t c = alpha == 255 ? rgba : Blend(q[i], rgba, alpha);
                // With writeDepth off, the triangle is still hidden by nearer ones but does not
                // hide what is drawn after it.
                if (writeDepth) d[i] = nearer ? zi : d[i];
                q[i] = nearer ? c : q[i];
            }
        }
    }
}

}  // namespace raster

}  // namespace engine
