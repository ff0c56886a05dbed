// What a player sees of the course HUD during a match turn, read from the frame of the course
// scene as built: the turn timer ring of the player whose turn it is shows round that player's
// picture, over it, and fills as the time runs out; the emoticon bubbles and the wind box never
// cover each other, and the opponent's mirrored bubble stands upright. GOLF_HUD_PICTURES=DIR also writes the frames as PNGs, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/courses/Courses.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Sprite.h"
#include "game/rounds/GameManager.h"
#include "game/gameplay/ShotController.h"
#include "game/ui/Emoticon.h"
#include "game/ui/GameHUD.h"
#include "game/ui/ScreenGroup.h"
#include "game/ui/UIPopup.h"

namespace golf::content {
namespace {

using engine::UIDrawItem;

constexpr int kW = 1080, kH = 1920;

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Box& o) const { return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f; }
    float W() const { return x1 - x0; }
    float H() const { return y1 - y0; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}
Box BoxOf(const UIDrawItem& it) { return {it.x, it.y, it.x + it.w, it.y + it.h}; }
const Box kScreen{0, 0, kW, kH};

// A laid-out object's rectangle on the screen (pixels from the top left), its scale included.
Box ScreenBox(engine::GameObject* go) {
    engine::Vector2 c[4];
    go->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0, kH - b.y1, b.x1, kH - b.y0};
}

class HudLook : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetOrAddSystem<engine::Input>();
        RegisterCourseScenes();
        ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
        engine::GameObject* groupObject = engine::GameObject::Find("GameScreenGroup");
        ASSERT_NE(groupObject, nullptr);
        screens = groupObject->GetComponent<ScreenGroup>();
        ASSERT_NE(screens, nullptr);
        // Until the test round has loaded and its loading screen has gone.
        engine.Step(0.02f);
        ASSERT_TRUE(screens->Initialized());
        engine::GameObject* loading = screens->GetUI("loading")->GetGameObject();
        ASSERT_TRUE(engine.RunUntil([loading] { return !loading->ActiveInHierarchy(); }, 10, 0.02f));
        gm = GameManager::Instance();
        hud = gm ? gm->HUD() : nullptr;
        ASSERT_NE(hud, nullptr);
        // Both panels with opaque pictures in their frames, as a match shows them.
        hud->SetupProfileUI({true, false});
        if (hud->profileList[1].profileFrame) hud->profileList[1].profileFrame->SetActive(true);
        for (int panel = 0; panel < 2; ++panel)
            hud->SetProfilePicture(panel, engine::Sprite::Solid("test/picture", 4, 4, engine::Color::white()),
                                   engine::Sprite::Solid("test/frame", 4, 4, engine::Color{0.5f, 0.5f, 0.5f, 1}));
    }
    std::vector<UIDrawItem> Items() {
        std::vector<UIDrawItem> items;
        engine::ui::CollectDrawList(kW, kH, items);
        return items;
    }
    engine::SoftwareRenderer& Render(const std::string& name) {
        auto* sw = engine.GetOrAddSystem<engine::SoftwareRenderer>();
        sw->SetAutoRender(false);
        sw->SetSize(kW, kH);
        sw->RenderNow();
        if (const char* dir = std::getenv("GOLF_HUD_PICTURES")) sw->SavePng(std::string(dir) + "/" + name + ".png");
        return *sw;
    }
    engine::Engine engine;
    GameManager* gm = nullptr;
    GameHUD* hud = nullptr;
    ScreenGroup* screens = nullptr;
};

// A turn of either player, part-way and in the red seconds: one ring shows, on that player's
// panel, inside the screen, filled by the share of the turn's time gone, with nothing drawn over
// it but the seconds; the other panel shows none. Its pixels show the ring's band round the frame.
TEST_F(HudLook, TheTimerRingShowsRoundThePictureOfThePlayerWhoseTurnItIs) {
    struct Case {
        bool own;
        float remainingShare;  // of the turn's time
        bool red;              // from 5 s down
    };
    const Case cases[] = {{true, 0.75f, false}, {false, 0.4f, false}, {true, 0.25f, true}, {false, 0.2f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.own ? "own" : "opponent's") + " turn, " + std::to_string(c.remainingShare) + " left");
        hud->HideTimer();  // the turn running before ends with its shot
        const float max = hud->SetCurrentTurnProfile(c.own);
        ASSERT_GT(max, 0);
        const float left = c.red ? 4.0f : c.remainingShare * max;
        hud->OnUpdateTimer(left + 0.3f);
        hud->OnUpdateTimer(left);
        const int panel = c.own ? 0 : 1;
        const auto& p = hud->profileList[static_cast<size_t>(panel)];
        const Box panelBox = ScreenBox(p.profileFrame.Get());
        const auto items = Items();
        int ring = -1, rings = 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == UIDrawItem::Quad && items[i].sprite && items[i].sprite == p.timerImage->sprite &&
                items[i].fillMethod == 3) {
                ++rings;
                ring = static_cast<int>(i);
            }
        ASSERT_EQ(rings, 1) << "one timer ring, on the panel whose turn it is";
        const UIDrawItem& it = items[static_cast<size_t>(ring)];
        const Box rb = BoxOf(it);
        EXPECT_GT(rb.W(), 100.0f);
        EXPECT_GT(rb.H(), 100.0f);
        EXPECT_TRUE(rb.Inside(kScreen)) << rb;
        EXPECT_TRUE(rb.Inside(panelBox)) << rb << " in " << panelBox;
        EXPECT_NEAR(it.fillAmount, 1.0f - left / max, 1e-3f);
        EXPECT_GT(it.fillAmount, 0.0f);
        EXPECT_LT(it.fillAmount, 1.0f);
        // The picture and its frame lie under the ring, not over it.
        for (size_t i = static_cast<size_t>(ring) + 1; i < items.size(); ++i)
            if (items[i].kind == UIDrawItem::Quad && items[i].color.a > 0.05f) {
                EXPECT_FALSE(BoxOf(items[i]).Overlaps(rb)) << "a quad drawn over the ring at " << BoxOf(items[i]) << " "
                                                           << (items[i].sprite ? items[i].sprite->name : "");
            }

        // The ring's band on the screen (no engine step has run since, so the round's own timer
        // has not moved it): the scene's colour, or red in the last seconds.
        const engine::Color want = c.red ? engine::Color{1, 0, 0, 1} : hud->originTimerColor;
        const auto& img = Render(std::string("timer-") + (c.own ? "own" : "other") + (c.red ? "-red" : ""));
        int hits = 0;
        for (int y = static_cast<int>(rb.y0); y < static_cast<int>(rb.y1); ++y)
            for (int x = static_cast<int>(rb.x0); x < static_cast<int>(rb.x1); ++x) {
                const uint32_t px = img.Image().pixels[static_cast<size_t>(y) * kW + x];
                const int r = px & 0xff, g = (px >> 8) & 0xff, b = (px >> 16) & 0xff;
                hits += std::abs(r - want.r * 255) < 40 && std::abs(g - want.g * 255) < 40 && std::abs(b - want.b * 255) < 40;
            }
        // Of the band (a tenth of the ring's width thick) the filled share shows.
        const float band = 3.14159f * (0.49f * 0.49f - 0.40f * 0.40f) * rb.W() * rb.H();
        EXPECT_GT(hits, 0.6f * band * it.fillAmount) << "pixels of the ring's colour";
        hud->HideTimer();
        for (const auto& after : Items())
            EXPECT_FALSE(after.sprite && after.sprite == p.timerImage->sprite && after.fillMethod == 3) << "hidden after the shot";
    }
}

// Both players' bubbles, the picture and the text kind, at full size: none covers the wind box or
// a player panel, the two players' bubbles never cover each other, and all lie on the screen.
TEST_F(HudLook, EmoticonBubblesAndTheWindBoxNeverCoverEachOther) {
    auto* emoticon = screens->GetUIComponent<UIEmoticon>();
    ASSERT_NE(emoticon, nullptr);
    // As in a match (the test round is not one).
    emoticon->links.isMatch = [] { return true; };
    emoticon->GetGameObject()->SetActive(true);
    emoticon->Initialize();
    engine::Transform* windTr = hud->GetTransform()->Find("Wind");
    ASSERT_NE(windTr, nullptr);
    const Box wind = ScreenBox(windTr->GetGameObject());
    EXPECT_TRUE(wind.Inside(kScreen)) << wind;
    const Box panels[2] = {ScreenBox(hud->profileList[0].profileFrame.Get()), ScreenBox(hud->profileList[1].profileFrame.Get())};
    int picture = -1, text = -1;
    for (int i = emoticon->Count() - 1; i >= 0; --i) {
        if (emoticon->listEmoticons[static_cast<size_t>(i)]->Context().empty()) picture = i;
        else text = i;
    }
    ASSERT_GE(picture, 0);
    ASSERT_GE(text, 0);
    for (const int own : {picture, text})
        for (const int other : {picture, text}) {
            SCOPED_TRACE("own " + std::to_string(own) + ", opponent's " + std::to_string(other));
            emoticon->ShowEmoticon(own, 0);
            emoticon->ShowEmoticon(other, 1);
            engine.RunFor(emoticon->showSpeed + 0.2f, 0.02f);  // grown to full size
            ASSERT_TRUE(emoticon->Showing(0));
            ASSERT_TRUE(emoticon->Showing(1));
            Box bubbles[2];
            for (int slot = 0; slot < 2; ++slot) {
                const auto& info = emoticon->listEmojiInfo[static_cast<size_t>(slot)];
                const bool isText = (slot == 0 ? own : other) == text;
                engine::GameObject* go = (isText ? info.textEmojiBgRectTr : info.imageEmojiBgRectTr)->GetGameObject();
                bubbles[slot] = ScreenBox(go);
                EXPECT_GT(bubbles[slot].W(), 150.0f) << "at full size";
                EXPECT_TRUE(bubbles[slot].Inside(kScreen)) << bubbles[slot];
                EXPECT_FALSE(bubbles[slot].Overlaps(wind)) << "bubble " << slot << " " << bubbles[slot] << " and the wind box " << wind;
                for (const Box& panel : panels) EXPECT_FALSE(bubbles[slot].Overlaps(panel)) << bubbles[slot] << " on a panel " << panel;
            }
            EXPECT_FALSE(bubbles[0].Overlaps(bubbles[1])) << bubbles[0] << " and " << bubbles[1];
            // The opponent's bubble is the own one mirrored, not turned over: its picture and
            // its body stand upright.
            for (const UIDrawItem& it : Items())
                if (it.kind == UIDrawItem::Quad && BoxOf(it).Inside(bubbles[1])) {
                    EXPECT_NEAR(std::remainder(it.rotationDeg, 360.0f), 0.0f, 1e-3f) << "turned at " << BoxOf(it);
                }
            Render("bubbles-" + std::to_string(own) + "-" + std::to_string(other));
            engine.RunFor(emoticon->emoticonDuration + emoticon->showSpeed + 0.2f, 0.02f);
            ASSERT_FALSE(emoticon->Showing(1));
        }
}

// The turn's banner shows as a turn starts, when a quick player already pulls: the pull's hint
// lies clear of it.
TEST_F(HudLook, TheTurnBannerLeavesThePullHintInSight) {
    UIPopup* banner = screens->GetPopup("turn");
    ASSERT_NE(banner, nullptr);
    auto* controller = screens->GetUIComponent<UIController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->driveImgRectTr);
    const Box hint = ScreenBox(controller->driveImgRectTr->GetGameObject());
    const Box bannerBox = ScreenBox(banner->GetGameObject());
    EXPECT_GT(hint.W(), 100.0f);
    EXPECT_GT(bannerBox.W(), 100.0f);
    EXPECT_TRUE(hint.Inside(kScreen)) << hint;
    EXPECT_FALSE(hint.Overlaps(bannerBox)) << hint << " under the banner " << bannerBox;
}

}  // namespace
}  // namespace golf::content
