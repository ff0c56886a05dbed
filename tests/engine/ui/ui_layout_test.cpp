#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/DrawList.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;
using namespace uitest;

class UiLayout : public ::testing::Test {
protected:
    void SetUp() override { UIScreen::SetSize(1080, 1920); }
    std::vector<UIDrawItem> Draw(int w = 1080, int h = 1920) {
        std::vector<UIDrawItem> out;
        ui::CollectDrawList(w, h, out);
        return out;
    }
    Engine engine;
};

TEST_F(UiLayout, ScalerMapsReferenceUnitsToPixelsWithTopLeftOrigin) {
    GameObject* c = MakeCanvas();
    ImageBox("A", c, {100, 0}, {200, 100});
    // Half the reference resolution: everything at half size, y measured down from the top.
    auto items = Draw(540, 960);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].x, 270 + 50 - 50);
    EXPECT_FLOAT_EQ(items[0].y, 480 - 25);
    EXPECT_FLOAT_EQ(items[0].w, 100);
    EXPECT_FLOAT_EQ(items[0].h, 50);
}

TEST_F(UiLayout, AnchorsPivotsAndStretch) {
    GameObject* c = MakeCanvas();
    // Top-left corner, pivot top-left, 10 units in from both edges.
    GameObject* tl = Box("TL", c, {10, -10}, {300, 200}, {0, 1});
    tl->GetComponent<RectTransform>()->pivot = {0, 1};
    tl->AddComponent<Image>();
    // Stretched over the parent with 20 units of margin all round.
    GameObject* inner = GameObject::Create("Inner", tl->GetTransform());
    auto* rt = EnsureRect(inner);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-40, -40};
    inner->AddComponent<Image>();
    auto items = Draw();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].x, 10);
    EXPECT_FLOAT_EQ(items[0].y, 10);
    EXPECT_FLOAT_EQ(items[1].x, 30);
    EXPECT_FLOAT_EQ(items[1].y, 30);
    EXPECT_FLOAT_EQ(items[1].w, 260);
    EXPECT_FLOAT_EQ(items[1].h, 160);
    EXPECT_FLOAT_EQ(rt->rect().width, 260);
}

TEST_F(UiLayout, ScaleRotationAndWorldPosition) {
    GameObject* c = MakeCanvas();
    Image* img = ImageBox("A", c, {0, 0}, {100, 100});
    img->GetTransform()->SetLocalScale({2, 2, 1});
    img->GetTransform()->SetLocalEulerAngles({0, 0, 30});
    auto items = Draw();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].w, 200, 1e-3);
    EXPECT_NEAR(items[0].rotationDeg, 30, 1e-3);
    EXPECT_NEAR(items[0].x + items[0].w * items[0].pivotX, 540, 1e-3);
    Vector2 wp = img->rectTransform()->WorldPosition();
    EXPECT_NEAR(wp.x, 540, 1e-3);
    EXPECT_NEAR(wp.y, 960, 1e-3);
    img->rectTransform()->SetWorldPosition({600, 1000});
    EXPECT_NEAR(img->rectTransform()->anchoredPosition.x, 60, 1e-3);
    EXPECT_NEAR(img->rectTransform()->anchoredPosition.y, 40, 1e-3);
}

// A negative scale on one axis mirrors the item about its pivot (drawn from its right edge), it
// does not turn it over; on both axes it is a half turn. The box on the screen stays the same.
TEST_F(UiLayout, ANegativeScaleMirrorsTheItemAboutItsPivot) {
    struct Case {
        Vector3 scale;
        float turn;
        bool flip;
        float rotation;
    };
    const Case cases[] = {{{-1, 1, 1}, 0, true, 0},   {{-1, 1, 1}, 30, true, 30}, {{1, -1, 1}, 0, true, 180},
                          {{-1, -1, 1}, 0, false, 180}, {{1, 1, 1}, 0, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.scale.x) + "," + std::to_string(k.scale.y) + " turned " + std::to_string(k.turn));
        Engine e;
        UIScreen::SetSize(1080, 1920);
        GameObject* c = MakeCanvas();
        // Off-centre pivot: a quarter in from the left, at the bottom.
        GameObject* go = Box("A", c, {100, 50}, {200, 100});
        go->GetComponent<RectTransform>()->pivot = {0.25f, 0};
        go->AddComponent<Image>();
        go->GetTransform()->SetLocalScale(k.scale);
        go->GetTransform()->SetLocalEulerAngles({0, 0, k.turn});
        auto items = Draw();
        ASSERT_EQ(items.size(), 1u);
        const UIDrawItem& it = items[0];
        EXPECT_EQ(it.flipX, k.flip);
        EXPECT_NEAR(std::remainder(it.rotationDeg - k.rotation, 360.0f), 0, 1e-3);
        EXPECT_NEAR(it.w, 200, 1e-3);
        EXPECT_NEAR(it.h, 100, 1e-3);
        // The pivot stays where the layout puts it.
        EXPECT_NEAR(it.x + it.w * it.pivotX, 540 + 100, 1e-3);
        EXPECT_NEAR(it.y + it.h * it.pivotY, 960 - 50, 1e-3);
        if (k.turn == 0 && k.scale.y > 0) {
            // Mirrored about the pivot: the rectangle reaches a quarter of its width to the
            // pivot's right and three quarters to its left.
            EXPECT_NEAR(it.x, k.flip ? 640 - 150 : 640 - 50, 1e-3);
        }
    }
}

TEST_F(UiLayout, OrderAlphaActivationAndCanvasSorting) {
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* bottom = MakeCanvas("Bottom", 1);
    ImageBox("OnTop", top, {}, {10, 10})->color = Color(1, 0, 0, 1);
    GameObject* panel = Box("Panel", bottom, {}, {500, 500});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->AddComponent<Image>()->color = Color(1, 1, 1, 0.8f);
    ImageBox("Child", panel, {}, {10, 10});
    ImageBox("Hidden", panel, {}, {10, 10})->GetGameObject()->SetActive(false);
    auto items = Draw();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);  // panel: its own alpha times the group's
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);  // child after its parent
    EXPECT_EQ(items[2].color, Color(1, 0, 0, 1));  // the higher sorting order last
}

TEST_F(UiLayout, FillsAndMasksReachTheDrawList) {
    GameObject* c = MakeCanvas();
    GameObject* maskBox = Box("Mask", c, {0, 0}, {200, 200});
    maskBox->AddComponent<Mask>()->showMaskGraphic = false;
    maskBox->AddComponent<Image>();
    Image* bar = ImageBox("Bar", maskBox, {0, 0}, {400, 50});
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    auto items = Draw();
    ASSERT_EQ(items.size(), 1u);  // the mask's own graphic is hidden
    EXPECT_EQ(items[0].fillMethod, 1);
    EXPECT_FLOAT_EQ(items[0].fillAmount, 0.25f);
    ASSERT_TRUE(items[0].clip);
    EXPECT_FLOAT_EQ(items[0].clipX, 440);
    EXPECT_FLOAT_EQ(items[0].clipY, 860);
    EXPECT_FLOAT_EQ(items[0].clipW, 200);
    bar->fillAmount = 0;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(UiLayout, TextItemsAndLineCountAfterLayout) {
    GameObject* c = MakeCanvas();
    GameObject* box = Box("Label", c, {}, {200, 100});
    auto* t = box->AddComponent<Text>();
    t->fontSize = 40;  // fixed-width fallback: 20 units a glyph, 10 glyphs a line
    t->text = "abcdefghijklmnopqrstuvwxy";
    EXPECT_EQ(t->LineCount(), 3);
    t->text = "short\nsecond";
    EXPECT_EQ(t->LineCount(), 2);
    t->text = "";
    EXPECT_EQ(t->LineCount(), 0);
    t->text = "hi";
    t->alignment = Text::Alignment::Right;
    auto items = Draw(540, 960);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, UIDrawItem::Text);
    EXPECT_EQ(items[0].fontSize, 20);
    EXPECT_EQ(items[0].alignment, 2);
}

TEST_F(UiLayout, ShrinkToFitDrawsASmallerFontOnlyWhenTheLineIsTooWide) {
    GameObject* c = MakeCanvas();
    GameObject* box = Box("Counter", c, {}, {200, 80});
    auto* t = box->AddComponent<Text>();
    t->fontSize = 40;  // fixed-width fallback: 20 units a glyph, 10 glyphs in 200
    struct Case {
        const char* text;
        bool shrink;
        int drawn;
    } cases[] = {
        {"1234567890", true, 40},      // exactly the width: kept
        {"12345678901", true, 36},     // one glyph too many
        {"12345678901234567890", true, 20},
        {"12345678901", false, 40},    // off: wraps as before
        {"", true, 40},
    };
    for (const auto& k : cases) {
        t->text = k.text;
        t->shrinkToFit = k.shrink;
        EXPECT_EQ(t->DrawnFontSize(200, 1.0f), k.drawn) << k.text;
        auto items = Draw();
        if (*k.text == 0) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u) << k.text;
        EXPECT_EQ(items[0].fontSize, k.drawn) << k.text;
        if (k.shrink) {
            EXPECT_EQ(TextMeasurer::Measure(k.text, items[0].fontSize, items[0].w).lines, 1) << k.text;
        }
    }
    EXPECT_EQ(t->fontSize, 40);  // the setting itself is kept
    // On a half-size screen the pixel sizes halve and the rule holds in pixels.
    t->text = "12345678901";
    auto items = Draw(540, 960);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fontSize, 18);
}

TEST(UiTextMeasurer, InstalledMeasureIsUsedAndCanBeRemoved) {
    TextMeasurer::Install([](const std::string&, int, float) { return TextMetrics{7, 1, 1}; });
    EXPECT_EQ(TextMeasurer::Measure("x", 10, 100).lines, 7);
    TextMeasurer::Install(nullptr);
    EXPECT_EQ(TextMeasurer::Measure("x", 10, 100).lines, 1);
}

TEST_F(UiLayout, RaycastReturnsEveryHitTopmostFirstWithTags) {
    GameObject* c = MakeCanvas();
    ImageBox("Back", c, {0, 0}, {600, 600}, "Board");
    ImageBox("Front", c, {0, 0}, {100, 100}, "Ball");
    ImageBox("Elsewhere", c, {400, 400}, {100, 100}, "Far");
    Image* ghost = ImageBox("Ghost", c, {0, 0}, {100, 100}, "Ghost");
    ghost->raycastTarget = false;
    GameObject* blocked = Box("Blocked", c, {0, 0}, {100, 100});
    blocked->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    ImageBox("InBlocked", blocked, {0, 0}, {50, 50}, "Blocked");
    // A popup at scale 0 (about to open) is not there to be hit.
    ImageBox("Shut", c, {0, 0}, {100, 100}, "Shut")->GetTransform()->SetLocalScale({0, 0, 0});
    auto hits = c->GetComponent<GraphicRaycaster>()->Raycast({540, 960});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].tag, "Ball");
    EXPECT_EQ(hits[1].tag, "Board");
    EXPECT_EQ(hits[1].gameObject->Name(), "Back");
    // Off the small one, only the board.
    hits = c->GetComponent<GraphicRaycaster>()->Raycast({540 + 200, 960});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].tag, "Board");
    EXPECT_TRUE(c->GetComponent<GraphicRaycaster>()->Raycast({10, 10}).empty());
}

TEST_F(UiLayout, RaycastAllAsksTheHigherCanvasFirstAndRespectsClipping) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 3);
    ImageBox("LowImage", low, {}, {100, 100}, "Low");
    GameObject* mask = Box("Mask", high, {-300, 0}, {100, 100});
    mask->AddComponent<Mask>()->showMaskGraphic = false;
    ImageBox("Big", mask, {300, 0}, {100, 100}, "Clipped");  // sits outside its mask
    ImageBox("HighImage", high, {}, {100, 100}, "High");
    auto hits = ui::RaycastAll({540, 960});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].tag, "High");
    EXPECT_EQ(hits[1].tag, "Low");
}
