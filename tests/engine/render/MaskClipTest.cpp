// Round masks and pictures without a sprite, from the UI hierarchy to the pixels and the taps:
// what a round mask's descendants draw stays inside its ellipse (also under a nested rectangle
// mask), a tap outside the ellipse misses them, and a picture still waiting for its sprite draws
// nothing while a plain block without one still draws.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Frame.h"
#include "engine/render/Raster.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"

namespace {

using namespace engine;

constexpr int kW = 400, kH = 400;
constexpr uint32_t kBackground = 0xFF000000u;

GameObject* Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent->GetTransform());
    auto* rt = EnsureRect(go);
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

class MaskClip : public ::testing::Test {
protected:
    void SetUp() override {
        UIScreen::SetSize(kW, kH);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    // The frame's UI drawn over a black picture.
    RenderImage Draw() {
        std::vector<UIDrawItem> items;
        ui::CollectDrawList(kW, kH, items);
        RenderImage img;
        img.Resize(kW, kH);
        std::fill(img.pixels.begin(), img.pixels.end(), kBackground);
        FrameRenderer fr;
        fr.DrawUI(img, items);
        return img;
    }
    // Whether a tap at (x, y) in picture pixels (y down) hits the object tagged `tag`.
    bool Hits(float x, float y, const std::string& tag) {
        for (const auto& h : canvas->GetComponent<GraphicRaycaster>()->Raycast({x, static_cast<float>(kH) - y}))
            if (h.tag == tag) return true;
        return false;
    }
    Engine engine;
    GameObject* canvas = nullptr;
};

TEST_F(MaskClip, ARoundMaskKeepsDrawingAndTapsInsideItsEllipse) {
    // A round window of 200 x 200 in the middle (pixels 100..300) and a red picture far larger.
    GameObject* window = Box("Window", canvas, {0, 0}, {200, 200});
    window->AddComponent<Image>();
    auto* mask = window->AddComponent<Mask>();
    mask->showMaskGraphic = false;
    mask->shape = Mask::Shape::Ellipse;
    GameObject* strip = Box("Strip", window, {0, 0}, {400, 400});
    strip->SetTag("Strip");
    strip->AddComponent<Image>()->color = Color(1, 0, 0, 1);

    std::vector<UIDrawItem> items;
    ui::CollectDrawList(kW, kH, items);
    ASSERT_EQ(items.size(), 1u) << "the mask's own graphic is hidden";
    EXPECT_TRUE(items[0].clip);
    EXPECT_TRUE(items[0].clipRound);
    EXPECT_FLOAT_EQ(items[0].roundX, 100);
    EXPECT_FLOAT_EQ(items[0].roundW, 200);

    const RenderImage img = Draw();
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {200, 200, true},   // the centre
        {101, 200, true},   // the left edge on the middle row
        {200, 101, true},   // the top edge on the middle column
        {104, 104, false},  // the square's corner, outside the circle
        {270, 270, true},   // 99 px from the centre on the diagonal
        {273, 273, false},  // 103 px
        {98, 200, false},   // left of the window
        {200, 302, false},  // below it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(img.At(c.x, c.y) != kBackground, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(Hits(static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, "Strip"), c.inside)
            << "tap " << c.x << "," << c.y;
    }

    // A rectangle mask inside the round one cuts to both: the narrow band keeps the circle's
    // top and bottom.
    GameObject* band = Box("Band", window, {0, 0}, {100, 400});
    band->AddComponent<Mask>()->showMaskGraphic = false;
    band->AddComponent<Image>();
    strip->GetTransform()->SetParent(band->GetTransform(), false);
    const RenderImage cut = Draw();
    struct Band {
        int x, y;
        bool inside;
    } bandCases[] = {
        {200, 102, true},   // the circle's top, inside the band
        {245, 108, false},  // inside the band, outside the circle
        {245, 200, true},
        {260, 200, false},  // inside the circle, outside the band
    };
    for (const auto& c : bandCases) EXPECT_EQ(cut.At(c.x, c.y) != kBackground, c.inside) << c.x << "," << c.y;
}

TEST_F(MaskClip, APictureWithoutItsSpriteDrawsNothingAndABlockStillDraws) {
    Image* picture = Box("Picture", canvas, {-100, 0}, {100, 100})->AddComponent<Image>();
    picture->hideWithoutSprite = true;
    Box("Block", canvas, {100, 0}, {100, 100})->AddComponent<Image>();
    struct Case {
        bool withSprite;
        bool pictureShown;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        picture->sprite = c.withSprite ? Sprite::Solid("Face", 4, 4, Color(0, 1, 0, 1)) : nullptr;
        const RenderImage img = Draw();
        EXPECT_EQ(img.At(100, 200) != kBackground, c.pictureShown) << c.withSprite;
        EXPECT_EQ(img.At(300, 200), 0xFFFFFFFFu) << "a block without a sprite is a white quad";
    }
}

}  // namespace
