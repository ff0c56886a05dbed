// What a player sees of the single-play popups on a challenge course: each one dims the whole
// round behind it (the HUD included), and every button's label reads inside its button with room
// at both ends, measured with the game's own font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/courses/Courses.h"
#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Text.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Sprite.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/SingleplayMode.h"

namespace golf::content {
namespace {

using engine::UIDrawItem;

// Touches the screen's four edges.
bool CoversScreen(const UIDrawItem& it) {
    return it.kind == UIDrawItem::Quad && it.x <= 0 && it.y <= 0 && it.x + it.w >= 1080 && it.y + it.h >= 1920;
}

class SinglePopupLooks : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetOrAddSystem<engine::Input>();
        InstallSingleScreens(&noScreens);  // the popups are opened by hand below
        RegisterCourseScenes();
        NetworkManager::RequestSceneGame(EGameType::Singleplay, EModeType::Singleplay, "DesertHighway");
        ASSERT_TRUE(engine.LoadScene("DesertHighway"));
        for (int i = 0; i < 120; ++i) engine.Step(RoundBot::kFrame);
        engine::GameObject* group = engine::GameObject::Find("GameScreenGroup");
        ASSERT_NE(group, nullptr);
        engine::Transform* popups = group->GetTransform()->Find("SinglePopups");
        ASSERT_NE(popups, nullptr);
        for (engine::Transform* t : popups->Children()) roots.push_back(t->GetGameObject());
        ASSERT_EQ(roots.size(), 3u);
        engine::TextRenderer::InstallMeasurer();
    }
    void TearDown() override {
        engine::TextMeasurer::Install(nullptr);
        InstallSingleScreens(nullptr);
    }
    // The draw list with only `root` of the three popups open.
    std::vector<UIDrawItem> Open(engine::GameObject* root) {
        for (engine::GameObject* r : roots) r->SetActive(r == root);
        root->GetTransform()->SetLocalScale({1, 1, 1});
        std::vector<UIDrawItem> items;
        engine::ui::CollectDrawList(1080, 1920, items);
        return items;
    }

    engine::Engine engine;
    ISingleScreens noScreens;
    std::vector<engine::GameObject*> roots;
};

TEST_F(SinglePopupLooks, EachPopupDimsTheWholeRoundBehindIt) {
    for (engine::GameObject* root : roots) {
        SCOPED_TRACE(root->Name());
        const auto items = Open(root);
        size_t dim = items.size();
        for (size_t i = 0; i < items.size() && dim == items.size(); ++i)
            if (CoversScreen(items[i]) && items[i].color.r < 0.05f && items[i].color.a >= 0.5f && items[i].color.a < 0.9f)
                dim = i;
        ASSERT_LT(dim, items.size()) << "no dimmer over the screen";
        // The round's own screens lie under it, the popup's panel and texts above it.
        bool hudBelow = false, titleAbove = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != UIDrawItem::Text) continue;
            if (items[i].text == "WIND") {
                EXPECT_LT(i, dim) << "the HUD is drawn over the dimmer";
                hudBelow = true;
            }
            if (items[i].text == "HOW TO PLAY" || items[i].text == "WARM UP OVER" || items[i].text == "GAME OVER") {
                EXPECT_GT(i, dim);
                titleAbove = true;
            }
        }
        // The time-out popup fades the round's screens out as it opens; the others leave them under the dimmer.
        if (root->Name() != "shotOutResultPopup") {
            EXPECT_TRUE(hudBelow);
        }
        EXPECT_TRUE(titleAbove);
        bool panelAbove = false;
        for (size_t i = dim + 1; i < items.size(); ++i)
            if (items[i].sprite && items[i].sprite->name == "UI/Panel" && items[i].color.a > 0.9f) panelAbove = true;
        EXPECT_TRUE(panelAbove) << "the popup's panel is drawn over the dimmer";
    }
}

TEST_F(SinglePopupLooks, EveryButtonLabelReadsInsideItsButtonWithRoomAtBothEnds) {
    constexpr float kRoom = 16;  // at least this much free at each end of a label
    int labels = 0;
    for (engine::GameObject* root : roots) {
        const auto items = Open(root);
        for (size_t b = 0; b < items.size(); ++b) {
            const UIDrawItem& button = items[b];
            if (button.kind != UIDrawItem::Quad || !button.sprite || button.sprite->name != "UI/Button") continue;
            // The label is the next text item inside the button.
            for (size_t i = b + 1; i < items.size(); ++i) {
                const UIDrawItem& it = items[i];
                if (it.kind != UIDrawItem::Text) continue;
                const float cx = it.x + it.w / 2, cy = it.y + it.h / 2;
                if (cx < button.x || cx > button.x + button.w || cy < button.y || cy > button.y + button.h) break;
                SCOPED_TRACE(root->Name() + ": " + it.text);
                const engine::TextMetrics m = engine::TextMeasurer::Measure(it.text, it.fontSize, 0);
                EXPECT_EQ(engine::TextMeasurer::Measure(it.text, it.fontSize, it.w).lines, 1);
                EXPECT_LE(m.width, button.w - 2 * kRoom) << "at font " << it.fontSize << " in " << button.w;
                EXPECT_GE(it.fontSize, 28) << "still readable";
                ++labels;
                break;
            }
        }
    }
    // START; PLAY AGAIN, EXIT, VIDEO + AGAIN; VIDEO + AGAIN, EXIT.
    EXPECT_GE(labels, 6);
}

}  // namespace
}  // namespace golf::content
