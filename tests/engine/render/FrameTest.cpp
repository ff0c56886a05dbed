/*
 * Renders small scenes into a 120 x 200 picture and checks chosen pixels, then checks trail
 * points, text layout, PNG files and particle life by their data. The FrameTest fixture sets up a
 * camera looking slightly down through an empty blue sky; a test adds objects, runs engine.Step so
 * that the renderer draws, and only then reads the picture. UI tests copy that picture and draw on
 * the copy with a FrameRenderer of their own. The ParticleTest cases build their own Engine and
 * need no camera.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/render/Text.h"
#include "tests/common/ScratchDir.h"

using namespace engine;

namespace {

// Pixels hold red in the lowest byte, then green, blue and alpha, so opaque black is 0xFF000000.
uint8_t R(uint32_t p) { return p & 0xFF; }
uint8_t G(uint32_t p) { return (p >> 8) & 0xFF; }
uint8_t B(uint32_t p) { return (p >> 16) & 0xFF; }

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sizes must agree, because tests turn points from WorldToScreenPoint into positions
        // in the renderer's picture.
        Screen::SetSize(120, 200);
        renderer = engine.GetOrAddSystem<SoftwareRenderer>();
        renderer->SetSize(120, 200);
        camObj = GameObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        cam = camObj->AddComponent<Camera>();
        cam->backgroundColor = Color(0, 0, 1, 1);
        camObj->GetTransform()->SetPosition({0, 5, -10});
        camObj->GetTransform()->LookAt({0, 0, 10});
    }
    void TearDown() override {
        Screen::Reset();
        RenderSettings::ClearLayerColors();
    }
    // Row 0 is the top of the picture, unlike WorldToScreenPoint, whose y grows upwards.
    uint32_t Pixel(int x, int y) { return renderer->Image().At(x, y); }

    Engine engine;
    SoftwareRenderer* renderer = nullptr;
    GameObject* camObj = nullptr;
    Camera* cam = nullptr;
};

TEST_F(FrameTest, GroundMeshIsDrawnInItsLayerColourUnderTheSky) {
    RenderSettings::SetLayerColor(9, Color(0, 1, 0, 1));
    auto* ground = GameObject::Create("Fairway");
    ground->SetLayer(9);
    auto* mr = ground->AddComponent<MeshRenderer>();
    mesh::Plane(*mr, 200, 200, {0, 0, 50});
    // The renderer's own colour is left alone, so green at the bottom comes from layer 9; unlit
    // keeps the channel at exactly 255.
    mr->useLayerColor = true;
    mr->lit = false;
    engine.Step(1.0f / 60);
    EXPECT_EQ(B(Pixel(60, 5)), 255);    // sky at the top
    EXPECT_EQ(G(Pixel(60, 190)), 255);  // ground at the bottom
    EXPECT_EQ(R(Pixel(60, 190)), 0);
    EXPECT_GT(renderer->Frame().Stats().triangles, 0);
}

TEST_F(FrameTest, NearerMeshHidesFartherAndClippedGeometryStaysOnScreen) {
    auto* farBox = GameObject::Create("Far")->AddComponent<MeshRenderer>();
    mesh::Box(*farBox, {4, 4, 4}, {0, 1, 30});
    farBox->color = Color(1, 0, 0, 1);
    farBox->lit = false;
    auto* nearBox = GameObject::Create("Near")->AddComponent<MeshRenderer>();
    mesh::Box(*nearBox, {2, 2, 2}, {0, 1, 10});
    nearBox->color = Color(0, 1, 0, 1);
    nearBox->lit = false;
    // A huge plane that passes behind the camera must be cut at the near plane, not smeared.
    auto* big = GameObject::Create("Big")->AddComponent<MeshRenderer>();
    mesh::Plane(*big, 2000, 2000, {0, -1, 0});
    big->color = Color(1, 1, 0, 1);
    big->lit = false;
    engine.Step(1.0f / 60);
    Vector3 s = cam->WorldToScreenPoint({0, 1, 10});
    // Screen y counts up from the bottom and picture rows count down from the top: a point at y =
    // 150 is read from row 50.
    uint32_t p = Pixel(static_cast<int>(s.x), 200 - static_cast<int>(s.y));
    // The red box and the yellow plane would both put 255 into red, so 0 shows that neither covers
    // the near box here.
    EXPECT_EQ(G(p), 255);
    EXPECT_EQ(R(p), 0);
    EXPECT_EQ(B(Pixel(60, 2)), 255);  // sky above the horizon is untouched
}

TEST_F(FrameTest, LinesTrailsAndBillboardsAreDrawn) {
    auto* line = GameObject::Create("Guide")->AddComponent<LineRenderer>();
    line->SetPositions({{-3, 2, 10}, {3, 2, 10}});
    line->width = 0.5f;
    line->color = Color(1, 0, 0, 1);
    auto* fx = GameObject::Create("Spark");
    fx->GetTransform()->SetPosition({0, 5, 20});
    auto* sr = fx->AddComponent<SpriteRenderer>();
    sr->color = Color(0, 1, 0, 1);
    sr->size = {2, 2};
    engine.Step(1.0f / 60);
    Vector3 a = cam->WorldToScreenPoint({0, 2, 10});
    EXPECT_EQ(R(Pixel(static_cast<int>(a.x), 200 - static_cast<int>(a.y))), 255);
    Vector3 b = cam->WorldToScreenPoint({0, 5, 20});
    EXPECT_EQ(G(Pixel(static_cast<int>(b.x), 200 - static_cast<int>(b.y))), 255);
}

TEST_F(FrameTest, TrailRecordsTheObjectPathAndForgetsOldPoints) {
    auto* ball = GameObject::Create("Ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    // Points live for 0.5 s, which is 10 steps of 0.05 s, so of the 20 positions visited about 11
    // remain; the limit of 12 leaves room for rounding.
    trail->time = 0.5f;
    for (int i = 0; i < 20; ++i) {
        ball->GetTransform()->SetPosition({0, 1, 5.0f + i});
        engine.Step(0.05f);
    }
    ASSERT_GE(trail->Points().size(), 2u);
    EXPECT_LE(trail->Points().size(), 12u);
    EXPECT_FLOAT_EQ(trail->Points().back().position.z, 24.0f);
    // With emission off no new point replaces the old ones, and 1 s outlasts their 0.5 s.
    trail->emitting = false;
    engine.RunFor(1.0f, 0.05f);
    EXPECT_TRUE(trail->Points().empty());
}

TEST_F(FrameTest, ATrailShownAsItsObjectSetsOffStartsWhereItStood) {
    auto* ball = GameObject::Create("Ball");
    GameObject* fx = GameObject::Create("Trail", ball->GetTransform());
    // Hidden before the trail is added, so that the coming move and Step record nothing.
    fx->SetActive(false);
    auto* trail = fx->AddComponent<TrailRenderer>();
    ball->GetTransform()->SetPosition({0, 1, 5});
    engine.Step(0.05f);
    EXPECT_TRUE(trail->Points().empty());
    fx->SetActive(true);  // shown at the launch, before the object has moved
    // Moving before the activation would start the trail at the new place; in this order it takes
    // {0, 1, 5} when shown and {0, 2, 9} in the Step.
    ball->GetTransform()->SetPosition({0, 2, 9});
    engine.Step(0.05f);
    ASSERT_EQ(trail->Points().size(), 2u);
    EXPECT_EQ(trail->Points().front().position, (Vector3{0, 1, 5}));
    EXPECT_EQ(trail->Points().back().position, (Vector3{0, 2, 9}));
    fx->SetActive(false);
    EXPECT_TRUE(trail->Points().empty());
}

TEST_F(FrameTest, UiItemsDrawOverTheViewInOrderWithClipAndFill) {
    engine.Step(1.0f / 60);
    RenderImage img = renderer->Image();
    std::vector<UIDrawItem> items(3);
    items[0].x = 10, items[0].y = 10, items[0].w = 50, items[0].h = 50, items[0].color = Color(1, 0, 0, 1);
    items[1] = items[0];
    items[1].color = Color(0, 1, 0, 1);
    // Half of the 50 px width covers x 10 to 35, so x = 15 turns green and x = 50 stays red.
    items[1].fillMethod = 1, items[1].fillAmount = 0.5f;  // left half only
    items[2] = items[0];
    items[2].color = Color(1, 1, 1, 1);
    // The clip spans 50 to 150 and the item 10 to 60, so white reaches only the 10 x 10 corner
    // they share.
    items[2].clip = true, items[2].clipX = 50, items[2].clipY = 50, items[2].clipW = 100, items[2].clipH = 100;
    FrameRenderer fr;
    fr.DrawUI(img, items);
    EXPECT_EQ(G(img.At(15, 15)), 255);
    EXPECT_EQ(R(img.At(15, 15)), 0);
    EXPECT_EQ(R(img.At(50, 15)), 255);
    EXPECT_EQ(G(img.At(50, 15)), 0);
    EXPECT_EQ(img.At(55, 55), 0xFFFFFFFFu);  // the clipped white corner
    EXPECT_EQ(B(img.At(100, 100)), 255);     // untouched sky
}

// A mirrored item draws its sprite and its fill from its right edge; unmirrored, from the left.
TEST_F(FrameTest, AMirroredUiItemDrawsItsSpriteAndFillFromTheRight) {
    engine.Step(1.0f / 60);
    // Left half red, right half green.
    auto sprite = Sprite::Paint("halves", 8, 8, [](float x, float) { return x < 4 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1); });
    for (const bool flip : {false, true})
        for (const int fill : {0, 1, 3}) {
            SCOPED_TRACE(std::string(flip ? "mirrored" : "plain") + " fill " + std::to_string(fill));
            // A fresh copy for each case, or pixels of the case before would show where this one
            // draws nothing.
            RenderImage img = renderer->Image();
            UIDrawItem it;
            it.x = 20, it.y = 20, it.w = 80, it.h = 80, it.color = Color(1, 1, 1, 1), it.sprite = sprite;
            it.flipX = flip;
            it.fillMethod = fill;
            it.fillAmount = fill ? 0.5f : 1.0f;
            it.fillOrigin = fill == 3 ? 2 : 0;  // radial from the top (clockwise: the right half first)
            FrameRenderer fr;
            fr.DrawUI(img, {it});
            // The item spans x 20 to 100 with its middle at 60, so these two pixels fall one in
            // each half.
            const uint32_t left = img.At(35, 60), right = img.At(85, 60);
            if (fill == 0) {
                EXPECT_EQ(R(left), flip ? 0 : 255);
                EXPECT_EQ(G(left), flip ? 255 : 0);
                EXPECT_EQ(R(right), flip ? 255 : 0);
            } else {
                // Half filled: the linear fill keeps the sprite's left half, the radial one its
                // right half, wherever the mirror puts them.
                const uint32_t kept = (fill == 1) != flip ? left : right, gone = (fill == 1) != flip ? right : left;
                // Linear and mirrored: kept is the right pixel, where the mirror has put the
                // sprite's red half. Radial and mirrored: kept is the left one, which shows the
                // green half.
                EXPECT_EQ(R(kept), fill == 1 ? 255 : 0);
                EXPECT_EQ(G(kept), fill == 1 ? 0 : 255);
                EXPECT_EQ(B(gone), 255) << "the sky shows where the fill has not reached";
            }
        }
}

TEST_F(FrameTest, TextIsRenderedWithTheSystemFont) {
    auto& tr = TextRenderer::Shared();
    if (!tr.Available()) GTEST_SKIP() << "no font at " << TextRenderer::DefaultFontPath();
    engine.Step(1.0f / 60);
    RenderImage img = renderer->Image();
    UIDrawItem t;
    t.kind = UIDrawItem::Text;
    t.text = "Hello";
    t.fontSize = 30;
    t.x = 0, t.y = 50, t.w = 120, t.h = 60;
    t.alignment = 1;
    t.color = Color(1, 1, 1, 1);
    FrameRenderer fr;
    fr.DrawUI(img, {t});
    int lit = 0;
    // Scans the item's own rectangle, rows 50 to 109. The sky has no red, so a value above 200 is
    // a well covered glyph pixel, while faint edges are not counted.
    for (int y = 50; y < 110; ++y)
        for (int x = 0; x < 120; ++x) lit += R(img.At(x, y)) > 200;
    EXPECT_GT(lit, 50);
    // Layout agrees with drawing: a narrow width breaks words onto lines.
    EXPECT_EQ(tr.Measure("one two three", 30, 0).lines, 1);
    // Width 0 sets no limit, as the call above shows; 80 is too narrow for two of these words side
    // by side.
    EXPECT_EQ(tr.Measure("one two three", 30, 80).lines, 3);
    EXPECT_EQ(tr.Measure("a\nb", 30, 0).lines, 2);
    EXPECT_EQ(tr.Measure("", 30, 0).lines, 0);
    EXPECT_GE(tr.BreakLines("Extraordinarily", 30, 40).size(), 3u);  // a long word is split
}

TEST_F(FrameTest, PngRoundTripKeepsThePixels) {
    engine.Step(1.0f / 60);
    const golf::test::ScratchDir scratch("golf-render");
    const auto& dir = scratch.Path();
    std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(renderer->SavePng(path));
    auto back = LoadPngSprite(path, "frame");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 120);
    EXPECT_EQ(back->height, 200);
    EXPECT_EQ(back->rgba[2], 255);  // blue sky
    std::filesystem::create_directories(dir / "FX");
    std::filesystem::copy_file(path, dir / "FX" / "Copy.png");
    // Subfolders are searched too, and a sprite's name is its path below the folder without the
    // extension. The count of 2 also shows that LoadPngSprite above did not enter "frame" into the
    // library, since names already there are not counted.
    EXPECT_EQ(LoadSpriteFolder(dir.string()), 2);
    EXPECT_NE(SpriteLibrary::Find("frame"), nullptr);
    EXPECT_NE(SpriteLibrary::Find("FX/Copy"), nullptr);
    EXPECT_EQ(LoadSpriteFolder(dir.string()), 0);  // already there
    EXPECT_FALSE(renderer->SavePng((dir / "missing" / "x.png").string()));
    EXPECT_EQ(LoadPngSprite((dir / "nothing.png").string(), "n"), nullptr);
}

TEST_F(FrameTest, ParticlesInLocalSpaceAreDrawnAroundTheEmitterMovedAfterTheirBurst) {
    auto make = [](const char* name, bool worldSpace) {
        GameObject* go = GameObject::Create(name);
        // Kept inactive while it is set up, because activation fires the burst with the values it
        // finds then.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->worldSpace = worldSpace;
        ps->burstCount = 20;
        ps->emissionRate = 0;
        ps->startSpeed = 0;  // every particle stays on its emitter
        ps->startSize = 3;
        ps->startLifetime = 5;
        ps->startColor = worldSpace ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1);
        go->SetActive(true);  // the burst leaves from the origin
        go->GetTransform()->SetPosition(worldSpace ? Vector3{-4, 2, 10} : Vector3{4, 2, 10});
        return ps;
    };
    ParticleSystem* local = make("Splash", false);
    ParticleSystem* world = make("Sparks", true);
    engine.Step(1.0f / 60);
    ASSERT_EQ(local->Particles().size(), 20u);
    // A local particle is stored relative to its emitter and follows the later move; a world one
    // keeps the origin where it was born.
    EXPECT_EQ(local->WorldPosition(local->Particles()[0]), (Vector3{4, 2, 10}));
    EXPECT_EQ(world->WorldPosition(world->Particles()[0]), Vector3{});
    auto at = [&](const Vector3& w) {
        Vector3 s = cam->WorldToScreenPoint(w);
        return Pixel(static_cast<int>(s.x), 200 - static_cast<int>(s.y));
    };
    // (particles fade a little from their first frame, so colours are not exact)
    EXPECT_GT(G(at({4, 2, 10})), 240);  // the splash went with its emitter
    EXPECT_LT(B(at({4, 2, 10})), 15);
    EXPECT_EQ(B(at({-4, 2, 10})), 255);  // the sparks stayed where they were thrown: sky here
    EXPECT_GT(R(at({0, 0, 0})), 240);
}

TEST_F(FrameTest, WithoutCameraTheFrameIsCleared) {
    // Gone before the Step, so no camera supplies its blue background and the picture becomes
    // opaque black.
    GameObject::Destroy(camObj);
    engine.Step(1.0f / 60);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(renderer->Frame().Stats().cameras, 0);
}

}  // namespace

namespace {

TEST(ParticleTest, BurstThenEmissionForTheDurationThenParticlesRunOut) {
    Engine engine;
    auto* go = GameObject::Create("Splash");
    auto* ps = go->AddComponent<ParticleSystem>();  // plays on awake
    // Adding the component already started it with default settings; stopping and clearing makes
    // the count below start from zero.
    ps->Stop();
    ps->Clear();
    ps->burstCount = 5;
    ps->emissionRate = 10;
    ps->duration = 0.5f;
    ps->startLifetime = 0.3f;
    ps->gravityModifier = 1;
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 5u);
    ps->Simulate(0.1f);  // one more from the rate
    EXPECT_EQ(ps->Particles().size(), 6u);
    EXPECT_GT(ps->Particles()[0].position.y, 0.0f);  // thrown upwards
    // Four more steps bring the time to 0.5 s, the whole duration, so emission ends while the
    // latest particles, which live 0.3 s, remain.
    for (int i = 0; i < 4; ++i) ps->Simulate(0.1f);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    ps->Simulate(0.35f);
    EXPECT_FALSE(ps->IsAlive());
    ps->maxParticles = 3;
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 3u);
    go->SetActive(false);
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleTest, MaterialColourWinsOverTheRendererColour) {
    Engine engine;
    auto* mr = GameObject::Create("Ball")->AddComponent<MeshRenderer>();
    mr->color = Color(1, 0, 0, 1);
    EXPECT_EQ(mr->EffectiveColor(), Color(1, 0, 0, 1));
    auto m = std::make_shared<Material>();
    m->color = Color(0, 0, 1, 1);
    // The material replaces the renderer's colour and is not multiplied with it: red times blue
    // would give black.
    mr->material = m;
    EXPECT_EQ(mr->EffectiveColor(), Color(0, 0, 1, 1));
}

}  // namespace
