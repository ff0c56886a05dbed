/*
 * Paints the match screens' pictures in code and builds the labels and images that show them. Each
 * picture is a function of pixel position: shapes are signed distances, Edge turns a distance into
 * coverage, and Over lays one coloured shape on the last, so paint order decides what stays on
 * top. The results go into the shared SpriteLibrary under string names, and the Match... builders
 * refer to pictures by such a name. Coordinates are in pixels with y growing downwards.
 */
#include "content/scenes/MatchArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/scenes/PaintMath.h"
#include "content/scenes/UiBuild.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"

namespace golf::content {

namespace {
using engine::Color;
using engine::SpriteLibrary;

void Add(const std::string& name, int w, int h, const std::function<Color(float, float)>& px) {
    SpriteLibrary::Add(engine::Sprite::Paint(name, w, h, px));
}
using paint::Edge;
using paint::Over;
using paint::Star;
using paint::WithAlpha;
// Signed distance to the rim: positive inside, zero on it, negative outside. Throughout the
// painters, std::max of two such values joins shapes and std::min keeps their overlap.
float Disc(float x, float y, float cx, float cy, float r) { return r - std::hypot(x - cx, y - cy); }
// Distance to the nearest side, negative as soon as the point is beyond one of them, so it
// combines with Disc under the same sign rule.
float Box(float x, float y, float x0, float y0, float x1, float y1) {
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}
}  // namespace

engine::Text* MatchLabel(engine::GameObject* parent, const char* name, const std::string& text, engine::Vector2 pos,
                         engine::Vector2 size, int font, Color color) {
    return ui::AddText(ui::Rect(name, parent, {0.5f, 0.5f}, pos, size), text, font, color);
}

engine::Image* MatchPicture(engine::GameObject* parent, const char* name, const std::string& sprite, engine::Vector2 pos,
                            engine::Vector2 size, Color color) {
    auto* img = ui::AddImage(ui::Rect(name, parent, {0.5f, 0.5f}, pos, size), sprite, color);
    // The picture is decoration and takes no part in raycasts, so it cannot cover a control behind
    // it.
    img->raycastTarget = false;
    img->hideWithoutSprite = true;  // a picture still to come shows nothing, not a white block
    return img;
}

// The position goes to a masking holder and the picture sits centred inside it at the same size.
// The returned image is the inner one: moving it shifts the picture under its mask, so to move the
// whole thing use its parent. A size that isn't square gives an ellipse.
engine::Image* MatchRoundPicture(engine::GameObject* parent, const char* name, const std::string& sprite, engine::Vector2 pos,
                                 engine::Vector2 size) {
    engine::GameObject* holder = ui::Rect(std::string(name) + "Mask", parent, {0.5f, 0.5f}, pos, size);
    auto* mask = holder->AddComponent<engine::Mask>();
    mask->showMaskGraphic = false;
    mask->shape = engine::Mask::Shape::Ellipse;
    return MatchPicture(holder, name, sprite, {0, 0}, size);
}

// Painter and users must build names through these two functions to agree on the key. The index
// isn't checked; one beyond the count simply gives a name that is not registered here.
std::string MatchPortraitName(int i) { return "Match/Portrait" + std::to_string(i); }
std::string EmoticonPictureName(int i) { return "Match/Emoticon" + std::to_string(i); }

void RegisterMatchSprites() {
    // Portrait 0 stands for the whole set, which is registered in one run, so repeated calls
    // return here without painting again. Keep that portrait among the pictures made below.
    if (SpriteLibrary::Find(MatchPortraitName(0))) return;
    // Portraits of the roulette: a head and shoulders on discs of several colours, hair varying.
    const Color bg[kMatchPortraitCount] = {Color::FromBytes(230, 150, 50), Color::FromBytes(120, 90, 200),
                                           Color::FromBytes(50, 170, 150), Color::FromBytes(210, 70, 120),
                                           Color::FromBytes(90, 140, 60),  Color::FromBytes(70, 110, 190)};
    const Color hair[3] = {Color::FromBytes(60, 40, 20), Color::FromBytes(230, 200, 90), Color::FromBytes(30, 30, 30)};
    for (int p = 0; p < kMatchPortraitCount; ++p)
        Add(MatchPortraitName(p), 128, 128, [=](float x, float y) {
            float d = Disc(x, y, 64, 64, 62);
            Color c = WithAlpha(bg[p], Edge(d));
            // Stops outside the disc, because the shoulders reach past it: at (64, 127) d is -1
            // but body is 33, which would paint skin below the rim.
            if (d <= 0) return c;
            float head = Disc(x, y, 64, 52, 22);
            // Scaling x by 0.8 widens the circle to an ellipse 50 pixels to each side at y 120,
            // with its top at y 80.
            float body = 40 - std::hypot((x - 64) * 0.8f, y - 120);
            Color skin = Color(0.95f, 0.85f, 0.72f, 1);
            c = Over(c, WithAlpha(skin, std::max(Edge(head), Edge(body) * (y > 78 ? 1.0f : 0.0f))));
            // The hair disc is slightly larger than the head and cut off at y 44, leaving a cap
            // above the face.
            float cap = std::min(Disc(x, y, 64, 46, 24), 44 - y);
            // Three hair colours repeat over the portraits, so 0 and 3 share one and differ by
            // background.
            c = Over(c, WithAlpha(hair[p % 3], Edge(cap)));
            return c;
        });
    // A pile of coins.
    Add("Match/Coin", 96, 96, [](float x, float y) {
        Color c(0, 0, 0, 0);
        const float cx[3] = {34, 62, 48}, cy[3] = {60, 60, 38};
        for (int i = 0; i < 3; ++i) {
            float d = Disc(x, y, cx[i], cy[i], 24);
            Color gold = Color::FromBytes(250, 200, 40);
            // The outer 5 pixels are darker, which keeps overlapping coins apart; the third coin
            // is painted last and lies on top.
            if (d < 5) gold = Color::FromBytes(200, 140, 20);
            c = Over(c, WithAlpha(gold, Edge(d)));
        }
        return c;
    });
    // Win badge: a gold star on a ribbon disc; draw badge: two halves.
    Add("Match/Win", 160, 160, [](float x, float y) {
        Color c = WithAlpha(Color::FromBytes(200, 40, 50), Edge(Disc(x, y, 80, 80, 76)));
        float st = Star(x, y, 80, 80, 60, 26, 5);
        return Over(c, WithAlpha(Color::FromBytes(255, 215, 0), Edge(st)));
    });
    Add("Match/Draw", 160, 160, [](float x, float y) {
        float d = Disc(x, y, 80, 80, 76);
        Color c = WithAlpha(x < 80 ? Color::FromBytes(60, 130, 200) : Color::FromBytes(200, 90, 80), Edge(d));
        // An equals sign across the halves.
        float bars = std::max(Box(x, y, 30, 60, 130, 72), Box(x, y, 30, 88, 130, 100));
        return Over(c, WithAlpha(Color::white(), Edge(bars)));
    });
    // Reward chests: ordinary and the one shown when every slot is taken (greyed lid).
    for (int full = 0; full < 2; ++full)
        Add(full ? "Match/ChestFull" : "Match/Chest", 160, 128, [=](float x, float y) {
            Color wood = full ? Color::FromBytes(130, 120, 110) : Color::FromBytes(160, 90, 40);
            Color c = WithAlpha(wood, Edge(Box(x, y, 16, 50, 144, 120)));
            // The disc trims only the lid's upper corners: (16, 20) is about 75 from its centre,
            // beyond the radius of 70, while the middle of the top edge stays straight.
            c = Over(c, WithAlpha(wood, Edge(std::min(Box(x, y, 16, 20, 144, 50), Disc(x, y, 80, 60, 70)))));
            // This band covers the seam at y 50 where lid and box meet.
            c = Over(c, WithAlpha(Color::FromBytes(240, 200, 60), Edge(Box(x, y, 16, 46, 144, 54))));
            c = Over(c, WithAlpha(Color::FromBytes(240, 200, 60), Edge(Box(x, y, 70, 40, 90, 70))));
            return c;
        });
    // Speech bubble with its tail at the lower left.
    Add("Match/Bubble", 256, 128, [](float x, float y) {
        float body = std::min(Box(x, y, 4, 4, 252, 96), 40.0f);
        // How far the point lies past the corner circles' centres, which are 8 pixels in from the
        // body's sides; zero between them.
        float rx = std::max({8 - x + 4.0f, x - 244.0f, 0.0f}), ry = std::max({8 - y + 4.0f, y - 88.0f, 0.0f});
        // Only where both are positive is the point in a corner, and there the circle replaces the
        // box: at (4, 4) it gives 8 - 11.3 = -3.3, so the tip is cut away.
        float rounded = body > 0 && (rx > 0 && ry > 0) ? 8 - std::hypot(rx, ry) : body;
        // The tail narrows from about 41 pixels wide at y 90 to a point at (30, 124). It starts
        // inside the body, which ends at y 96, so no gap shows between them.
        float tail = (y >= 90 && y <= 124 && x >= 30 && x <= 30 + (124 - y) * 1.2f) ? 2.0f : -1.0f;
        return WithAlpha(Color::white(), Edge(std::max(rounded, tail)));
    });
    // Emoticons: a smile, a laugh, a surprise and a thumbs-up star.
    for (int e = 0; e < kEmoticonPictureCount; ++e)
        Add(EmoticonPictureName(e), 128, 128, [=](float x, float y) {
            Color face = Color::FromBytes(255, 205, 50);
            float d = Disc(x, y, 64, 64, 58);
            Color c = WithAlpha(face, Edge(d));
            if (d <= 0) return c;
            Color ink = Color::FromBytes(70, 40, 20);
            float eyes = std::max(Disc(x, y, 44, 50, 7), Disc(x, y, 84, 50, 7));
            if (e == 3) eyes = std::max(Star(x, y, 44, 50, 10, 4, 5), Star(x, y, 84, 50, 10, 4, 5));
            c = Over(c, WithAlpha(ink, Edge(eyes)));
            float mouth = -1;
            const float r = std::hypot(x - 64, y - 70);
            switch (e) {
                case 0: mouth = (y > 72 ? 1.0f : -1.0f) * std::min(26 - r, r - 20); break;  // smile
                // The disc cut at y 76 leaves its lower half: an open mouth with a flat top.
                case 1: mouth = std::min(Disc(x, y, 64, 76, 24), y - 76); break;             // laugh
                case 2: mouth = Disc(x, y, 64, 88, 11); break;                                // surprise
                case 3: mouth = (y > 72 ? 1.0f : -1.0f) * std::min(30 - r, r - 22); break;   // grin
            }
            return Over(c, WithAlpha(ink, Edge(mouth)));
        });
    // A golf ball card's picture, by grade colour.
    const Color grade[4] = {Color::white(), Color::FromBytes(90, 200, 90), Color::FromBytes(80, 150, 240),
                            Color::FromBytes(220, 120, 240)};
    for (int g = 0; g < 4; ++g)
        Add("Match/Ball" + std::to_string(g), 96, 96, [=](float x, float y) {
            float d = Disc(x, y, 48, 48, 40);
            // Brightness falls with distance from (36, 36), up and left of the centre, so the ball
            // looks lit from there: full at that point, about 0.59 at (76, 76).
            float shade = 1.0f - 0.35f * std::hypot(x - 36, y - 36) / 48;
            Color c = Color(grade[g].r * shade, grade[g].g * shade, grade[g].b * shade, Edge(d));
            // Dark 3-pixel squares every 14 pixels, kept more than 6 pixels from the rim. The
            // added 200 only shifts the grid, so the first column starts at x 10.
            float dimple = std::fmod(x + 200, 14) < 3 && std::fmod(y + 200, 14) < 3 && d > 6 ? 0.25f : 0;
            return Over(c, Color(0, 0, 0, dimple * Edge(d)));
        });
}

}  // namespace golf::content
