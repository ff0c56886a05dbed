/*
 * Feeds injected touches through the event system and checks what buttons, scroll views and
 * toggles make of them. A touch is queued on Input and takes effect when the engine steps, so each
 * gesture is followed by one or more frames before anything is checked. The fixture supplies the
 * event system, a canvas and a click counter shared by its buttons.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;
using namespace uitest;

class UiEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen matches the canvas reference size, so units equal pixels and a box at {0, 0}
        // is centred on touch point {540, 960}.
        UIScreen::SetSize(1080, 1920);
        es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = MakeCanvas();
    }
    Button* MakeButton(GameObject* parent, Vector2 pos, Vector2 size = {200, 100}) {
        GameObject* go = Box("Button", parent, pos, size);
        // The raycaster finds graphics, so the button needs one to be hit.
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        b->onClick.Add([this] { ++clicks; });
        return b;
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    // Presses at one point, moves in equal parts with a frame after each, and releases at the
    // other. The last move already lands on the end point, so the release adds no movement. It
    // takes steps + 2 frames in all.
    void Drag(Vector2 from, Vector2 to, int steps) {
        Input::InjectTouchDown(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectTouchMove(from + (to - from) * (static_cast<float>(i) / steps));
            Frame();
        }
        Input::InjectTouchUp(to);
        Frame();
    }
    Engine engine;
    EventSystem* es = nullptr;
    GameObject* canvas = nullptr;
    int clicks = 0;
};

TEST_F(UiEvents, TapClicksTheButtonUnderThePointerOnce) {
    Button* b = MakeButton(canvas, {0, 0});
    int downs = 0, ups = 0;
    b->onPointerDown.Add([&] { ++downs; });
    b->onPointerUp.Add([&] { ++ups; });
    Input::InjectTap({540, 960});
    Frame();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0);  // the release comes on the next frame
    Frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    Input::InjectTap({100, 100});  // nothing there
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, NonInteractableButtonsAndGroupsDoNotClick) {
    Button* b = MakeButton(canvas, {0, 0});
    b->SetInteractable(false);
    Input::InjectTap({540, 960});
    Frame();
    Frame();
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    // The button itself is interactable again, so only the group can hold back this click.
    b->GetGameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Input::InjectTap({540, 960});
    Frame();
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiEvents, ReleasingOffTheButtonDoesNotClick) {
    MakeButton(canvas, {0, 0});
    // The button is 100 high around y = 960, so it ends at 910 and the release at 500 is well
    // outside it.
    Drag({540, 960}, {540, 500}, 2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiEvents, DragThresholdDecidesBetweenClickAndScroll) {
    GameObject* view = Box("View", canvas, {0, 0}, {600, 600});
    view->AddComponent<Image>();
    auto* sr = view->AddComponent<ScrollRect>();
    GameObject* content = Box("Content", view, {0, 0}, {600, 2000}, {0.5f, 1});
    // With anchor and pivot both at the top, anchoredPosition.y is 0 when the list is at its top
    // and grows as the content moves up.
    content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    sr->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
    sr->horizontal = false;
    // Without inertia the content stays where the finger leaves it, which keeps the positions
    // below exact.
    sr->inertia = false;
    MakeButton(content, {0, 700}, {200, 300});  // inside the list (300 below its top), at the view's centre
    es->pixelDragThreshold = 62;

    Drag({540, 960}, {540, 960 + 61}, 3);  // just under the threshold: still a tap
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(sr->content->anchoredPosition.y, 0);

    Drag({540, 960}, {540, 960 + 63}, 3);  // past it: a drag, so the button is not clicked
    EXPECT_EQ(clicks, 1);
    // The content follows the finger from where the drag began.
    Drag({540, 960}, {540, 960 + 200}, 10);
    EXPECT_EQ(clicks, 1);
    // The moves are 20 apart, so the first one past the threshold of 62 is at 80, and the content
    // follows only the remaining 120. The drag before this one crossed the threshold on its last
    // move, so it left the content at 0.
    EXPECT_NEAR(sr->content->anchoredPosition.y, 200 - 80, 1e-3);
}

TEST_F(UiEvents, ScrollViewNormalisedPositionAndElasticReturn) {
    GameObject* view = Box("View", canvas, {0, 0}, {600, 600});
    auto* sr = view->AddComponent<ScrollRect>();
    GameObject* content = Box("Content", view, {0, 0}, {600, 1600}, {0.5f, 1});
    content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    sr->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
    EXPECT_NEAR(sr->normalizedPosition().y, 1, 1e-4);  // at the top
    sr->SetVerticalNormalizedPosition(0);
    // The scrollable range is 1600 - 600 = 1000, and a normalised 0 is the bottom end, so y runs
    // from 0 at the top to 1000 here.
    EXPECT_NEAR(sr->content->anchoredPosition.y, 1000, 1e-3);
    sr->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(sr->content->anchoredPosition.y, 500, 1e-3);
    // Pulled past its end, it springs back without a finger on it.
    sr->content->anchoredPosition.y = 1200;
    engine.RunFor(1.0f);
    EXPECT_NEAR(sr->content->anchoredPosition.y, 1000, 1.0);
    // A throw slows down and stops.
    sr->content->anchoredPosition.y = 500;
    sr->velocity = {0, 800};
    engine.RunFor(4.0f);
    // Compared with exactly 0: the speed has to be cut off at some point, not just shrink forever.
    EXPECT_EQ(sr->velocity.y, 0);
    EXPECT_GT(sr->content->anchoredPosition.y, 500);
}

TEST_F(UiEvents, ToggleGroupKeepsOneOn) {
    auto* groupGo = Box("Group", canvas, {}, {10, 10});
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // Centres at -300, 0 and 300 with a width of 200 leave gaps of 100, so a tap hits one
        // toggle only.
        GameObject* go = Box("T", canvas, {static_cast<float>(i) * 300 - 300, 0}, {200, 100});
        go->AddComponent<Image>();
        toggles.push_back(go->AddComponent<Toggle>());
        toggles.back()->SetGroup(group);
    }
    int changes = 0;
    toggles[1]->onValueChanged.Add([&](bool) { ++changes; });
    toggles[0]->SetIsOn(true);
    toggles[1]->SetIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    // Turning on the first toggle must not notify the second, so its own switch is the one change
    // counted.
    EXPECT_EQ(changes, 1);
    toggles[1]->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    Input::InjectTap({540 + 300, 960});  // tap the third
    Frame();
    Frame();
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_FALSE(toggles[1]->isOn());
}

