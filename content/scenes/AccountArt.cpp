/*
 * Paints the account pictures from formulas and adds them to the sprite library by name. Each
 * painter gets a pixel position, with y growing downward, and works out how far it lies inside a
 * shape: positive inside, negative outside. Edge turns that distance into an alpha, and Over lays
 * one layer on another, so later steps in a painter cover earlier ones. Taking the larger of two
 * distances joins shapes, and taking the smaller keeps their overlap. The fixed set is painted
 * once by RegisterAccountSprites, while map cards are added one call at a time.
 */
#include "content/scenes/AccountArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "content/scenes/PaintMath.h"
#include "engine/ui/Sprite.h"
#include "game/account/AccountRules.h"

namespace golf::content {

namespace {
using engine::Color;

// Positions reach px in pixels, not fractions, so the numbers in a painter belong to its w and h
// and have to change with them.
std::shared_ptr<engine::Sprite> Draw(const std::string& name, int w, int h, const std::function<Color(float, float)>& px) {
    return engine::Sprite::Paint(name, w, h, px);
}
using paint::Edge;
using paint::Over;
using paint::Star;
using paint::WithAlpha;
// Distance inside a w by h rectangle with corner radius r, whose top left corner is at 0, 0;
// callers subtract their own left and top first. For 128 x 128 with r = 18 the centre gives 64,
// the middle of a side gives 0, and the square corner about -7.5, which rounds it off.
float RoundRect(float x, float y, float w, float h, float r) {
    float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - r);
    float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - r);
    return r - (std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f));
}

// Tier colours from plain bronze to a gold crown.
const Color kTier[] = {Color::FromBytes(150, 150, 150), Color::FromBytes(196, 120, 60), Color::FromBytes(200, 205, 215),
                       Color::FromBytes(240, 190, 40),  Color::FromBytes(90, 200, 240), Color::FromBytes(200, 80, 240)};
}  // namespace

// The registration below builds its names with these same functions, so a changed pattern stays in
// step for callers that use them too.
std::string RankSpriteName(int tier) { return "Account/Rank" + std::to_string(tier); }
std::string ItemSpriteName(const std::string& itemClass, int grade) {
    return "Account/Item/" + itemClass + "/" + std::to_string(grade);
}
std::string MapCardSpriteName(const std::string& mapName) { return "Account/Map/" + mapName; }

void RegisterAccountSprites() {
    // Rank 0 stands for the whole set: once it is found, nothing else is painted. It is also the
    // first sprite added.
    if (engine::SpriteLibrary::Find(RankSpriteName(0))) return;
    using engine::SpriteLibrary;
    // Rank tiers: a shield with as many stars as the tier.
    for (int t = 0; t < 6; ++t) {
        Color base = kTier[t];
        SpriteLibrary::Add(Draw(RankSpriteName(t), 96, 96, [=](float x, float y) {
            float w = 80, top = 10, bottom = 88;
            // Full half-width of 40 down to y = 60, then a straight taper to the point at 88; at y
            // = 74 it is 20.
            float half = w / 2 * (y < 60 ? 1.0f : std::max(0.0f, (bottom - y) / (bottom - 60)));
            float inside = std::min({half - std::fabs(x - 48), y - top, bottom - y});
            Color c = WithAlpha(base, Edge(inside));
            // The outermost 5 pixels inside the outline become the dark border.
            if (inside > 0 && inside < 5) c = Color(0.15f, 0.15f, 0.2f, 1);
            // Tiers count from 0, so tier 0 shows one star and tier 5 shows six.
            int stars = t + 1;
            for (int s = 0; s < stars; ++s) {
                // Centres the row on x = 48: three stars stand at 30, 48 and 66. Above three the
                // spacing drops to 13, so six run from 15.5 to 80.5, inside the shield's 8 to 88.
                float sx = 48 + (s - (stars - 1) / 2.0f) * (stars > 3 ? 13.0f : 18.0f);
                // With more than three stars, the odd ones drop to a second row, as at 13 pixels
                // apart they would overlap.
                float sy = stars > 3 && s % 2 ? 58 : 44;
                float st = Star(x, y, sx, sy, 9, 4, 5);
                // The limit of -0.5 rather than 0 lets pixels just outside the outline blend too,
                // which softens the edge.
                if (st > -0.5f) c = Over(c, Color(1, 1, 1, Edge(st)));
            }
            return c;
        }));
    }
    // Default portraits: a head and shoulders on a coloured disc.
    const Color portrait[] = {Color::FromBytes(60, 130, 200), Color::FromBytes(200, 90, 80)};
    for (int p = 0; p < 2; ++p)
        SpriteLibrary::Add(Draw("Account/Portrait" + std::to_string(p), 128, 128, [=](float x, float y) {
            float d = std::hypot(x - 64, y - 64);
            Color c = WithAlpha(portrait[p], Edge(62 - d));
            float head = 22 - std::hypot(x - 64, y - 50);
            float body = 40 - std::hypot((x - 64) * 0.8f, y - 120);
            // The disc crops the figure: the shoulders' ellipse reaches down to y = 160, far past
            // the disc's edge at 126.
            if (d < 62) c = Over(c, Color(0.95f, 0.92f, 0.85f, std::max(Edge(head), Edge(body) * (y > 78 ? 1.0f : 0.0f))));
            return c;
        }));
    // Frames: ring 0 plain, 1 gold, 2 silver, 3 bronze.
    const Color frames[] = {Color::FromBytes(240, 240, 240), Color::FromBytes(249, 211, 0), Color::FromBytes(200, 205, 215),
                            Color::FromBytes(196, 120, 60)};
    for (int f = 0; f < 4; ++f)
        SpriteLibrary::Add(Draw("Account/Frame" + std::to_string(f), 144, 144, [=](float x, float y) {
            float d = std::hypot(x - 72, y - 72);
            // The smaller of the two edges leaves only the band between radius 62 and 70.
            float ring = std::min(Edge(70 - d), Edge(d - 62));
            Color c = WithAlpha(frames[f], ring);
            // The plain frame 0 gets no star at its top.
            if (f > 0) {
                float st = Star(x, y, 72, 10, 12, 5, 5);
                if (st > -0.5f) c = Over(c, WithAlpha(frames[f], Edge(st)));
            }
            return c;
        }));
    // Item pictures: the class's shape in the grade's colour on a dark tile.
    for (const char* cls : {"driver", "ball", "avatar", "currency"})
        for (int g = 0; g < 5; ++g) {
            // Grades count from 0 in sprite names but from 1 in GradeColor's keys, so the picture
            // ending in /0 has the colour of "t1".
            Color gc = account::GradeColor("t" + std::to_string(g + 1));
            // A std::string makes the comparisons in the painter compare text; on the char pointer
            // they would compare addresses.
            std::string kind = cls;
            SpriteLibrary::Add(Draw(ItemSpriteName(cls, g), 128, 128, [=](float x, float y) {
                float tile = RoundRect(x, y, 128, 128, 18);
                Color c = WithAlpha(Color::FromBytes(30, 36, 50), Edge(tile));
                if (tile > 0 && tile < 5) c = WithAlpha(gc, 1);
                float shape = -1;
                if (kind == "driver") {
                    // a shaft from the top right to a head at the bottom left
                    float t = std::clamp(((x - 96) * (-60) + (y - 20) * 70) / (60 * 60 + 70 * 70), 0.0f, 1.0f);
                    // t is the pixel's projection onto the line from (96, 20) to (36, 90), clamped
                    // to its ends, and (sx, sy) the nearest point on it; t = 0.5 gives (66, 55).
                    // The shaft is everything within 4 pixels of that point.
                    float sx = 96 - 60 * t, sy = 20 + 70 * t;
                    shape = std::max(4 - std::hypot(x - sx, y - sy), 18 - std::hypot((x - 38) * 0.7f, y - 98));
                } else if (kind == "ball") {
                    shape = 38 - std::hypot(x - 64, y - 64);
                    if (shape > 0 && std::fmod(x + y * 0.5f, 16.0f) < 3 && std::hypot(x - 64, y - 64) < 32) shape = 0.2f;
                } else if (kind == "avatar") {
                    shape = std::max(20 - std::hypot(x - 64, y - 44), 36 - std::hypot((x - 64) * 0.8f, y - 116));
                } else {
                    shape = 34 - std::hypot(x - 64, y - 64);
                    // The same trick gives the currency disc a rim 5 pixels wide.
                    if (shape > 0 && shape < 5) shape = 0.3f;
                }
                if (shape > -0.5f) c = Over(c, WithAlpha(gc, Edge(shape)));
                return c;
            }));
        }
    // Currency and box icons.
    SpriteLibrary::Add(Draw("Account/Coin", 64, 64, [](float x, float y) {
        float d = std::hypot(x - 32, y - 32);
        Color c(0.98f, 0.78f, 0.15f, Edge(30 - d));
        if (d < 22 && d > 18) c = Color(0.8f, 0.55f, 0.05f, 1);
        return c;
    }));
    SpriteLibrary::Add(Draw("Account/Jewel", 64, 64, [](float x, float y) {
        // A diamond widest at y = 34, 28 to each side, with its top and bottom points cut flat at
        // y = 6 and y = 58.
        float inside = std::min({28 - std::fabs(x - 32) - std::fabs(y - 34) * 0.8f, y - 6, 58 - y});
        Color c(0.2f, 0.85f, 0.95f, Edge(inside));
        if (y < 26 && inside > 0) c = Color(0.6f, 0.95f, 1.0f, 1);
        return c;
    }));
    const Color boxColors[] = {Color::FromBytes(140, 140, 150), Color::FromBytes(196, 120, 60),
                               Color::FromBytes(200, 205, 215), Color::FromBytes(240, 190, 40)};
    for (int b = 0; b < 4; ++b)
        SpriteLibrary::Add(Draw("Account/Box" + std::to_string(b), 128, 128, [=](float x, float y) {
            // The body starts at y = 40 and the lid ends at 48, so they overlap and no gap shows
            // between them.
            float body = RoundRect(x - 14, y - 40, 100, 72, 8);
            float lid = RoundRect(x - 8, y - 26, 112, 22, 6);
            Color c = WithAlpha(boxColors[b], Edge(std::max(body, lid)));
            // The ribbon replaces the colour outright, so it is limited to points inside the body
            // or lid; otherwise it would run over the transparent background.
            if (std::fabs(x - 64) < 6 && (body > 0 || lid > 0)) c = Color(0.95f, 0.95f, 0.9f, 1);
            return c;
        }));
    SpriteLibrary::Add(Draw("Account/Lock", 64, 64, [](float x, float y) {
        float body = RoundRect(x - 12, y - 28, 40, 30, 5);
        float d = std::hypot(x - 32, y - 26);
        // A ring between radius 9 and 15, of which only the part above y = 30 is kept. The lock's
        // body begins at 28, so the ends of the shackle run into it.
        float shackle = std::min(Edge(15 - d), Edge(d - 9)) * (y < 30 ? 1.0f : 0.0f);
        return Color(0.95f, 0.95f, 0.95f, std::max(Edge(body), shackle));
    }));
    SpriteLibrary::Add(Draw("Account/Gear", 64, 64, [](float x, float y) {
        float s = Star(x, y, 32, 32, 28, 20, 8);
        // Negative within 9 pixels of the centre, so the smaller edge below punches the hole out
        // of the toothed shape.
        float hole = std::hypot(x - 32, y - 32) - 9;
        return Color(0.95f, 0.95f, 0.95f, std::min(Edge(s), Edge(hole)));
    }));
    // Tab icons: bag, home, shop, leaderboard.
    SpriteLibrary::Add(Draw("Account/Tab/bag", 64, 64, [](float x, float y) {
        float body = RoundRect(x - 10, y - 18, 44, 40, 8);
        float d = std::hypot(x - 32, y - 18);
        // Built like the lock's shackle: a ring cut off just below the bag's top edge at y = 18.
        float handle = std::min(Edge(12 - d), Edge(d - 7)) * (y < 20 ? 1.0f : 0.0f);
        return Color(1, 1, 1, std::max(Edge(body), handle));
    }));
    SpriteLibrary::Add(Draw("Account/Tab/home", 64, 64, [](float x, float y) {
        // The peak is at (32, 8), the sides widen as y grows, and the last term ends the roof at y
        // = 38, over the top of the walls at 30.
        float roof = std::min(y - 8 - std::fabs(x - 32) * 0.9f, 30 - y + 8);
        float body = RoundRect(x - 14, y - 30, 36, 28, 3);
        return Color(1, 1, 1, std::max(Edge(roof), Edge(body)));
    }));
    SpriteLibrary::Add(Draw("Account/Tab/shop", 64, 64, [](float x, float y) {
        float body = RoundRect(x - 8, y - 22, 48, 32, 4);
        float awning = RoundRect(x - 4, y - 10, 56, 12, 3);
        return Color(1, 1, 1, std::max(Edge(body), Edge(awning)));
    }));
    SpriteLibrary::Add(Draw("Account/Tab/leaderboard", 64, 64, [](float x, float y) {
        // Each top and height add up to 56, so the three bars share a base line; keep that sum
        // when changing one.
        float a = RoundRect(x - 6, y - 30, 14, 26, 2), b = RoundRect(x - 25, y - 14, 14, 42, 2),
              c = RoundRect(x - 44, y - 22, 14, 34, 2);
        return Color(1, 1, 1, Edge(std::max({a, b, c})));
    }));
}

// Unlike RegisterAccountSprites this has no check for an earlier call: each call paints and adds
// the card again. The same arguments give the same picture, since variant only shifts the waves
// and the sun.
void RegisterMapCardSprite(const std::string& mapName, engine::Color sky, engine::Color ground, int variant) {
    engine::SpriteLibrary::Add(Draw(MapCardSpriteName(mapName), 256, 160, [=](float x, float y) {
        float tile = RoundRect(x, y, 256, 160, 16);
        Color c = WithAlpha(sky, Edge(tile));
        // The horizon for this column, between y = 78 and 122; whatever lies below it is ground.
        float hill = 100 + 14 * std::sin(x * 0.03f + variant) + 8 * std::sin(x * 0.07f + variant * 2);
        if (y > hill) c = WithAlpha(ground, Edge(tile));
        // the fairway running to the horizon
        float fair = (y - hill) * 0.6f + 10 - std::fabs(x - 128);
        // The fairway is 10 pixels to each side of x = 128 at the horizon and widens by 0.6 per
        // pixel downward, so 50 pixels below it reaches 40.
        if (y > hill && fair > 0) c = WithAlpha(Color(ground.r * 1.25f, ground.g * 1.2f, ground.b * 1.1f, 1), Edge(tile));
        // the flag
        if (std::fabs(x - 180) < 1.5f && y > hill - 40 && y < hill) c = Color(1, 1, 1, 1);
        // The flag hangs from the top 12 pixels of the 40 pixel pole. Its height is measured from
        // each column's own horizon, so its edges follow the slope of the hill.
        if (x > 181 && x < 200 && y > hill - 40 && y < hill - 28) c = Color(0.9f, 0.2f, 0.2f, 1);
        // sun
        float sun = 14 - std::hypot(x - 50 - variant * 20, y - 40);
        // Each variant moves the sun 20 pixels to the right, so variant 2 centres it at x = 90;
        // from 11 on it lies beyond the card's right edge.
        if (sun > -0.5f && y < hill) c = Over(c, Color(1, 0.95f, 0.6f, Edge(sun)));
        return c;
    }));
}

}  // namespace golf::content
