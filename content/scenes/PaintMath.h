#pragma once
// Small shape and colour helpers of the pictures drawn by code: a pixel's coverage from its
// signed distance to an edge, "over" blending, and the inside of a star.
#include <algorithm>
#include <cmath>

#include "engine/ui/Sprite.h"

namespace golf::content::paint {

using engine::Color;

// Coverage of a pixel whose centre lies `inside` pixels inside an edge (negative: outside).
inline float Edge(float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); }
inline Color Over(Color under, Color top) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return Color(0, 0, 0, 0);
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return Color(mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a);
}
inline Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, c.a * a); }
// Inside of a regular star/polygon centred at (cx, cy): positive inside.
inline float Star(float x, float y, float cx, float cy, float outer, float inner, int points) {
    constexpr float kPi = 3.14159265f;
    float a = std::atan2(y - cy, x - cx) + kPi / 2;
    float d = std::hypot(x - cx, y - cy);
    float seg = kPi / points;
    float t = std::fmod(std::fabs(a) + 100 * seg, 2 * seg) / seg;  // 0..2
    float r = t < 1 ? outer + (inner - outer) * t : inner + (outer - inner) * (t - 1);
    return r - d;
}

}  // namespace golf::content::paint
