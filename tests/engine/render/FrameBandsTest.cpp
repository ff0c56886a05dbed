// A large frame is drawn in bands on workers; the picture must not depend on how it was cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/render/Text.h"

using namespace engine;

namespace {

// Makes a square sprite with a round, partly see-through disc. Red grows with x and blue with y,
// so a pixel sampled from the wrong row or column changes the picture.
std::shared_ptr<Sprite> Disc(int size) {
    auto s = std::make_shared<Sprite>();
    s->name = "disc";
    s->width = s->height = size;
    s->rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Offsets are measured from the centre of the pixel to the centre of the sprite. At
            // size 32 the corner pixel is at (-15.5, -15.5), and 480.5 is not below 32 * 32 / 4 =
            // 256, so its alpha is 0.
            float dx = x - size / 2.0f + 0.5f, dy = y - size / 2.0f + 0.5f;
            uint8_t* p = &s->rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / size), p[1] = 200, p[2] = static_cast<uint8_t>(y * 255 / size);
            p[3] = dx * dx + dy * dy < size * size / 4.0f ? 200 : 0;
        }
    return s;
}

// Everything a frame can hold, placed so that shapes cross the band boundaries: lit and flat
// meshes that hide each other, a see-through mesh, a line, billboards in front of and behind a
// box, and UI quads (plain, sprite, turned, filled, clipped) and text on top.
class FrameBandsTest : public ::testing::Test {
protected:
    // 518400 pixels, enough for the frame to be cut into bands when more than one thread is set.
    static constexpr int kW = 540, kH = 960;

    void SetUp() override {
        renderer = engine.GetOrAddSystem<SoftwareRenderer>();
        renderer->SetSize(kW, kH);
        // Pictures come from the explicit RenderNow calls, made after the thread count has been
        // chosen.
        renderer->SetAutoRender(false);
        auto* camObj = GameObject::Create("Main Camera");
        auto* cam = camObj->AddComponent<Camera>();
        cam->backgroundColor = Color(0.2f, 0.4f, 0.9f, 1);
        camObj->GetTransform()->SetPosition({0, 4, -12});
        camObj->GetTransform()->LookAt({0, 0, 20});

        auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
        // 70 by 70 cells give 71 * 71 = 5041 vertices and 9800 triangles. The sine and cosine make
        // the ground wavy, so its shading and edges vary over the picture.
        const int n = 70;  // enough triangles to be cut in parts on the workers
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                ground->vertices.push_back({(x - n / 2) * 1.5f, std::sin(x * 0.35f) * std::cos(z * 0.25f), z * 1.5f - 10});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // a and b lie on one row of vertices and c and d on the next, which starts n + 1
                // entries later.
                int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                ground->triangles.insert(ground->triangles.end(), {a, c, b, b, c, d});
            }
        ground->color = Color(0.3f, 0.7f, 0.3f, 1);
        auto* box = GameObject::Create("Box")->AddComponent<MeshRenderer>();
        mesh::Box(*box, {3, 6, 3}, {1, 3, 8});
        box->color = Color(0.8f, 0.3f, 0.2f, 1);
        auto* glass = GameObject::Create("Glass")->AddComponent<MeshRenderer>();
        mesh::Box(*glass, {8, 3, 0.5f}, {-2, 2, 4});
        glass->color = Color(1, 1, 1, 0.4f);
        // Flat and see-through, so this mesh goes through both blending and the path without
        // lighting.
        glass->lit = false;
        auto* line = GameObject::Create("Guide")->AddComponent<LineRenderer>();
        line->SetPositions({{-6, 0.5f, 0}, {0, 5, 10}, {6, 1, 25}});
        line->width = 0.4f;
        line->color = Color(1, 1, 0, 0.8f);
        auto disc = Disc(32);
        for (int i = 0; i < 12; ++i) {
            auto* fx = GameObject::Create("FX");
            // Four columns 2.5 apart, three rows from the whole-number division i / 4, and each
            // billboard one unit deeper than the last, from z = 6 to 17.
            fx->GetTransform()->SetPosition({(i % 4 - 1.5f) * 2.5f, 1.5f + (i / 4) * 2.0f, 6.0f + i});
            auto* sr = fx->AddComponent<SpriteRenderer>();
            sr->size = {1.5f, 1.5f};
            // Odd ones carry the disc and even ones have no sprite, so both kinds are drawn.
            if (i % 2) sr->sprite = disc;
            sr->color = Color(1, 0.9f, 0.5f, 0.8f);
        }
        // One step with the whole scene in place, before anything is drawn.
        engine.Step(1.0f / 60);

        UIDrawItem panel;
        panel.x = 20, panel.y = 100, panel.w = 500, panel.h = 330, panel.color = Color(0, 0, 0, 0.4f);
        items.push_back(panel);
        // Each item starts as a copy of an earlier one and changes only what differs. The gauge
        // and the clipped item, copied from the icon, therefore keep its disc, so a change to the
        // panel or icon reaches the later items too.
        UIDrawItem icon = panel;
        icon.sprite = disc, icon.x = 40, icon.y = 200, icon.w = 300, icon.h = 300, icon.color = Color(1, 1, 1, 1);
        items.push_back(icon);
        UIDrawItem turned = panel;
        turned.x = 300, turned.y = 400, turned.w = 200, turned.h = 120, turned.rotationDeg = 33;
        turned.color = Color(0.9f, 0.2f, 0.6f, 0.9f);
        items.push_back(turned);
        UIDrawItem gauge = icon;
        gauge.x = 100, gauge.y = 600, gauge.w = 250, gauge.h = 250, gauge.fillMethod = 3, gauge.fillAmount = 0.7f;
        items.push_back(gauge);
        UIDrawItem bar = panel;
        bar.x = 10, bar.y = 880, bar.w = 520, bar.h = 40, bar.fillMethod = 1, bar.fillAmount = 0.35f;
        bar.color = Color(0.1f, 0.9f, 0.1f, 1);
        items.push_back(bar);
        UIDrawItem clipped = icon;
        clipped.x = 200, clipped.y = 300, clipped.clip = true;
        // The item covers x 200 to 500 and y 300 to 600; the clip keeps x 250 to 400 and y 350 to
        // 600, as its own lower edge at 667 lies beyond the item.
        clipped.clipX = 250, clipped.clipY = 350, clipped.clipW = 150, clipped.clipH = 317;
        items.push_back(clipped);
        UIDrawItem text;
        text.kind = UIDrawItem::Text;
        text.text = "Long drive 312 m";
        text.fontSize = 48;
        text.x = 0, text.y = 470, text.w = kW, text.h = 80, text.alignment = 1;
        text.color = Color(1, 1, 1, 0.9f);
        items.push_back(text);
    }
    // Screen is static and outlives the engine of this test, so it is put back for the tests that
    // follow.
    void TearDown() override { Screen::Reset(); }

    // The 3D view through the renderer, then the UI items over it.
    RenderImage Draw(int threads) {
        // The thread count must be set before RenderNow, and it stays in force for DrawUI, so both
        // the 3D view and the UI are drawn with it.
        renderer->Frame().SetThreads(threads);
        renderer->RenderNow();
        // This is a copy: the UI is drawn on it and the renderer's own image stays without it.
        RenderImage img = renderer->Image();
        renderer->Frame().DrawUI(img, items);
        return img;
    }

    Engine engine;
    SoftwareRenderer* renderer = nullptr;
    std::vector<UIDrawItem> items;
};

TEST_F(FrameBandsTest, PictureIsTheSameWhateverTheNumberOfThreads) {
    // The picture drawn on one thread, in a single band, is the reference for all the others.
    const RenderImage one = Draw(1);
    EXPECT_EQ(renderer->Frame().Stats().bands, 1);
    // Something of every kind was drawn: the sky, the ground, and the UI over them.
    const uint32_t skyColour = raster::PackColor(Color(0.2f, 0.4f, 0.9f, 1));
    // Sky pixels are those that still have exactly the background colour. The two lower limits
    // below keep the test from passing on a blank picture; 540 * 960 / 3 is 172800 pixels.
    int sky = 0, other = 0;
    for (uint32_t p : one.pixels) (p == skyColour ? sky : other) += 1;
    // The picture is written to disk only when the variable names a folder.
    if (const char* dir = std::getenv("GOLF_TEST_SHOTS")) SavePng(one, std::string(dir) + "/frame-bands.png");
    ASSERT_GT(sky, 1000);
    ASSERT_GT(other, kW * kH / 3);
    for (int threads : {2, 3, 5, 8}) {
        const RenderImage many = Draw(threads);
        // Without this check the comparison would prove nothing, since an uncut frame matches the
        // reference trivially.
        EXPECT_GT(renderer->Frame().Stats().bands, 1) << threads << " threads";
        ASSERT_EQ(many.pixels.size(), one.pixels.size());
        // differ counts every mismatch, because its increment runs only after the colours were
        // found unequal, while first keeps the index of the earliest. Index 1085, for example, is
        // reported as x = 5, y = 2.
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < one.pixels.size(); ++i)
            if (many.pixels[i] != one.pixels[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << threads << " threads; first at x=" << first % kW << " y=" << first / kW;
    }
}

TEST_F(FrameBandsTest, FramesWithoutACameraAreClearedInEveryBand) {
    // With no active camera there is no background colour to use, so the whole image must take
    // emptyColor.
    for (Camera* c : Camera::AllActive()) c->GetGameObject()->SetActive(false);
    renderer->Frame().emptyColor = Color(1, 0, 0, 1);
    renderer->Frame().SetThreads(4);
    renderer->RenderNow();
    EXPECT_GT(renderer->Frame().Stats().bands, 1);
    // Opaque red fills the two outer bytes and leaves green and blue at zero between them. ASSERT
    // stops at the first wrong pixel instead of reporting a whole missed band.
    for (uint32_t p : renderer->Image().pixels) ASSERT_EQ(p, 0xFF0000FFu);
}

}  // namespace
