/*
 * Checks when coroutines started on a component are suspended, resumed and ended. Runner's
 * routines append words to its `steps` log, and the tests step the engine by hand and compare that
 * log with the simulated time spent so far, so the results don't depend on wall time. Handles
 * returned by StartRoutine and the engine's routine count show whether a routine is still alive.
 * Each test builds its Engine first and only then creates objects.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
struct Runner : Component {
    std::vector<std::string> steps;
    bool flag = false;

    Routine Seconds() {
        steps.push_back("begin");
        co_await WaitForSeconds(0.5f);
        steps.push_back("after 0.5");
    }
    Routine Frames() {
        steps.push_back("f0");
        co_await NextFrame();
        steps.push_back("f1");
        co_await NextFrame();
        steps.push_back("f2");
    }
    Routine Fixed() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFixedStep();
            steps.push_back("fixed");
        }
    }
    // The lambda captures `this` and reads `flag` when it is called, so a test can release the
    // wait by setting the field between frames.
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        steps.push_back("flag");
    }
    Routine Child() {
        steps.push_back("child begin");
        co_await WaitForSeconds(0.1f);
        steps.push_back("child end");
    }
    Routine Parent() {
        steps.push_back("parent begin");
        // The child runs at once to its own first wait, so "child begin" is logged before
        // StartRoutine returns. The parent goes on only when the child's body has ended.
        co_await Child();
        steps.push_back("parent end");
    }
    // Has no end of its own, so it suits the tests of stopping from outside. The wait comes before
    // the push, so `steps` counts resumes, not starts.
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
};
}  // namespace

TEST(Routines, WaitSecondsOnSimulatedTime) {
    Engine engine;
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Seconds());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin"}));  // runs at once up to its first wait
    engine.RunFor(0.45f, 0.05f);
    EXPECT_EQ(r->steps.size(), 1u);
    // The total is now 0.55 s, clearly past the 0.5 s wait. Checking at 0.45 and 0.55 keeps
    // rounding in the summed frame times from deciding the result.
    engine.RunFor(0.1f, 0.05f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin", "after 0.5"}));
}

TEST(Routines, NextFrameResumesOncePerFrame) {
    Engine engine;
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    RoutineHandle h = r->StartRoutine(r->Frames());
    EXPECT_TRUE(h.Running());
    engine.Step(0.016f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"f0", "f1"}));
    // This resume finds no further wait and runs off the end of the body, so the handle stops
    // running within the same frame.
    engine.Step(0.016f);
    EXPECT_EQ(r->steps.back(), "f2");
    EXPECT_FALSE(h.Running());
}

TEST(Routines, NextFixedStepFollowsFixedSteps) {
    Engine engine;
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Fixed());
    engine.Step(0.04f);  // two fixed steps in this frame
    EXPECT_EQ(r->steps.size(), 2u);
    // Time left over is carried between frames: 0.04 s gives two steps, 0.05 s in total still two,
    // and 0.06 s the third, which fits a step of 0.02 s.
    engine.Step(0.01f);  // none
    EXPECT_EQ(r->steps.size(), 2u);
    engine.Step(0.01f);
    EXPECT_EQ(r->steps.size(), 3u);
}

TEST(Routines, UntilAConditionAndAnotherRoutineToItsEnd) {
    Engine engine;
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Until());
    engine.RunFor(0.2f);
    EXPECT_TRUE(r->steps.empty());
    r->flag = true;
    engine.Step(0.016f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"flag"}));

    // The log is shared by the routines of one Runner, so the "flag" entry must go before the next
    // exact comparison.
    r->steps.clear();
    RoutineHandle h = r->StartRoutine(r->Parent());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"parent begin", "child begin"}));
    engine.RunFor(0.2f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
    EXPECT_FALSE(h.Running());
}

TEST(Routines, StoppedByHandleByDestroyAndByDeactivation) {
    Engine engine;
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    RoutineHandle a = r->StartRoutine(r->Forever());
    engine.Step(0.016f);
    r->StopRoutine(a);
    EXPECT_FALSE(a.Running());
    engine.Step(0.016f);
    EXPECT_EQ(r->steps.size(), 1u);

    RoutineHandle b = r->StartRoutine(r->Forever());
    // The second Forever is suspended at its first wait here and has logged nothing, so the count
    // must stay at the single tick left by the first one.
    go->SetActive(false);
    EXPECT_FALSE(b.Running());
    go->SetActive(true);
    engine.Step(0.016f);
    EXPECT_EQ(r->steps.size(), 1u);  // deactivation ended it for good

    RoutineHandle c = r->StartRoutine(r->Forever());
    GameObject::Destroy(go);
    // The handle already reports the end before the next frame is stepped, and the step after it
    // checks that nothing was left behind to resume.
    EXPECT_FALSE(c.Running());
    engine.Step(0.016f);  // no resume on a destroyed object
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(Routines, ARoutineMayDestroyItsOwnObject) {
    Engine engine;
    struct SelfDestroy : Component {
        bool after = false;
        Routine Run() {
            co_await NextFrame();
            GameObject::Destroy(GetGameObject());
            after = true;  // still runs to the next wait: the memory is freed only at the end of the frame
            co_await NextFrame();
            // ADD_FAILURE only records the failure. The ASSERT macros contain a plain `return`,
            // which a coroutine body doesn't allow.
            ADD_FAILURE() << "resumed after destroy";
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<SelfDestroy>();
    // The object is gone after the first step, so from then on the test asks this Ref and leaves
    // the raw pointer `s` alone.
    Ref<SelfDestroy> ref(s);
    s->StartRoutine(s->Run());
    engine.Step(0.016f);
    engine.Step(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(Routines, CannotStartOnAnInactiveObject) {
    Engine engine;
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    RoutineHandle h = r->StartRoutine(r->Forever());
    EXPECT_FALSE(h.Running());
}

TEST(Routines, WaitUntilHandsItsPredicateToTheRoutineOnce) {
    // a named awaiter and a temporary one, each awaited once; a sanitizer build checks the memory
    Engine engine;
    struct Waiter : Component {
        int* counter = nullptr;
        bool go = false;
        Routine Run() {
            WaitUntil named([this] { return go; });
            // `named` lives in the coroutine's frame and outlasts its wait, while the temporary
            // awaiters below are destroyed at the end of their own co_await statement.
            co_await named;
            ++*counter;
            co_await WaitUntil([this] { return !go; });
            ++*counter;
            co_await WaitUntil([] { return true; });  // already true: no suspension
            ++*counter;
        }
    };
    int count = 0;
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->counter = &count;
    w->StartRoutine(w->Run());
    engine.Step(0.016f);
    EXPECT_EQ(count, 0);
    w->go = true;
    engine.Step(0.016f);
    EXPECT_EQ(count, 1);
    w->go = false;
    // One frame takes the count from 1 to 3: `!go` lets the second wait end, and the third
    // predicate is already true, so the routine runs straight on to the last increment.
    engine.Step(0.016f);
    EXPECT_EQ(count, 3);
}
