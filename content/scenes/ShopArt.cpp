/*
 * Paints the shop's pictures pixel by pixel and puts them into the sprite library under fixed
 * names. Each painter hands Draw a function that turns a pixel's position into a colour; y grows
 * downwards. Shapes are given as distances inside an edge, positive inside, which Edge turns into
 * soft alpha. Layers are laid by overwriting the colour, so the order of the tests decides what
 * lies on top. RegisterShopSprites runs the painters and must come before anything looks the names
 * up.
 */
#include "content/scenes/ShopArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"
#include "game/account/AccountRules.h"

namespace golf::content {

namespace {
using engine::Color;
using engine::Sprite;

std::shared_ptr<engine::Sprite> Draw(const std::string& name, int w, int h, const std::function<Color(float, float)>& px) {
    return engine::Sprite::Paint(name, w, h, px);
}

// Half a pixel of softness on both sides of the edge: -0.5 gives 0, exactly on the edge gives 0.5,
// and 0.5 or more gives full cover.
float Edge(float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); }

// Distance from the point to the rounded edge, positive inside; w and h are full sizes and r the
// corner radius. For the chest's body (210 by 140, r 14) the middle of the right side gives qx 14,
// qy -56 and so 0, while the centre gives 14 + 56 = 70, half the height.
float RoundedRectInside(float x, float y, float cx, float cy, float w, float h, float r) {
    float qx = std::fabs(x - cx) - (w * 0.5f - r);
    float qy = std::fabs(y - cy) - (h * 0.5f - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return r - outside;
}

// Linear mix that includes alpha; t is not clamped, so callers keep it within 0 and 1.
Color Mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// A chest: body, lid band, clasp; `metal` is the kind's colour.
std::shared_ptr<Sprite> Box(const std::string& name, Color metal) {
    return Draw(name, 256, 256, [metal](float x, float y) {
        Color wood = Color::FromBytes(120, 72, 40);
        float body = RoundedRectInside(x, y, 128, 158, 210, 140, 14);
        float lid = RoundedRectInside(x, y, 128, 86, 220, 80, 24);
        Color c(0, 0, 0, 0);
        // Tested against -1, not 0, so that the half-covered pixels just outside the edge are
        // painted too.
        if (lid > -1) {
            // The lid spans y 46 to 126 and darkens from 1.0 at its top to 0.75 at its bottom. The
            // body spans 88 to 228 and runs from 0.9 to 0.6, so it looks lower and in shade.
            float shade = 1.0f - 0.25f * ((y - 46) / 80.0f);
            c = Color(wood.r * shade, wood.g * shade, wood.b * shade, Edge(lid));
        }
        if (body > -1) {
            float shade = 0.9f - 0.3f * ((y - 88) / 140.0f);
            c = Color(wood.r * shade, wood.g * shade, wood.b * shade, Edge(body));
        }
        // Two upright bands, 68 pixels either side of the middle. The lid and body test keeps
        // them, and the rim across the seam, from being painted beyond the chest.
        bool band = (std::fabs(x - 60) < 10 || std::fabs(x - 196) < 10) && (lid > 0 || body > 0);
        bool rim = std::fabs(y - 122) < 7 && (lid > 0 || body > 0);
        if (band || rim) c = Color(metal.r, metal.g, metal.b, 1);
        float clasp = RoundedRectInside(x, y, 128, 130, 40, 46, 8);
        // Plain metal for the outer 6 pixels and a lighter middle, which makes the clasp look
        // raised.
        if (clasp > 0) c = Mix(metal, Color::white(), 0.25f * Edge(clasp - 6));
        if (std::hypot(x - 128, y - 136) < 6) c = Color(0.15f, 0.1f, 0.05f, 1);
        return c;
    });
}

std::shared_ptr<Sprite> Coin(const std::string& name) {
    return Draw(name, 128, 128, [](float x, float y) {
        float d = std::hypot(x - 64, y - 64);
        Color gold = Color::FromBytes(245, 195, 50);
        // Plain gold out to radius 40, then darker up to the rim at 58.
        Color c = Mix(gold, Color::FromBytes(200, 140, 20), std::clamp((d - 40) / 18.0f, 0.0f, 1.0f));
        c.a = Edge(58 - d);
        // a "C" stamped in the middle
        float ring = std::fabs(d - 24);
        float a = std::atan2(y - 64, x - 64);
        // A ring from radius 18 to 30, left open within 0.7 radians of the right-hand direction.
        if (ring < 6 && std::fabs(a) > 0.7f) c = Mix(c, Color::FromBytes(170, 110, 10), 0.8f);
        return c;
    });
}

std::shared_ptr<Sprite> Jewel(const std::string& name) {
    return Draw(name, 128, 128, [](float x, float y) {
        // a cut gem: a trapezoid crown over a triangle pavilion
        float dx = std::fabs(x - 64);
        // The crown widens from 30 to about 53 either side of the middle; the pavilion starts at
        // 54 and narrows to nothing at y 110.
        bool crown = y > 30 && y < 56 && dx < 30 + (y - 30) * 0.9f;
        bool pavilion = y >= 56 && y < 110 && dx < 54 * (1 - (y - 56) / 54.0f);
        if (!crown && !pavilion) return Color(0, 0, 0, 0);
        // A sawtooth that repeats every 18 pixels from the middle. The crown is shifted by half a
        // step so its facets do not line up with those below.
        float facet = std::fmod(std::fabs(x - 64) / 18.0f + (crown ? 0.5f : 0), 1.0f);
        Color base = Color::FromBytes(40, 200, 230);
        return Mix(base, Color::white(), crown ? 0.35f * facet : 0.15f * facet);
    });
}

std::shared_ptr<Sprite> Ball(const std::string& name, Color tint) {
    return Draw(name, 128, 128, [tint](float x, float y) {
        float d = std::hypot(x - 64, y - 64);
        // Light is strongest at (48, 46), up and left of the centre, and fades out 90 pixels away.
        float light = std::clamp(1.0f - std::hypot(x - 48, y - 46) / 90.0f, 0.0f, 1.0f);
        Color c = Mix(Mix(Color::white(), tint, 0.35f), Color::white(), light * 0.6f);
        // dimples
        float gx = std::fmod(x, 14.0f) - 7, gy = std::fmod(y + (static_cast<int>(x / 14) % 2) * 7, 14.0f) - 7;
        if (std::hypot(gx, gy) < 2.5f) c = Mix(c, Color::FromBytes(150, 150, 160), 0.35f);
        // grade band
        if (std::fabs(y - 64 - (x - 64) * 0.3f) < 5) c = tint;
        // Set last, because the band replaces the whole colour; this cuts it to the ball's outline
        // as well.
        c.a = Edge(54 - d);
        return c;
    });
}

std::shared_ptr<Sprite> Driver(const std::string& name, Color tint) {
    return Draw(name, 128, 128, [tint](float x, float y) {
        // a shaft from top right to the head at bottom left
        float t = std::clamp((x - 30) / 80.0f, 0.0f, 1.0f);
        // Height of the shaft's middle line at this x: 100 at x 30, 58 at x 70 and 16 from x 110
        // on.
        float sy = 100 - t * 84;
        if (x > 36 && x < 112 && std::fabs(y - sy) < 3) return Color::FromBytes(200, 205, 215);
        if (x > 100 && x < 116 && std::fabs(y - (100 - (x - 30) / 80.0f * 84)) < 6) return Color::FromBytes(40, 40, 45);
        float head = RoundedRectInside(x, y, 34, 100, 52, 30, 14);
        if (head > -1) {
            // Shading starts at y 90 and stops at half black from y 110, so the tint stays
            // recognisable.
            Color c = Mix(tint, Color::black(), std::clamp((y - 90) / 40.0f, 0.0f, 0.5f));
            c.a = Edge(head);
            return c;
        }
        return Color(0, 0, 0, 0);
    });
}

std::shared_ptr<Sprite> Avatar(const std::string& name, Color tint) {
    return Draw(name, 128, 128, [tint](float x, float y) {
        // The layers follow from back to front: panel, border, head, cap, body.
        float frame = RoundedRectInside(x, y, 64, 64, 120, 120, 20);
        Color c = Mix(tint, Color::white(), 0.6f);
        c.a = Edge(frame);
        if (frame > 0 && frame < 6) c = tint;
        float head = std::hypot(x - 64, y - 50);
        if (head < 22) c = Color::FromBytes(245, 205, 170);
        if (head < 24 && y < 40) c = Mix(tint, Color::black(), 0.4f);  // a cap
        float body = RoundedRectInside(x, y, 64, 104, 70, 44, 18);
        // The body reaches y 126 but the panel ends at 124, so the frame test is needed to keep it
        // inside.
        if (body > 0 && frame > 0) c = tint;
        return c;
    });
}

std::shared_ptr<Sprite> CardBack(const std::string& name) {
    return Draw(name, 160, 220, [](float x, float y) {
        // Leaves 2 pixels free on each side of the 160 by 220 picture. The outer 8 pixels of the
        // card are the pale border.
        float in = RoundedRectInside(x, y, 80, 110, 156, 216, 16);
        Color c = Color::FromBytes(30, 90, 160);
        if (in < 8) c = Color::FromBytes(240, 240, 235);
        // Diagonal stripes: x + y is constant along each, and they come back every 24.
        float diag = std::fmod(std::fabs(x + y), 24.0f);
        if (in >= 8 && diag < 3) c = Color::FromBytes(50, 120, 190);
        c.a = Edge(in);
        return c;
    });
}

std::shared_ptr<Sprite> Medal(const std::string& name, Color metal) {
    return Draw(name, 96, 96, [metal](float x, float y) {
        Color c(0, 0, 0, 0);
        // ribbon
        if (y < 44 && (std::fabs(x - 34 - y * 0.25f) < 9 || std::fabs(x - 62 + y * 0.25f) < 9)) c = Color::FromBytes(200, 40, 50);
        float d = std::hypot(x - 48, y - 60);
        if (d < 30) {
            c = Mix(metal, Color::white(), std::clamp(1 - std::hypot(x - 40, y - 52) / 40.0f, 0.0f, 1.0f) * 0.5f);
            c.a = Edge(30 - d);
            if (std::fabs(d - 22) < 1.5f) c = Mix(metal, Color::black(), 0.3f);
        }
        return c;
    });
}
}  // namespace

void RegisterShopSprites() {
    // The card back is added last, so finding it means the rest were added before it. Keep it
    // last, or a name added after it could be skipped.
    if (engine::SpriteLibrary::Find("Shop/Card")) return;
    const Color bronze = Color::FromBytes(205, 127, 50), silver = Color::FromBytes(200, 205, 215),
                gold = Color::FromBytes(245, 200, 60);
    engine::SpriteLibrary::Add(Box("Shop/Box/Bronze", bronze));
    engine::SpriteLibrary::Add(Box("Shop/Box/Silver", silver));
    engine::SpriteLibrary::Add(Box("Shop/Box/Gold", gold));
    engine::SpriteLibrary::Add(Coin("Shop/Coin"));
    engine::SpriteLibrary::Add(Jewel("Shop/Jewel"));
    engine::SpriteLibrary::Add(Medal("Shop/Medal/Gold", gold));
    engine::SpriteLibrary::Add(Medal("Shop/Medal/Silver", silver));
    engine::SpriteLibrary::Add(Medal("Shop/Medal/Bronze", bronze));
    for (int g = 1; g <= 5; ++g) {
        const std::string grade = "t" + std::to_string(g);
        // The first grade has a pale green of its own; the others take the colour the account
        // rules give their grade.
        Color tint = g == 1 ? Color::FromBytes(140, 190, 150) : account::GradeColor(grade);
        engine::SpriteLibrary::Add(Ball("Shop/ball/" + grade, tint));
        engine::SpriteLibrary::Add(Driver("Shop/driver/" + grade, tint));
        engine::SpriteLibrary::Add(Avatar("Shop/avatar/" + grade, tint));
    }
    engine::SpriteLibrary::Add(CardBack("Shop/Card"));
}

}  // namespace golf::content
