// Each engine owns its registry, its main-thread queue and its place as the current engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/ServiceRegistry.h"

using namespace engine;

namespace {
struct Counter {
    int value = 0;
};
}  // namespace

TEST(EngineCurrent, NeverAnEndedEngineWhateverTheOrderOfEnding) {
    // every order of ending three engines made one after the other
    std::array<int, 3> order{0, 1, 2};
    // Starting from the sorted order, next_permutation goes through all 6 orders and then returns
    // false. For the order 2, 0, 1 the current engine is engine 1 after the first two endings, and
    // null after the last.
    do {
        std::array<std::unique_ptr<Engine>, 3> engines;
        for (auto& e : engines) e = std::make_unique<Engine>();
        // Kept in the order of making, so back() is the latest made of those left.
        std::vector<Engine*> alive{engines[0].get(), engines[1].get(), engines[2].get()};
        for (int index : order) {
            // Taken before the reset empties the pointer. Afterwards it serves only to find the
            // entry in the list and is not dereferenced.
            Engine* ending = engines[index].get();
            engines[index].reset();
            alive.erase(std::find(alive.begin(), alive.end(), ending));
            // the latest made of those still alive
            Engine* expected = alive.empty() ? nullptr : alive.back();
            EXPECT_EQ(Engine::Current(), expected) << order[0] << order[1] << order[2] << " after " << index;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(EngineCurrent, AStepAndAScopeMakeTheirEngineCurrentThenPutBackTheOneBefore) {
    Engine a;
    Engine b;
    ASSERT_EQ(Engine::Current(), &b);
    Engine* seenInStep = nullptr;
    a.RegisterScene("Probe", [&] {});
    {
        EngineScope scope(a);
        EXPECT_EQ(Engine::Current(), &a);
        GameObject* go = GameObject::Create("made under the scope");
        // The new object went to a, although b was made later and is current outside the scope.
        EXPECT_EQ(a.AllObjects().back(), go);
        // Reports through a pointer to the test's variable which engine is current at the moment
        // Update runs.
        struct Probe : Component {
            Engine** seen = nullptr;
            void Update() override { *seen = Engine::Current(); }
        };
        go->AddComponent<Probe>()->seen = &seenInStep;
    }
    EXPECT_EQ(Engine::Current(), &b);
    // Called while b is current: the step has to make a current for its callbacks and put b back
    // when it returns.
    a.Step(0.02f);
    EXPECT_EQ(seenInStep, &a);
    EXPECT_EQ(Engine::Current(), &b);
}

TEST(EngineCurrent, AScopeOverAnEngineThatEndsFallsBackToAnEngineAlive) {
    Engine outer;
    auto inner = std::make_unique<Engine>();
    {
        EngineScope scope(outer);
        // Making an engine makes it current, even inside the scope over outer, so third is what
        // the nested scope finds in place and would put back.
        auto third = std::make_unique<Engine>();
        {
            EngineScope nested(*third);
            third.reset();  // the engine the nested scope would put back is gone too
            EXPECT_EQ(Engine::Current(), inner.get());  // the latest made of those alive
        }
        // The nested scope has closed. Its remembered engine no longer exists, so the current
        // engine stays as it was.
        EXPECT_EQ(Engine::Current(), inner.get());
    }
    // Closing the first scope puts back inner, which was current when that scope opened and is
    // still alive.
    EXPECT_EQ(Engine::Current(), inner.get());
    inner.reset();
    EXPECT_EQ(Engine::Current(), &outer);
}

TEST(ServiceRegistry, EachEngineHasItsOwnValuesEndedWithIt) {
    auto a = std::make_unique<Engine>();
    Engine b;
    a->Services().Get<Counter>().value = 3;
    // Find only looks and gives null, whereas Get makes the value on the first request. Using Get
    // here would create the value and spoil the check.
    EXPECT_EQ(b.Services().Find<Counter>(), nullptr);
    {
        EngineScope scope(*a);
        EXPECT_EQ(ServiceRegistry::Current().Get<Counter>().value, 3);
    }
    EXPECT_EQ(ServiceRegistry::Current().Get<Counter>().value, 0);  // b's own
    // Raises b's value to 1, so the last check can show that ending a left it alone.
    ++ServiceRegistry::Current().Get<Counter>().value;

    // a value of an ending engine ends with it, after the engine's objects
    struct Watch {
        std::shared_ptr<std::vector<std::string>> log;
        ~Watch() {
            // The log is set after Get has made the value, so a Watch that was not given one ends
            // quietly.
            if (log) log->push_back("value");
        }
    };
    struct Leaving : Component {
        std::shared_ptr<std::vector<std::string>> log;
        void OnDestroy() override { log->push_back("object"); }
    };
    // Shared, because the lines are written while a is being ended and read after it has gone.
    auto log = std::make_shared<std::vector<std::string>>();
    a->Services().Get<Watch>().log = log;
    {
        EngineScope scope(*a);
        GameObject::Create("leaving")->AddComponent<Leaving>()->log = log;
    }
    a.reset();
    EXPECT_EQ(*log, (std::vector<std::string>{"object", "value"}));
    EXPECT_EQ(b.Services().Get<Counter>().value, 1);
}

TEST(ServiceRegistry, ClearEndsTheLastMadeFirstAndWhatIsAskedForWhileEnding) {
    // Static because the local structs below write to it from their destructors, and a local class
    // cannot use the automatic variables of its function.
    static std::vector<std::string> ended;
    ended.clear();
    struct Late {
        ~Late() { ended.push_back("late"); }
    };
    struct First {
        ServiceRegistry* registry = nullptr;
        ~First() {
            ended.push_back("first");
            // Makes a new value while Clear is under way, so Clear has to go on until nothing is
            // left rather than walk a list fixed at the start.
            registry->Get<Late>();  // asked for while ending: made, then ended too
        }
    };
    struct Second {
        ~Second() { ended.push_back("second"); }
    };
    {
        ServiceRegistry r;
        // Made before Second, so it ends after it: values end in the reverse order of making, and
        // one may rely on those made earlier.
        r.Get<First>().registry = &r;
        r.Get<Second>();
        std::weak_ptr<const void> alive = r.Alive();
        r.Clear();
        EXPECT_EQ(ended, (std::vector<std::string>{"second", "first", "late"}));
        EXPECT_EQ(r.Find<First>(), nullptr);
        // Clear ends the values but not the registry itself, so the token given by Alive still
        // holds.
        EXPECT_FALSE(alive.expired());
        // Emptied just before the registry ends. If its destructor ended some value a second time,
        // a line would show up here.
        ended.clear();
    }
    EXPECT_TRUE(ended.empty());
}

TEST(MainThreadQueue, AWorkerAnswersTheEngineThatGaveItTheQueue) {
    Engine a;
    // Taken while a is the current engine. The shared pointer goes on meaning a's queue after b
    // becomes current.
    std::shared_ptr<TaskQueue> aQueue = MainThreadQueue::Current();
    Engine b;
    ASSERT_NE(MainThreadQueue::Current(), aQueue);
    int ranInA = 0, ranInB = 0;
    std::thread worker([&] {
        aQueue->Post([&] { ++ranInA; });
        MainThreadQueue::Post([&] { ++ranInB; });  // the current engine's, b
    });
    // Both posts are finished before either engine steps, so the counts do not depend on thread
    // timing.
    worker.join();
    b.Step(0.02f);
    EXPECT_EQ(ranInA, 0);
    EXPECT_EQ(ranInB, 1);
    a.Step(0.02f);
    EXPECT_EQ(ranInA, 1);
    EXPECT_EQ(ranInB, 1);
}

TEST(MainThreadQueue, TasksForAnEndedEngineAreDroppedUnrunWithWhatTheyHold) {
    auto e = std::make_unique<Engine>();
    // Holding the queue keeps the object alive past its engine, as a worker thread would.
    std::shared_ptr<TaskQueue> queue = MainThreadQueue::Current();
    auto held = std::make_shared<int>(0);
    bool ran = false;
    queue->Post([held, &ran] { ran = true; });
    // One owner is this variable and the other is the copy inside the waiting task, so the count
    // shows when the task itself is destroyed.
    EXPECT_EQ(held.use_count(), 2);
    e.reset();  // waiting when the engine ends
    EXPECT_EQ(held.use_count(), 1);
    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> lateWatch = late;
    // The value is moved into the worker, leaving the test with just the weak pointer. Once the
    // worker drops its own copy, an expired pointer proves that the closed queue kept nothing.
    std::thread worker([queue, late = std::move(late), &ran]() mutable {
        queue->Post([late, &ran] { ran = true; });
        late.reset();
    });
    worker.join();
    EXPECT_TRUE(lateWatch.expired());  // posted after the end: dropped at once
    EXPECT_TRUE(queue->Closed());
    EXPECT_EQ(queue->Drain(), 0u);
    EXPECT_FALSE(ran);
}

TEST(Random, EachEngineDrawsItsOwnSequenceFromItsOwnSeed) {
    Engine a;
    Engine b;
    auto draws = [](Engine& e, int n) {
        EngineScope scope(e);
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000000));
        return out;
    };
    {
        EngineScope scope(a);
        Random::InitState(5);
    }
    // Both engines start from the same seed. With one shared sequence, a would get draws 1 to 3
    // and then 11 to 13, because b takes 7 in between; with its own it gets 1 to 6.
    Random::InitState(5);  // b
    // draws in b between a's draws leave a's sequence as it would be alone
    std::vector<int> first = draws(a, 3);
    draws(b, 7);
    std::vector<int> rest = draws(a, 3);
    // A source outside any engine gives the sequence to compare with: 6 draws for the 3 + 3 taken
    // from a.
    RandomSource alone(5);
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(alone.Range(0, 1000000));
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, expected);
}
