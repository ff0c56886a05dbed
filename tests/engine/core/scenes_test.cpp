/*
 * Covers replacing the active scene, both at once and through an asynchronous load that takes a
 * set number of frames. Scenes are registered as builder functions, and the tests recognise a
 * loaded scene by its name or by the object its builder creates. The asynchronous tests step
 * frames by hand and read the returned operation's progress and done flag, with
 * `allowSceneActivation` deciding whether the final switch may happen.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {
struct Tagged : Component {};
// The builders capture nothing, so they can be kept by the engine after this function returns.
void RegisterTwo(Engine& e) {
    e.RegisterScene("First", [] { GameObject::Create("first-object")->AddComponent<Tagged>(); });
    e.RegisterScene("Second", [] { GameObject::Create("second-object")->AddComponent<Tagged>(); });
}
}  // namespace

TEST(Scenes, LoadReplacesTheSceneButKeepsSurvivors) {
    Engine engine;
    RegisterTwo(engine);
    std::vector<std::pair<std::string, std::string>> changes;
    engine.activeSceneChanged.Add([&](const std::string& a, const std::string& b) { changes.emplace_back(a, b); });
    ASSERT_TRUE(engine.LoadScene("First"));
    GameObject* keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);
    // A Ref turns false when its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
    Ref<GameObject> first(GameObject::Find("first-object"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(engine.LoadScene("Second"));
    EXPECT_FALSE(first);
    EXPECT_TRUE(Ref<GameObject>(keeper));
    EXPECT_NE(GameObject::Find("second-object"), nullptr);
    EXPECT_EQ(engine.ActiveScene().Name(), "Second");
    engine.Step(0.016f);
    EXPECT_TRUE(Ref<GameObject>(keeper));
    // Two loads give two entries. The first is the change into "First", and only the second has
    // both names checked.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], (std::pair<std::string, std::string>{"First", "Second"}));
}

TEST(Scenes, UnknownSceneIsRefusedWithALogLine) {
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    EXPECT_EQ(engine.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("'Nowhere' is not registered"));
}

TEST(Scenes, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Engine engine;
    RegisterTwo(engine);
    engine.LoadScene("First");
    engine.SetAsyncLoadFrames(5);
    auto op = engine.LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    // Cleared before the first step, so the load can't reach its switch while activation is still
    // allowed.
    op->allowSceneActivation = false;
    bool completed = false;
    op->completed.Add([&] { completed = true; });
    float last = 0;
    // 30 frames are far more than the 5 the load needs, so what still holds it afterwards is the
    // flag. Progress may stand still but must not fall.
    for (int i = 0; i < 30; ++i) {
        engine.Step(0.016f);
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.ActiveScene().Name(), "First");
    op->allowSceneActivation = true;
    engine.Step(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.ActiveScene().Name(), "Second");
}

TEST(Scenes, AsyncLoadWithActivationAllowedFinishesByItself) {
    Engine engine;
    RegisterTwo(engine);
    engine.SetAsyncLoadFrames(3);
    auto op = engine.LoadSceneAsync("First");
    engine.Step(0.016f);
    // Two of the three frames are spent, so the load is not done yet; the next step completes it
    // and switches the scene.
    engine.Step(0.016f);
    EXPECT_FALSE(op->isDone);
    engine.Step(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.ActiveScene().Name(), "First");
}

// A held-back load that is given up no longer holds the loads asked after it.
TEST(Scenes, ACancelledHeldLoadLetsTheNextLoadFinish) {
    Engine engine;
    RegisterTwo(engine);
    engine.LoadScene("First");
    engine.SetAsyncLoadFrames(2);
    auto held = engine.LoadSceneAsync("Second");
    held->allowSceneActivation = false;
    // Five steps exceed the two load frames, so this load is waiting only for its activation when
    // it is cancelled.
    for (int i = 0; i < 5; ++i) engine.Step(0.016f);
    engine.CancelSceneLoad(held);
    auto next = engine.LoadSceneAsync("Second");
    for (int i = 0; i < 5; ++i) engine.Step(0.016f);
    EXPECT_TRUE(next->isDone);
    // Both operations name "Second", so the active scene alone can't tell which one finished. The
    // cancelled one must stay undone.
    EXPECT_FALSE(held->isDone);
    EXPECT_EQ(engine.ActiveScene().Name(), "Second");
}
