/*
 * Drives the touch widgets the way a player does: touches are injected at screen points, and the
 * frame that follows carries them through the event system and the canvas raycaster to the widget
 * under them. The fixture builds that chain before each test, and each widget gets an Image and a
 * fixed size so that it can be hit. The checks then read scales, sprites, toggle states and the
 * sound counter, so the number of frames run between a touch and a check matters.
 */
#include "tests/game/ui/UiFixture.h"

#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "game/ui/Widgets.h"

using namespace uifix;

class WidgetsTest : public GroupFixture {
protected:
    void SetUp() override {
        GroupFixture::SetUp();
        // The play count is shared static state; without the reset, sounds from an earlier test
        // would add to the counts checked here.
        UISound::ResetForTests();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    // Position {0, 0} is the canvas centre, which the tests touch at {540, 960}.
    GameObject* Widget(const char* name, Vector2 pos) {
        GameObject* go = GameObject::Create(name, canvas->GetTransform());
        auto* rt = EnsureRect(go);
        rt->anchoredPosition = pos;
        rt->sizeDelta = {200, 100};
        go->AddComponent<Image>();
        return go;
    }
    void Press(Vector2 p) {
        Input::InjectTouchDown(p);
        Frame();
    }
    void Release(Vector2 p) {
        Input::InjectTouchUp(p);
        Frame();
    }
};

TEST_F(WidgetsTest, ButtonEventShrinksWhilePressedAndPlaysItsSound) {
    GameObject* go = Widget("Button", {0, 0});
    go->AddComponent<Button>();
    auto* ev = go->AddComponent<ButtonEvent>();
    GameObject* icon = GameObject::Create("Icon", go->GetTransform());
    // A scale other than 1 tells the two rules apart: the icon must shrink to 0.92 itself, not to
    // 2 * 0.92 = 1.84, and later return to its own 2.
    icon->GetTransform()->SetLocalScale({2, 2, 2});
    ev->eventGroupTrs.emplace_back(icon->GetTransform());
    Press({540, 960});
    EXPECT_EQ(UISound::LastPlayed(), "ButtonClick");
    EXPECT_EQ(UISound::PlayCount(), 1);
    Frames(5);  // 0.08 s after the press, counting the press frame
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 0.92f, 1e-4f);
    EXPECT_NEAR(icon->GetTransform()->LocalScale().x, 0.92f, 1e-4f);  // the group goes to the same target
    Release({540, 960});
    Frames(5);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(icon->GetTransform()->LocalScale().x, 2.0f, 1e-4f);
    // A quick double press does not leave anything smaller than it was.
    Press({540, 960});
    Frame();
    Release({540, 960});
    Frame();
    // This press lands while the scales are still on their way back. If the widget took the
    // current scale as its rest scale here, it would end up below 1 and the icon below 2.
    Press({540, 960});
    Frames(2);
    Release({540, 960});
    Frames(10);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(icon->GetTransform()->LocalScale().x, 2.0f, 1e-4f);
}

TEST_F(WidgetsTest, ButtonEventWithoutSoundName) {
    GameObject* go = Widget("Button", {0, 0});
    go->AddComponent<ButtonEvent>()->clickSoundName = "";
    Press({540, 960});
    EXPECT_EQ(UISound::PlayCount(), 0);
}

TEST_F(WidgetsTest, PointerDownToggleSwitchesOnTouchDownAndSwapsItsSprite) {
    auto on = Sprite::Solid("on", 2, 2, Color::white());
    auto off = Sprite::Solid("off", 2, 2, Color::black());
    GameObject* groupGo = GameObject::Create("Tabs", canvas->GetTransform());
    auto* tabs = groupGo->AddComponent<ToggleGroup>();
    std::vector<PointerDownToggle*> toggles;
    std::vector<ToggleSpriteSwap*> swaps;
    for (int i = 0; i < 2; ++i) {
        // Each tab is 200 wide, so the second covers x from 740 to 940 and a touch at 840 hits it
        // alone.
        GameObject* go = Widget("Tab", {i == 0 ? -300.0f : 300.0f, 0});
        auto* t = go->AddComponent<PointerDownToggle>();
        t->SetGroup(tabs);
        toggles.push_back(t);
        auto* swap = go->AddComponent<ToggleSpriteSwap>();
        swap->targetImage = Ref<Image>(go->GetComponent<Image>());
        swap->onSprite = on;
        swap->offSprite = off;
        GameObject* pressed = GameObject::Create("Pressed", go->GetTransform());
        // Starts inactive, so finding it active later proves that the press switched it on.
        pressed->SetActive(false);
        swap->objectPointerDown = Ref<GameObject>(pressed);
        swaps.push_back(swap);
    }
    // Switched on before the swaps have run a frame, so they must pick up the state the toggle
    // already has and not wait for a change.
    toggles[0]->SetIsOn(true);
    Frame();  // the swaps take their toggle before the first frame
    EXPECT_EQ(swaps[0]->toggle.Get(), toggles[0]);
    EXPECT_EQ(swaps[1]->targetImage->sprite, off);

    Press({540 + 300, 960});
    EXPECT_TRUE(toggles[1]->isOn());  // on at touch-down, before any release
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(swaps[1]->IsOn());
    EXPECT_EQ(swaps[1]->targetImage->sprite, on);
    EXPECT_TRUE(swaps[1]->objectPointerDown->ActiveSelf());
    Release({540 + 300, 960});
    EXPECT_TRUE(toggles[1]->isOn());  // the release's click does not flip it back
    EXPECT_FALSE(swaps[1]->objectPointerDown->ActiveSelf());

    toggles[1]->SetInteractable(false);
    Press({540 + 300, 960});
    Release({540 + 300, 960});
    EXPECT_TRUE(toggles[1]->isOn());
    // Sets the picture directly: toggle 0 is off at this point, yet its image must show the on
    // sprite without a frame in between.
    swaps[0]->Initialize(true);
    EXPECT_EQ(swaps[0]->targetImage->sprite, on);
}
