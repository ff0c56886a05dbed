/*
 * Works out where each graphic of a canvas lands on screen, and serves both drawing and hit
 * testing from that one traversal. Walk descends from the canvas object, accumulating matrix,
 * alpha, clip and raycast blocking, and reports graphics in drawing order. BaseItem turns a visit
 * into a rectangle with pivot and rotation, while Raycast tests a point against the same visits.
 * Matrices have y pointing up from the bottom of the screen, but clips and draw items count y down
 * from the top, so each crossing between them subtracts from the screen height.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIWalk.h"

namespace engine {

namespace {
struct ScreenState {
    int w = 1080, h = 1920;
    float dpi = 440;
};
// The state belongs to the current service registry, so switching registries switches the screen
// size too.
ScreenState& ScreenS() { return ServiceRegistry::Current().Get<ScreenState>(); }
}  // namespace

int UIScreen::Width() { return ScreenS().w; }
int UIScreen::Height() { return ScreenS().h; }
float UIScreen::Dpi() { return ScreenS().dpi; }
void UIScreen::SetSize(int w, int h) {
    // At least one pixel, so the scale computation gets a usable size.
    ScreenS().w = std::max(1, w);
    ScreenS().h = std::max(1, h);
}
// The comparison also fails for NaN, which therefore falls back to 96 as well. That differs from
// the initial 440.
void UIScreen::SetDpi(float dpi) { ScreenS().dpi = dpi > 0 ? dpi : 96.0f; }

void Canvas::Awake() { EnsureRect(GetGameObject()); }

float CanvasScaler::ComputeScale(int w, int h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
    float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving as equal and opposite. For a 1080x1920
    // reference on a 2160x1920 screen with match 0.5, lw is 1 and lh is 0, giving 2^0.5, about
    // 1.41; averaging the ratios would give 1.5.
    return std::pow(2.0f, lw + (lh - lw) * m);
}

float Canvas::ScaleFactor() const {
    auto* s = GetComponent<CanvasScaler>();
    return s ? s->ComputeScale(UIScreen::Width(), UIScreen::Height()) : 1.0f;
}

Vector2 Canvas::CanvasSize() const {
    float s = ScaleFactor();
    // Canvas units, not pixels: a 1080x1920 screen at scale 2 is 540x960.
    return {static_cast<float>(UIScreen::Width()) / s, static_cast<float>(UIScreen::Height()) / s};
}

bool Canvas::IsRootCanvas() const {
    Transform* t = GetTransform();
    // An ancestor canvas counts whether or not it is enabled, so disabling the outer one does not
    // promote the inner one to root.
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent())
        if (p->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (c->Enabled() && c->IsRootCanvas()) out.push_back(c);
    // Canvases with equal order keep the sequence in which they were found.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace ui::detail {

namespace {
ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
    // A clip that is off means unlimited, so the other one applies unchanged.
    if (!a.on) return b;
    if (!b.on) return a;
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Disjoint rectangles give zero size with the clip still on, which hides everything rather
    // than lifting the limit.
    ClipRect out{true, x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    // The innermost ellipse holds (within the rectangles of all).
    const ClipRect& round = b.round ? b : a;
    if (round.round) {
        out.round = true;
        out.ex = round.ex, out.ey = round.ey, out.ew = round.ew, out.eh = round.eh;
    }
    return out;
}

// Takes the bounding box of the four transformed corners, so a rotated mask clips to an upright
// rectangle. On a screen 1920 high, y from 100 to 300 becomes top 1620 and height 200.
ClipRect ClipOf(const Affine2& toPixels, const Rect& r, int screenH) {
    Vector2 p[4] = {toPixels.Apply({r.xMin(), r.yMin()}), toPixels.Apply({r.xMin(), r.yMax()}),
                    toPixels.Apply({r.xMax(), r.yMax()}), toPixels.Apply({r.xMax(), r.yMin()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {true, x0, static_cast<float>(screenH) - y1, x1 - x0, y1 - y0};
}

struct WalkCtx {
    int screenW, screenH;
    const std::function<void(const Visit&)>* fn;
};

// Alpha, clip and blocking are passed by value, so what one child changes cannot leak to its
// siblings. A nested canvas is walked like any other node, with the root canvas's scale still in
// force.
void WalkNode(const WalkCtx& ctx, GameObject* go, const Affine2& parentM, const Rect& parentRect, float alpha,
              ClipRect clip, bool blocks, bool isRoot, const Canvas& canvas) {
    if (!go->ActiveInHierarchy()) return;
    Affine2 m = parentM;
    // An object without a RectTransform hands its parent's matrix and rectangle on to its
    // children.
    Rect r = parentRect;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (rt) {
        if (isRoot) {
            r = rt->rect();
            float s = canvas.ScaleFactor();
            // The root's own position is ignored: its lower-left corner moves to the origin and is
            // then scaled. With x from -540 to 540 and scale 2, the pixels run from 0 to 2160.
            m = Affine2{s, 0, 0, s, 0, 0} * Affine2::TRS({-r.x, -r.y}, 0, {1, 1});
        } else {
            m = parentM * rt->LocalMatrix(parentRect);
            r = rt->RectIn(parentRect);
        }
    }
    for (auto* g : go->GetComponents<CanvasGroup>()) {
        if (!g->Enabled()) continue;
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. Blocking, once switched off by a
        // group, cannot be switched on again further down.
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
    }
    // Kept apart from clip because a mask limits its children, while its own graphic is still
    // drawn with the clip it inherited.
    ClipRect childClip = clip;
    bool clipsChildren = false;
    bool showGraphic = true;
    bool round = false;
    if (auto* mask = go->GetComponent<Mask>(); mask && mask->Enabled()) {
        clipsChildren = true;
        showGraphic = mask->showMaskGraphic;
        round = mask->shape == Mask::Shape::Ellipse;
    }
    // A scroll view clips its content to the viewport even without an explicit mask.
    if (!clipsChildren) {
        for (Transform* t = go->GetTransform(); t && !clipsChildren; t = t->Parent()) {
            auto* sr = t->GetGameObject()->GetComponent<ScrollRect>();
            // Disabled scroll views are passed over; the nearest enabled one, which may be on this
            // very object, settles the question and ends the climb.
            if (!sr || !sr->Enabled()) continue;
            // Without a viewport the scroll view's own rectangle does the clipping.
            RectTransform* vp = sr->viewport ? sr->viewport.Get() : sr->GetComponent<RectTransform>();
            if (vp && vp->GetGameObject() == go) clipsChildren = true;
            break;
        }
    }
    if (clipsChildren && rt) {
        ClipRect own = ClipOf(m, r, ctx.screenH);
        if (round) {
            own.round = true;
            // The ellipse fills the mask's own box and is stored separately, since intersecting
            // with outer clips may shrink the rectangle but must not squash the ellipse.
            own.ex = own.x, own.ey = own.y, own.ew = own.w, own.eh = own.h;
        }
        childClip = Intersect(clip, own);
    }
    // Parents are reported before children and earlier siblings before later ones, so a later
    // visit lies on top. Raycast depends on this order.
    if (showGraphic)
        for (auto* g : go->GetComponents<Graphic>())
            if (g->Enabled()) (*ctx.fn)(Visit{g, rt, m, r, alpha, clip, blocks});
    for (Transform* ch : go->GetTransform()->Children())
        WalkNode(ctx, ch->GetGameObject(), m, r, alpha, childClip, blocks, false, canvas);
}
}  // namespace

void Walk(const Canvas& canvas, int screenW, int screenH, const std::function<void(const Visit&)>& fn) {
    // The context only points at fn, which is enough because the walk ends before this function
    // returns.
    WalkCtx ctx{screenW, screenH, &fn};
    WalkNode(ctx, canvas.GetGameObject(), Affine2{}, Rect{}, 1.0f, ClipRect{}, true, true, canvas);
}

UIDrawItem BaseItem(const Visit& v, int screenH) {
    UIDrawItem it;
    const Affine2& m = v.toPixels;
    // The local origin is the pivot, so this is the point the item turns around.
    Vector2 p = m.Apply({0, 0});
    // The lengths of the transformed axes give the scale without the rotation.
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    float w = v.rect.width * sx, h = v.rect.height * sy;
    // The pivot as a fraction of the width: x = -20 with width 100 gives 0.2. An empty rectangle
    // takes the middle to avoid dividing by zero.
    float px = v.rect.width != 0 ? -v.rect.x / v.rect.width : 0.5f;
    float pyUp = v.rect.height != 0 ? -v.rect.y / v.rect.height : 0.5f;
    // A mirrored transform (negative determinant) is a turn of the mirrored rectangle: its left
    // edge shows on the right, so the pivot sits that far from the drawn left edge.
    it.flipX = m.a * m.d - m.b * m.c < 0;
    it.rotationDeg = (it.flipX ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a)) * Mathf::Rad2Deg;
    // A pivot at 0.2 from the left is at 0.8 once mirrored.
    if (it.flipX) px = 1.0f - px;
    it.w = w;
    it.h = h;
    it.x = p.x - px * w;
    // With screen height 1920, pivot at y 500, pyUp 0.25 and height 200, the top edge is 1420 -
    // 150 = 1270.
    it.y = (static_cast<float>(screenH) - p.y) - (1.0f - pyUp) * h;
    it.pivotX = px;
    it.pivotY = 1.0f - pyUp;
    if (v.clip.on) {
        it.clip = true;
        it.clipX = v.clip.x;
        it.clipY = v.clip.y;
        it.clipW = v.clip.w;
        it.clipH = v.clip.h;
        if (v.clip.round) {
            it.clipRound = true;
            it.roundX = v.clip.ex, it.roundY = v.clip.ey, it.roundW = v.clip.ew, it.roundH = v.clip.eh;
        }
    }
    return it;
}

}  // namespace ui::detail

std::vector<RaycastResult> GraphicRaycaster::Raycast(Vector2 screenPos) const {
    std::vector<RaycastResult> hits;
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !IsActiveAndEnabled() || !canvas->Enabled()) return hits;
    const int sw = UIScreen::Width(), sh = UIScreen::Height();
    int depth = 0;
    ui::detail::Walk(*canvas, sw, sh, [&](const ui::detail::Visit& v) {
        // Counted before any test, so depth is the place among all visited graphics, not just
        // those hit.
        ++depth;
        if (!v.graphic->raycastTarget || !v.blocksRaycasts) return;
        // Clips are measured from the top, so the y of the point is flipped for this test but not
        // for the local one below.
        if (!v.clip.Contains(screenPos.x, static_cast<float>(sh) - screenPos.y)) return;
        if (!v.toPixels.Invertible()) return;  // scaled to nothing: not there to be hit
        Vector2 local = v.toPixels.Inverse().Apply(screenPos);
        if (!v.rect.Contains(local)) return;
        // A negative determinant means the graphic appears mirrored.
        if (ignoreReversedGraphics && (v.toPixels.a * v.toPixels.d - v.toPixels.b * v.toPixels.c) < 0) return;
        GameObject* go = v.graphic->GetGameObject();
        hits.push_back({go, const_cast<Graphic*>(v.graphic), go->Tag(), depth, canvas->sortingOrder, screenPos});
    });
    // The graphic drawn last comes first in the result.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    return hits;
}

namespace ui {
// Results are grouped by canvas and not sorted across them: any hit on a higher canvas precedes
// all hits on a lower one, whatever their depths. Among canvases of equal order, the one later in
// RootCanvases is asked first.
std::vector<RaycastResult> RaycastAll(Vector2 screenPos) {
    std::vector<RaycastResult> all;
    auto canvases = Canvas::RootCanvases();
    // Highest sorting order is on top, so it is asked first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto* rc = (*it)->GetComponent<GraphicRaycaster>();
        if (!rc || !rc->Enabled()) continue;
        auto hits = rc->Raycast(screenPos);
        all.insert(all.end(), hits.begin(), hits.end());
    }
    return all;
}
}  // namespace ui

}  // namespace engine
