/*
 * Calls the raster functions directly on small pictures, without an engine or a scene. A test
 * fills a picture with one colour, starting from Blank, draws into it and then reads single pixels
 * or counts with CountNot how many differ from a colour. The checks rest on three rules: a pixel
 * belongs to a shape when its centre lies inside, the clip rectangle excludes its far edge, and
 * drawing is blended over what is already there.
 */
#include <gtest/gtest.h>

#include "engine/render/Raster.h"

using namespace engine;
using namespace engine::raster;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
uint8_t R(uint32_t p) { return p & 0xFF; }
uint8_t G(uint32_t p) { return (p >> 8) & 0xFF; }
uint8_t B(uint32_t p) { return (p >> 16) & 0xFF; }

RenderImage Blank(int w, int h) {
    RenderImage img;
    img.Resize(w, h);
    Clear(img, kBlack);
    return img;
}

int CountNot(const RenderImage& img, uint32_t v) {
    int n = 0;
    for (uint32_t p : img.pixels) n += p != v;
    return n;
}

TEST(RasterTest, FillRectCoversPixelCentresAndBlends) {
    RenderImage img = Blank(10, 10);
    FillRect(img, IRect::Covering(1.4f, 2.6f, 3.2f, 2.0f), PackRGBA(255, 0, 0, 255));
    // x centres 1.5..4.5 inside [1.4,4.6): 1..4; y centres 3.5 inside [2.6,4.6): 3..4
    EXPECT_EQ(CountNot(img, kBlack), 4 * 1 + 4 * 1);
    EXPECT_EQ(R(img.At(1, 3)), 255);
    EXPECT_EQ(img.At(0, 3), kBlack);
    // Alpha 128 is about half: black turns to grey 128, while over red the red stays at 255 and
    // green rises to 128.
    FillRect(img, {0, 0, 10, 10}, PackRGBA(255, 255, 255, 128));
    EXPECT_NEAR(G(img.At(0, 0)), 128, 1);
    EXPECT_EQ(R(img.At(1, 3)), 255);
    EXPECT_NEAR(G(img.At(1, 3)), 128, 1);
    FillRect(img, {-5, -5, 100, 100}, PackRGBA(0, 0, 255, 255));  // clipped to the image
    EXPECT_EQ(CountNot(img, PackRGBA(0, 0, 255, 255)), 0);
}

TEST(RasterTest, BlitSpriteScalesNearestAndShowsTheAskedPart) {
    Sprite s;
    s.width = 8, s.height = 1;
    for (int i = 0; i < 8; ++i) {  // red | green
        std::vector<uint8_t> px = i < 4 ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{0, 255, 0, 255};
        s.rgba.insert(s.rgba.end(), px.begin(), px.end());
    }
    RenderImage img = Blank(8, 4);
    BlitSprite(img, s, 0, 0, 8, 4, 0, 0, 1, 1, Color::white(), IRect::Of(img));
    EXPECT_EQ(img.At(3, 2), PackRGBA(255, 0, 0, 255));
    EXPECT_EQ(img.At(4, 2), PackRGBA(0, 255, 0, 255));
    // Only the right half of the sprite, tinted half-transparent.
    img = Blank(8, 4);
    // Texture coordinates from 0.5 to 1 pick the green texels. The clip ends before column 3,
    // which stays black although the 4 px wide target includes it.
    BlitSprite(img, s, 0, 0, 4, 4, 0.5f, 0, 1, 1, Color(1, 1, 1, 0.5f), IRect{0, 0, 3, 4});
    EXPECT_NEAR(G(img.At(0, 0)), 128, 1);
    EXPECT_EQ(R(img.At(0, 0)), 0);
    EXPECT_EQ(img.At(3, 0), kBlack);  // outside the clip
}

TEST(RasterTest, TransparentTexelsLeaveTheBackground) {
    Sprite s;
    s.width = 1, s.height = 1;
    s.rgba = {255, 255, 255, 0};
    RenderImage img = Blank(4, 4);
    BlitSprite(img, s, 0, 0, 4, 4, 0, 0, 1, 1, Color::white(), IRect::Of(img));
    EXPECT_EQ(CountNot(img, kBlack), 0);
}

TEST(RasterTest, AdjacentTrianglesShareTheirEdgeWithoutGapsOrOverlap) {
    RenderImage img = Blank(32, 32);
    // Two halves of a square, each blended once at low alpha: overlap would show brighter pixels.
    uint32_t c = PackRGBA(255, 255, 255, 100);
    ScreenVertex a{3.3f, 2.7f, 1}, b{28.6f, 4.1f, 1}, d{26.2f, 29.9f, 1}, e{1.9f, 27.4f, 1};
    // The two share the edge from a to d; with no depth buffer given, a pixel claimed by both
    // would be blended twice.
    FillTriangle(img, nullptr, a, b, d, c, false, IRect::Of(img));
    FillTriangle(img, nullptr, a, d, e, c, false, IRect::Of(img));
    int once = 0, twice = 0;
    // One blend of alpha 100 over black gives 100, two give about 161, so 120 separates them. The
    // square covers about 630 pixels; either half alone would stay below 500.
    for (uint32_t p : img.pixels) {
        if (p == kBlack) continue;
        (R(p) < 120 ? once : twice)++;
    }
    EXPECT_GT(once, 500);
    EXPECT_EQ(twice, 0);
}

TEST(RasterTest, DepthTestKeepsTheNearerTriangle) {
    RenderImage img = Blank(16, 16);
    // A larger depth is nearer and 0 is the farthest start value. The near triangle is drawn
    // first, so the far one must be rejected by 0.1 against 0.5; drawing order alone would leave
    // green.
    std::vector<float> depth(16 * 16, 0.0f);
    ScreenVertex nearTri[3] = {{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}};
    ScreenVertex farTri[3] = {{0, 0, 0.1f}, {16, 0, 0.1f}, {0, 16, 0.1f}};
    FillTriangle(img, depth.data(), nearTri[0], nearTri[1], nearTri[2], PackRGBA(255, 0, 0, 255), true, IRect::Of(img));
    FillTriangle(img, depth.data(), farTri[0], farTri[1], farTri[2], PackRGBA(0, 255, 0, 255), true, IRect::Of(img));
    EXPECT_EQ(R(img.At(2, 2)), 255);
    EXPECT_EQ(G(img.At(2, 2)), 0);
}

TEST(RasterTest, DegenerateAndNonFiniteTrianglesDrawNothing) {
    RenderImage img = Blank(8, 8);
    float inf = std::numeric_limits<float>::infinity();
    FillTriangle(img, nullptr, {0, 0, 1}, {4, 4, 1}, {8, 8, 1}, PackRGBA(255, 0, 0, 255), false, IRect::Of(img));
    // Infinity cannot be converted to a pixel index in C++, so such a triangle has to be dropped
    // as a whole.
    FillTriangle(img, nullptr, {0, 0, 1}, {inf, 4, 1}, {0, 8, 1}, PackRGBA(255, 0, 0, 255), false, IRect::Of(img));
    EXPECT_EQ(CountNot(img, kBlack), 0);
}

TEST(RasterTest, TurnedQuadCoversItsRotatedShape) {
    RenderImage img = Blank(40, 40);
    // A 20x4 bar turned a quarter round about its centre becomes a 4x20 bar.
    DrawQuad(img, 10, 18, 20, 4, 0.5f, 0.5f, 90, nullptr, Color(1, 0, 0, 1), {}, IRect::Of(img));
    // The turned bar spans x 18 to 22 and y 10 to 30, so both ends are filled, while x = 12
    // belonged only to the unturned one.
    EXPECT_EQ(R(img.At(20, 11)), 255);
    EXPECT_EQ(R(img.At(20, 28)), 255);
    EXPECT_EQ(img.At(12, 20), kBlack);
    EXPECT_NEAR(CountNot(img, kBlack), 80, 4);
}

TEST(RasterTest, RadialFillKeepsTheSweptShare) {
    struct Case {
        float amount;
        int origin;
        int x, y;  // a pixel that must be filled
        int ex, ey;  // one that must not
    } cases[] = {
        {0.5f, 2, 30, 10, 10, 10},  // from the top, clockwise: the right half
        {0.5f, 0, 10, 30, 30, 30},  // from the bottom, clockwise: the left half
        {0.25f, 1, 25, 35, 25, 5},  // from the right: the bottom-right quarter
    };
    for (auto& c : cases) {
        RenderImage img = Blank(40, 40);
        raster::GeneralFill fill{3, c.amount, c.origin};
        DrawQuad(img, 0, 0, 40, 40, 0.5f, 0.5f, 0, nullptr, Color(1, 1, 1, 1), fill, IRect::Of(img));
        EXPECT_NEAR(CountNot(img, kBlack), 1600 * c.amount, 40) << c.amount << " " << c.origin;
        EXPECT_NE(img.At(c.x, c.y), kBlack) << c.origin;
        EXPECT_EQ(img.At(c.ex, c.ey), kBlack) << c.origin;
    }
}

TEST(RasterTest, MaskBlendsItsCoverage) {
    RenderImage img = Blank(4, 1);
    uint8_t mask[4] = {0, 255, 128, 255};
    // The mask holds only coverage and the colour comes from the argument: 128 of 255 gives green
    // about 128. The last entry is full but falls outside the clip.
    BlitMask(img, mask, 4, 1, 0, 0, Color(0, 1, 0, 1), {0, 0, 3, 1});
    EXPECT_EQ(img.At(0, 0), kBlack);
    EXPECT_EQ(G(img.At(1, 0)), 255);
    EXPECT_NEAR(G(img.At(2, 0)), 128, 1);
    EXPECT_EQ(img.At(3, 0), kBlack);  // clipped
    EXPECT_EQ(B(img.At(1, 0)), 0);
}

}  // namespace

namespace {

TEST(RasterTest, MagnifiedSpriteIsFilteredWithoutDarkFringes) {
    // White opaque texel beside a transparent black one, shown 16 times larger.
    Sprite s;
    s.width = 2, s.height = 1;
    // Plain averaging of colours would mix in the hidden black: half way, grey 128 at alpha one
    // half over red gives red about 191. Weighting colours by alpha keeps them white, so red stays
    // 255 and green is about 128.
    s.rgba = {255, 255, 255, 255, 0, 0, 0, 0};
    RenderImage img = Blank(32, 16);
    Clear(img, PackRGBA(255, 0, 0, 255));
    BlitSprite(img, s, 0, 0, 32, 16, 0, 0, 1, 1, Color::white(), IRect::Of(img));
    EXPECT_EQ(img.At(2, 8), 0xFFFFFFFFu);  // inside the white texel
    uint32_t mid = img.At(16, 8);          // half way: white over red, never darker than either
    EXPECT_EQ(R(mid), 255);
    EXPECT_GT(G(mid), 60);
    EXPECT_LT(G(mid), 200);
    EXPECT_EQ(img.At(30, 8), PackRGBA(255, 0, 0, 255));  // the transparent texel shows the background
}

}  // namespace
