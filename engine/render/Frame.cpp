/*
 * Draws one frame in software: the cameras by increasing depth, then the UI on top. For each
 * camera, meshes, lines, trails, sprites and particles are brought into camera space and gathered
 * into an opaque and a transparent list, which are then drawn band by band. Opaque triangles fill
 * the depth buffer first; transparent items are then drawn far to near against it. The lists and
 * buffers are members reused by each camera, so one renderer can draw only one image at a time.
 */
#include "engine/render/Frame.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text.h"

namespace engine {

namespace {

// Row-major 3x3 with a translation: p' = M p + t.
struct Affine {
    float m[3][3];
    Vector3 t;
    Vector3 Apply(const Vector3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    Vector3 Rotate(const Vector3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
};

// World -> camera space (x right, y up, z forward).
Affine ViewOf(const Transform& cam) {
    // A rotation's inverse is its transpose, so the camera's axes become the rows. The translation
    // is minus the rotated position, which puts the camera at zero: an unturned camera at (0, 0,
    // -10) sees the world origin at z = 10.
    Quaternion q = cam.Rotation();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Vector3 p = cam.Position();
    Affine a{{{r.x, r.y, r.z}, {u.x, u.y, u.z}, {f.x, f.y, f.z}}, {}};
    a.t = -a.Rotate(p);
    return a;
}

// Local space of an object -> camera space.
Affine ModelView(const Affine& view, const Transform& t) {
    Quaternion q = t.Rotation();
    Vector3 s = t.LossyScale();
    // Each column is where one scaled local axis ends up in camera space, so Apply takes a mesh
    // vertex there in one step.
    Vector3 cols[3] = {view.Rotate(q * Vector3::right()) * s.x, view.Rotate(q * Vector3::up()) * s.y,
                       view.Rotate(q * Vector3::forward()) * s.z};
    Affine a;
    for (int i = 0; i < 3; ++i) {
        a.m[0][i] = cols[i].x;
        a.m[1][i] = cols[i].y;
        a.m[2][i] = cols[i].z;
    }
    a.t = view.Apply(t.Position());
    return a;
}

struct Projector {
    float fx, fy, halfW, halfH, nearZ, farZ;
    raster::ScreenVertex operator()(const Vector3& c) const {
        return {(fx * c.x / c.z + 1) * halfW, (1 - fy * c.y / c.z) * halfH, 1.0f / c.z};
    }
    // Pixels per world unit at camera distance z.
    float Scale(float z) const { return fy * halfH / z; }
};

// Cuts a polygon to the part in front of the near plane (Sutherland-Hodgman on one plane).
int ClipNear(const Vector3* in, int n, float nearZ, Vector3* out) {
    // A convex polygon gains at most one corner, so out needs room for n + 1 points. A triangle
    // with one corner behind the plane comes out with four points, with two behind with three, and
    // wholly behind with none.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % n];
        bool ina = a.z >= nearZ, inb = b.z >= nearZ;
        if (ina) out[m++] = a;
        if (ina != inb) {
            float t = (nearZ - a.z) / (b.z - a.z);
            out[m++] = Vector3::LerpUnclamped(a, b, t);
        }
    }
    return m;
}

uint32_t Shade(const Color& c, float light) {
    // The light leaves alpha alone, so it cannot move a triangle between the opaque and
    // transparent lists.
    return raster::PackRGBA(raster::ToByte(c.r * light), raster::ToByte(c.g * light), raster::ToByte(c.b * light),
                            raster::ToByte(c.a));
}

bool SamePlace(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// Below this many pixels a frame is drawn in one piece: waking workers would cost more.
constexpr long kBandedPixels = 200000;
// Caps only the automatic choice; a count given to SetThreads is used as it is.
constexpr int kMaxThreads = 8;
constexpr int kMinBandRows = 16;
// A mesh is cut into triangles in parts of at least this many on the workers.
constexpr size_t kTrianglesPerPart = 2048;

}  // namespace

FrameRenderer::FrameRenderer() = default;
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::SetThreads(int threads) {
    // Zero, or a negative count, means an automatic choice. Dropping the pool joins its workers,
    // and Bands builds a new one when it next needs it.
    threads_ = std::max(0, threads);
    pool_.reset();
}

int FrameRenderer::Bands(const RenderImage& img) {
    if (static_cast<long>(img.width) * img.height < kBandedPixels) return 1;
    int threads = threads_;
    if (threads == 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    if (threads <= 1) return 1;
    // The caller works too, so the pool has one thread fewer. A result above 1 means that pool_ is
    // ready, which ForEachBand and DrawCamera rely on. With 8 threads, an image of 1080 rows gets
    // 24 bands.
    if (!pool_ || pool_->Workers() != threads - 1) pool_ = std::make_unique<BandPool>(threads - 1);
    // A few bands per thread, so a band crowded with triangles does not hold the others up.
    return std::clamp(threads * 3, 1, std::max(1, img.height / kMinBandRows));
}

void FrameRenderer::ForEachBand(const RenderImage& img, const std::function<void(const IRect&)>& job) {
    const int bands = Bands(img);
    stats_.bands = std::max(stats_.bands, bands);
    if (bands <= 1) {
        job(IRect::Of(img));
        return;
    }
    // Neighbouring bands share a boundary value, so no row is missed or drawn twice: 1000 rows in
    // 24 bands are split 0 to 41, 41 to 83 and so on. The jobs can therefore write the image and
    // depth without locks.
    pool_->Run(bands, [&](int i) {
        const int y0 = static_cast<int>(static_cast<long>(img.height) * i / bands);
        const int y1 = static_cast<int>(static_cast<long>(img.height) * (i + 1) / bands);
        job(IRect{0, y0, img.width, y1});
    });
}

void FrameRenderer::Render(RenderImage& img) {
    stats_ = {};
    std::vector<Camera*> cams = Camera::AllActive();
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Each clear is done by the bands of the pass that follows it.
    uint32_t clear = raster::PackColor(cams.empty() ? emptyColor : cams.front()->backgroundColor);
    for (size_t i = 0; i < cams.size(); ++i) {
        if (i > 0 && cams[i]->clearBackground) clear = raster::PackColor(cams[i]->backgroundColor);
        // The first camera clears even when its clearBackground is off, so nothing of an earlier
        // frame shows through. A later camera that does not clear draws over the picture so far.
        DrawCamera(img, *cams[i], i == 0 || cams[i]->clearBackground ? &clear : nullptr);
    }
    if (drawUI) ui::CollectDrawList(img.width, img.height, items_);
    else items_.clear();
    // Without a camera this pass runs even with drawUI off: its list is then empty, but it still
    // fills the image with emptyColor.
    if (drawUI || cams.empty()) DrawUI(img, items_, cams.empty() ? &clear : nullptr);
}

void FrameRenderer::DrawCamera(RenderImage& img, const Camera& cam) { DrawCamera(img, cam, nullptr); }

void FrameRenderer::DrawCamera(RenderImage& img, const Camera& cam, const uint32_t* clear) {
    if (img.width <= 0 || img.height <= 0) return;
    ++stats_.cameras;
    depth_.resize(static_cast<size_t>(img.width) * img.height);
    opaque_.clear();
    transparent_.clear();
    const float fov = Mathf::Clamp(cam.fieldOfView, 1.0f, 179.0f);
    const float fy = 1.0f / std::tan(fov * 0.5f * Mathf::Deg2Rad);
    const float aspect = static_cast<float>(img.width) / img.height;
    // The near plane is kept at 1e-3 or beyond, so the divisions by z stay finite.
    const Projector proj{fy / aspect, fy, img.width * 0.5f, img.height * 0.5f,
                         std::max(cam.nearClipPlane, 1e-3f), std::max(cam.farClipPlane, cam.nearClipPlane + 1e-3f)};
    const Affine view = ViewOf(*cam.GetTransform());
    const Vector3 light = view.Rotate(RenderSettings::LightDirection());
    const float ambient = RenderSettings::Ambient();

    // Takes three camera-space corners, cuts them at the near plane and files the pieces by alpha.
    // It writes only to out, so several workers can run it at once on their own parts. A triangle
    // that merely crosses the far plane is kept whole.
    auto emitTriangle = [&](const Vector3* c, uint32_t rgba, GeometryPart& out) {
        // Beyond the far plane or wholly behind the near plane: nothing.
        if (c[0].z > proj.farZ && c[1].z > proj.farZ && c[2].z > proj.farZ) return;
        Vector3 poly[4];
        int n = 3;
        const Vector3* src = c;
        if (c[0].z < proj.nearZ || c[1].z < proj.nearZ || c[2].z < proj.nearZ) {
            n = ClipNear(c, 3, proj.nearZ, poly);
            if (n < 3) return;
            src = poly;
        }
        raster::ScreenVertex sv[4];
        for (int i = 0; i < n; ++i) sv[i] = proj(src[i]);
        for (int i = 1; i + 1 < n; ++i) {
            if ((rgba >> 24) == 255) {
                out.opaque.push_back({{sv[0], sv[i], sv[i + 1]},
                                   rgba,
                                   std::min({sv[0].y, sv[i].y, sv[i + 1].y}),
                                   std::max({sv[0].y, sv[i].y, sv[i + 1].y})});
            } else {
                Transparent t{};
                t.kind = 0;
                t.depth = (src[0].z + src[i].z + src[i + 1].z) / 3;
                t.v[0] = sv[0], t.v[1] = sv[i], t.v[2] = sv[i + 1];
                t.rgba = rgba;
                out.transparent.push_back(t);
            }
            ++out.triangles;
        }
    };

    // Meshes. A large one is transformed and cut into triangles in parts on the workers; the
    // parts are then joined in order, so the lists are the same as from one pass.
    const int workers = Bands(img);
    for (MeshRenderer* mr : FindObjectsOfType<MeshRenderer>()) {
        if (!mr->Enabled() || !mr->visible || mr->vertices.empty() || mr->triangles.size() < 3) continue;
        const Affine mv = ModelView(view, *mr->GetTransform());
        cv_.resize(mr->vertices.size());
        const Color base = mr->EffectiveColor();
        const uint32_t flat = raster::PackColor(base);
        const int nv = static_cast<int>(cv_.size());
        const size_t tris = mr->triangles.size() / 3;
        // Here workers holds the number of bands, not of threads. With 24 of them, 10000 triangles
        // give min(24, 4) = 4 parts, while fewer than 4096 stay in one.
        const int parts = workers > 1 && tris >= 2 * kTrianglesPerPart
                              ? static_cast<int>(std::min<size_t>(workers, tris / kTrianglesPerPart))
                              : 1;
        if (parts_.size() < static_cast<size_t>(parts)) parts_.resize(static_cast<size_t>(parts));
        auto transform = [&](int k) {
            const size_t from = cv_.size() * k / parts, to = cv_.size() * (k + 1) / parts;
            for (size_t i = from; i < to; ++i) cv_[i] = mv.Apply(mr->vertices[i]);
        };
        auto cut = [&](int k) {
            GeometryPart& out = parts_[static_cast<size_t>(k)];
            out.opaque.clear(), out.transparent.clear(), out.triangles = 0;
            // Dividing before the multiplication by 3 keeps each part on a triangle boundary: with
            // 10000 triangles in 4 parts, part 1 takes indices 7500 up to 15000.
            const size_t from = tris * k / parts * 3, to = tris * (k + 1) / parts * 3;
            for (size_t t = from; t < to; t += 3) {
                int i0 = mr->triangles[t], i1 = mr->triangles[t + 1], i2 = mr->triangles[t + 2];
                // A triangle with an index outside the vertices is left out rather than read past
                // the end of cv_.
                if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;
                Vector3 c[3] = {cv_[static_cast<size_t>(i0)], cv_[static_cast<size_t>(i1)], cv_[static_cast<size_t>(i2)]};
                uint32_t rgba = flat;
                if (mr->lit) {
                    // One normal per face, taken after the transform, so uneven scaling needs no
                    // correction. The absolute value lights both sides alike whatever the winding:
                    // ambient 0.4 and a dot product of -0.5 give 0.4 + 0.6 * 0.5 = 0.7.
                    Vector3 nrm = Vector3::Cross(c[1] - c[0], c[2] - c[0]).Normalized();
                    float l = ambient + (1 - ambient) * std::fabs(Vector3::Dot(nrm, light));
                    rgba = Shade(base, l);
                }
                emitTriangle(c, rgba, out);
            }
        };
        if (parts == 1) {
            transform(0);
            cut(0);
        } else {
            // The first Run must end before the second begins, because a triangle may use vertices
            // that another part transforms.
            pool_->Run(parts, transform);
            pool_->Run(parts, cut);
        }
        for (int k = 0; k < parts; ++k) {
            const GeometryPart& part = parts_[static_cast<size_t>(k)];
            opaque_.insert(opaque_.end(), part.opaque.begin(), part.opaque.end());
            transparent_.insert(transparent_.end(), part.transparent.begin(), part.transparent.end());
            stats_.triangles += part.triangles;
        }
    }

    // A strip of quads along camera-space points, `widths` in world units, one colour per segment.
    auto emitStrip = [&](const std::vector<Vector3>& pts, const std::vector<float>& widths,
                         const std::vector<Color>& colors) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vector3 a = pts[i], b = pts[i + 1];
            float wa = widths[i], wb = widths[i + 1];
            if (a.z < proj.nearZ && b.z < proj.nearZ) continue;
            if (a.z < proj.nearZ || b.z < proj.nearZ) {
                // Exactly one end is behind the near plane here. That end moves to the crossing
                // point and takes the width found there.
                float t = (proj.nearZ - a.z) / (b.z - a.z);
                Vector3 m = Vector3::LerpUnclamped(a, b, t);
                float wm = wa + (wb - wa) * t;
                if (a.z < proj.nearZ) a = m, wa = wm; else b = m, wb = wm;
            }
            raster::ScreenVertex sa = proj(a), sb = proj(b);
            float dx = sb.x - sa.x, dy = sb.y - sa.y;
            float len = std::sqrt(dx * dx + dy * dy);
            // Too short on screen to have a direction, and the divisions by len would blow up.
            if (len < 1e-3f) continue;
            float nx = -dy / len, ny = dx / len;
            // At least half a pixel to each side, so a far line thins to one pixel but does not
            // vanish.
            float ha = std::max(0.5f, wa * proj.Scale(a.z) * 0.5f), hb = std::max(0.5f, wb * proj.Scale(b.z) * 0.5f);
            raster::ScreenVertex q[4] = {{sa.x + nx * ha, sa.y + ny * ha, sa.invZ}, {sa.x - nx * ha, sa.y - ny * ha, sa.invZ},
                                         {sb.x - nx * hb, sb.y - ny * hb, sb.invZ}, {sb.x + nx * hb, sb.y + ny * hb, sb.invZ}};
            uint32_t rgba = raster::PackColor(colors[i]);
            if ((rgba >> 24) == 0) continue;
            for (int k = 0; k < 2; ++k) {
                const raster::ScreenVertex& v1 = q[k == 0 ? 1 : 2];
                const raster::ScreenVertex& v2 = q[k == 0 ? 2 : 3];
                if ((rgba >> 24) == 255) {
                    opaque_.push_back({{q[0], v1, v2}, rgba, std::min({q[0].y, v1.y, v2.y}), std::max({q[0].y, v1.y, v2.y})});
                } else {
                    Transparent t{};
                    t.kind = 0;
                    t.depth = (a.z + b.z) * 0.5f;
                    t.v[0] = q[0], t.v[1] = v1, t.v[2] = v2;
                    t.rgba = rgba;
                    transparent_.push_back(t);
                }
            }
        }
    };

    std::vector<Vector3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    for (LineRenderer* lr : FindObjectsOfType<LineRenderer>()) {
        if (!lr->Enabled() || lr->PositionCount() < 2) continue;
        pts.clear(), widths.clear(), colors.clear();
        for (const Vector3& p : lr->WorldPositions()) {
            // A point that is not finite is dropped, and its neighbours are joined directly.
            if (!p.IsFinite()) continue;
            pts.push_back(view.Apply(p));
            widths.push_back(lr->width);
            colors.push_back(lr->color);
        }
        emitStrip(pts, widths, colors);
    }
    const double now = Engine::Current() ? Engine::Current()->TimeSinceStart() : 0.0;
    for (TrailRenderer* tr : FindObjectsOfType<TrailRenderer>()) {
        if (!tr->Enabled() || tr->Points().size() < 2 || !(tr->time > 0)) continue;
        pts.clear(), widths.clear(), colors.clear();
        for (const auto& p : tr->Points()) {
            // Goes from 1 for a new point to 0 at the age tr->time, and thins and fades the trail
            // together: with time 2 and age 0.5, width and alpha are at 75 %.
            float k = Mathf::Clamp01(1.0f - static_cast<float>(now - p.time) / tr->time);
            pts.push_back(view.Apply(p.position));
            widths.push_back(tr->width * k);
            colors.push_back(tr->color.WithAlpha(tr->color.a * k));
        }
        emitStrip(pts, widths, colors);
    }

    for (SpriteRenderer* sr : FindObjectsOfType<SpriteRenderer>()) {
        if (!sr->Enabled() || !sr->visible) continue;
        // Only position and scale are used, so the sprite stands upright facing the viewer however
        // its object is turned.
        Vector3 c = view.Apply(sr->GetTransform()->Position());
        if (c.z < proj.nearZ || c.z > proj.farZ) continue;
        Vector3 s = sr->GetTransform()->LossyScale();
        float px = proj.Scale(c.z);
        float w = std::fabs(sr->size.x * s.x) * px, h = std::fabs(sr->size.y * s.y) * px;
        if (!(w >= 0.5f) || !(h >= 0.5f)) continue;
        raster::ScreenVertex sc = proj(c);
        Transparent t{};
        // Kind 1 is a billboard, kind 0 a triangle. v[0] holds the centre, which the hidden test
        // reads later. Sprites go to this list even with an opaque tint, so they write no depth.
        t.kind = 1;
        t.depth = c.z;
        t.v[0] = sc;
        t.sprite = sr->sprite.get();
        t.sx = sc.x - w / 2, t.sy = sc.y - h / 2, t.sw = w, t.sh = h;
        t.tint = sr->color;
        transparent_.push_back(t);
    }

    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
        if (!ps->Enabled()) continue;
        for (const auto& p : ps->Particles()) {
            Vector3 c = view.Apply(ps->WorldPosition(p));
            if (c.z < proj.nearZ || c.z > proj.farZ) continue;
            float w = p.size * proj.Scale(c.z);
            if (!(w >= 0.5f)) continue;
            raster::ScreenVertex sc = proj(c);
            Transparent t{};
            t.kind = 1;
            t.depth = c.z;
            t.v[0] = sc;
            t.sprite = ps->sprite.get();
            t.sx = sc.x - w / 2, t.sy = sc.y - w / 2, t.sw = w, t.sh = w;
            float fade = 1.0f - p.age / p.lifetime;
            t.tint = ps->startColor.WithAlpha(ps->startColor.a * Mathf::Clamp01(fade));
            transparent_.push_back(t);
        }
    }

    // Opaque pass: clear, depth reset and every opaque triangle, band by band.
    float* const depth = depth_.data();
    ForEachBand(img, [&](const IRect& band) {
        // Clearing inside the same job means that a band needs nothing from the others. Depth
        // holds 1/z, so 0 stands for infinitely far and larger values are nearer.
        for (int y = band.y0; y < band.y1; ++y) {
            if (clear) std::fill_n(img.Row(y), img.width, *clear | 0xFF000000u);
            std::fill_n(depth + static_cast<size_t>(y) * img.width, img.width, 0.0f);
        }
        // One row of slack on each side, so rounding at the edge cannot drop a triangle;
        // FillTriangle gets the band itself as its limit.
        const float top = band.y0 - 1.0f, bottom = band.y1 + 1.0f;
        for (const Opaque& o : opaque_)
            if (o.maxY >= top && o.minY <= bottom)
                raster::FillTriangle(img, depth, o.v[0], o.v[1], o.v[2], o.rgba, true, band);
    });

    // Farthest first, so nearer items blend over those behind them. Being stable, the sort keeps
    // items of equal depth in the order they were gathered.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    // A billboard is hidden when its centre is behind what was drawn there; the opaque pass is
    // complete, and the transparent one writes no depth.
    for (Transparent& t : transparent_) {
        if (t.kind != 1) continue;
        int cx = static_cast<int>(t.v[0].x), cy = static_cast<int>(t.v[0].y);
        // Settled once for the whole billboard, so the bands agree and it is never half hidden. A
        // centre off the image leaves it visible.
        t.hidden = cx >= 0 && cy >= 0 && cx < img.width && cy < img.height &&
                   depth[static_cast<size_t>(cy) * img.width + cx] > t.v[0].invZ;
    }
    if (transparent_.empty()) return;
    ForEachBand(img, [&](const IRect& band) {
        for (const Transparent& t : transparent_) {
            if (t.kind == 0) {
                raster::FillTriangle(img, depth, t.v[0], t.v[1], t.v[2], t.rgba, false, band);
                continue;
            }
            if (t.hidden) continue;
            if (t.sprite)
                raster::BlitSprite(img, *t.sprite, t.sx, t.sy, t.sw, t.sh, 0, 0, 1, 1, t.tint, band);
            else
                raster::FillRect(img, IRect::Covering(t.sx, t.sy, t.sw, t.sh).Intersect(band),
                                 raster::PackColor(t.tint));
        }
    });
}

void FrameRenderer::DrawUI(RenderImage& img, const std::vector<UIDrawItem>& items) { DrawUI(img, items, nullptr); }

void FrameRenderer::DrawUI(RenderImage& img, const std::vector<UIDrawItem>& items, const uint32_t* clear) {
    const IRect full = IRect::Of(img);
    // Clip rectangles, the count and the text masks are settled here, on the calling thread.
    uiClips_.resize(items.size());
    texts_.assign(items.size(), nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        const UIDrawItem& it = items[i];
        IRect clip = it.clip ? IRect::Covering(it.clipX, it.clipY, it.clipW, it.clipH).Intersect(full) : full;
        // An item with no area, no opacity or no visible part gets an empty clip, so nothing is
        // drawn for it. Its entry stays, so uiClips_ and texts_ keep the indices of items.
        if (clip.Empty() || !(it.w > 0) || !(it.h > 0) || it.color.a <= 0) clip = {};
        uiClips_[i] = clip;
        if (clip.Empty()) continue;
        ++stats_.uiItems;
        if (it.kind == UIDrawItem::Text)
            texts_[i] = TextRenderer::Shared().RenderShared(it.text, it.fontSize, it.w, it.alignment);
    }
    ForEachBand(img, [&](const IRect& band) {
        if (clear)
            for (int y = band.y0; y < band.y1; ++y) std::fill_n(img.Row(y), img.width, *clear | 0xFF000000u);
        // Each band goes through the whole list in order, so later items cover earlier ones across
        // band edges as well.
        for (size_t i = 0; i < items.size(); ++i)
            DrawClippedItem(img, items[i], texts_[i].get(), uiClips_[i].Intersect(band));
    });
}

void FrameRenderer::DrawClippedItem(RenderImage& img, const UIDrawItem& it, const TextBitmap* b, const IRect& clip) {
    if (clip.Empty()) return;
    if (!it.clipRound) {
        DrawItem(img, it, b, clip);
        return;
    }
    if (!(it.roundW > 0) || !(it.roundH > 0)) return;
    const float rx = it.roundW * 0.5f, ry = it.roundH * 0.5f;
    const float cx = it.roundX + rx, cy = it.roundY + ry;
    // The round clip is an ellipse inside the round box, applied as one-row clips. For a 10x10 box
    // at (0, 0), row 0 has dy = -0.9 and half about 2.18, which gives x0 = 3 and x1 = 7, so pixels
    // 3 to 6 are drawn.
    for (int y = clip.y0; y < clip.y1; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        if (dy * dy > 1.0f) continue;
        const float half = rx * std::sqrt(1.0f - dy * dy);
        // Pixels x whose centre x + 0.5 lies within [cx - half, cx + half].
        const int x0 = std::max(clip.x0, static_cast<int>(std::ceil(cx - half - 0.5f)));
        const int x1 = std::min(clip.x1, static_cast<int>(std::floor(cx + half - 0.5f)) + 1);
        if (x1 > x0) DrawItem(img, it, b, IRect{x0, y, x1, y + 1});
    }
}

void FrameRenderer::DrawItem(RenderImage& img, const UIDrawItem& it, const TextBitmap* b, const IRect& clip) {
    if (clip.Empty()) return;
    if (it.kind == UIDrawItem::Text) {
        if (!b || b->mask.empty()) return;
        float x = it.x;
        if (it.alignment == 1) x += (it.w - b->width) * 0.5f;
        else if (it.alignment == 2) x += it.w - b->width;
        // Text that fits is centred vertically; taller text starts at the top of the box and runs
        // over at the bottom.
        float y = b->height <= it.h ? it.y + (it.h - b->height) * 0.5f : it.y;
        raster::BlitMask(img, b->mask.data(), b->width, b->height, static_cast<int>(std::lround(x)),
                         static_cast<int>(std::lround(y)), it.color, clip);
        return;
    }
    // fmod keeps the sign and drops whole turns: 720 gives 0 and -450 gives -90. A result just
    // short of 360 also counts as not turned.
    const float rot = std::fmod(it.rotationDeg, 360.0f);
    const bool turned = !SamePlace(rot, 0) && !SamePlace(std::fabs(rot), 360);
    const float amount = Mathf::Clamp01(it.fillAmount);
    if (turned || it.flipX || (it.fillMethod == 3 && amount < 1)) {
        raster::GeneralFill fill{it.fillMethod, it.fillAmount, it.fillOrigin, it.flipX};
        raster::DrawQuad(img, it.x, it.y, it.w, it.h, it.pivotX, it.pivotY, rot, it.sprite.get(), it.color, fill,
                         clip);
        return;
    }
    // Axis aligned: a linear fill is just a smaller rectangle showing part of the sprite.
    float x = it.x, y = it.y, w = it.w, h = it.h, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (it.fillMethod == 1) {
        if (amount <= 0) return;
        // Origin 1 keeps the right part: with w = 100 and amount 0.25, x moves by 75, u0 is 0.75
        // and w becomes 25. Otherwise the left part stays. The texture range shrinks with the
        // rectangle, so the sprite is not squeezed.
        if (it.fillOrigin == 1) x += w * (1 - amount), u0 = 1 - amount;
        else u1 = amount;
        w *= amount;
    } else if (it.fillMethod == 2) {
        if (amount <= 0) return;
        // Origin 1 keeps the top part, any other the bottom part, since y grows downwards.
        if (it.fillOrigin == 1) v1 = amount;
        else y += h * (1 - amount), v0 = 1 - amount;
        h *= amount;
    }
    if (it.sprite)
        raster::BlitSprite(img, *it.sprite, x, y, w, h, u0, v0, u1, v1, it.color, clip);
    else
        raster::FillRect(img, IRect::Covering(x, y, w, h).Intersect(clip), raster::PackColor(it.color));
}

}  // namespace engine
