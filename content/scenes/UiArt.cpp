/*
 * Paints the UI's sprites from formulas and adds them to the sprite library under "UI/" names.
 * Each shader lambda maps a pixel position to a colour; RoundedRectInside gives the distance to a
 * panel, button or bar outline, and Edge turns such a distance into alpha for a soft rim. Images
 * look sprites up by name when they are made, so the scene builders call RegisterUiSprites before
 * adding any.
 */
#include "content/scenes/UiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/ui/Sprite.h"

namespace golf::content {

namespace {
using engine::Color;
using engine::Sprite;

// A sprite from a per-pixel shader returning colour with coverage in alpha.
std::shared_ptr<engine::Sprite> Draw(const std::string& name, int w, int h, const std::function<Color(float, float)>& px) {
    return engine::Sprite::Paint(name, w, h, px);
}

// Coverage of a disc or ring edge, one pixel wide, for smooth outlines.
float Edge(float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); }

// Signed distance to the outline of a w by h rectangle with corner radius r: positive inside, 0 on
// the edge, negative outside. For 128x128 with r 24 the centre gives 64, the middle of a side 0
// and the corner point (0, 0) about -9.9. r must not exceed half the shorter side.
float RoundedRectInside(float x, float y, float w, float h, float r) {
    float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - r);
    float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return r - outside;
}
}  // namespace

void RegisterUiSprites() {
    // The logo stands for the whole set: while it is in the library, nothing is painted again.
    if (engine::SpriteLibrary::Find("UI/Logo")) return;
    // The logo: a ball on a tee in front of a flag, inside a green disc.
    engine::SpriteLibrary::Add(Draw("UI/Logo", 256, 256, [](float x, float y) {
        const float cx = 128, cy = 128;
        float d = std::hypot(x - cx, y - cy);
        Color c(0.13f, 0.55f, 0.25f, Edge(120 - d));
        if (d < 120 && d > 110) c = Color(1, 1, 1, 1);
        // flag pole and pennant
        if (x > 150 && x < 156 && y > 50 && y < 180) c = Color(0.95f, 0.95f, 0.95f, 1);
        // The pennant tapers from 40 pixels high at the pole to under 1 near x 205. Later shapes
        // overwrite earlier ones, so the order of these tests is the drawing order.
        if (x >= 156 && x < 205 && y > 50 && y < 90 && (y - 50) < 40 - (x - 156) * 0.8f) c = Color(0.9f, 0.15f, 0.15f, 1);
        // ball
        float db = std::hypot(x - 105, y - 160);
        if (db < 28) c = Color(1, 1, 1, 1) * Color(1 - 0.15f * (db / 28), 1 - 0.15f * (db / 28), 1 - 0.1f * (db / 28), 1);
        // tee
        if (std::fabs(x - 105) < 6 - (y - 188) * 0.1f && y >= 188 && y < 215) c = Color(0.95f, 0.8f, 0.4f, 1);
        return c;
    }));
    engine::SpriteLibrary::Add(Draw("UI/Backdrop", 64, 128, [](float, float y) {
        float t = y / 128.0f;
        return Color(0.05f + 0.08f * t, 0.25f + 0.25f * t, 0.12f + 0.1f * t, 1);
    }));
    engine::SpriteLibrary::Add(Draw("UI/Panel", 128, 128, [](float x, float y) {
        float in = RoundedRectInside(x, y, 128, 128, 24);
        Color c(1, 1, 1, Edge(in));
        if (in < 4) c = Color(0.8f, 0.85f, 0.9f, Edge(in));
        return c;
    }));
    engine::SpriteLibrary::Add(Draw("UI/Button", 128, 64, [](float x, float y) {
        float in = RoundedRectInside(x, y, 128, 64, 28);
        float shade = 1.0f - 0.25f * (y / 64.0f);
        return Color(shade, shade, shade, Edge(in));
    }));
    engine::SpriteLibrary::Add(Draw("UI/BarFrame", 128, 32, [](float x, float y) {
        float in = RoundedRectInside(x, y, 128, 32, 15);
        return Color(0.1f, 0.1f, 0.1f, Edge(in) * 0.6f);
    }));
    engine::SpriteLibrary::Add(Draw("UI/BarFill", 128, 32, [](float x, float y) {
        float in = RoundedRectInside(x, y, 128, 32, 15);
        float shade = 1.0f - 0.3f * (y / 32.0f);
        return Color(0.95f * shade, 0.8f * shade, 0.2f * shade, Edge(in));
    }));
    engine::SpriteLibrary::Add(Draw("UI/Spinner", 96, 96, [](float x, float y) {
        float d = std::hypot(x - 48, y - 48);
        float ring = std::min(Edge(44 - d), Edge(d - 32));
        float a = std::atan2(y - 48, x - 48);
        float sweep = (a + 3.14159265f) / (2 * 3.14159265f);  // 0..1 round the ring
        // Alpha climbs from 0.15 to 1 round the ring and drops back at the left, where atan2
        // wraps. At the right the angle is 0, so sweep is 0.5 and alpha 0.575.
        return Color(1, 1, 1, ring * (0.15f + 0.85f * sweep));
    }));
    engine::SpriteLibrary::Add(engine::Sprite::Solid("UI/White", 4, 4, Color::white()));
}

}  // namespace golf::content
