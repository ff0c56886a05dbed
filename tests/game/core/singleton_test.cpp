/*
 * Checks how SingletonComponent finds, creates, registers and discards its one instance per
 * engine. Instance() returns the registered component, finds one already in the scene, or creates
 * an object for it; Existing() only looks. InstanceSet() is raised when a component registers
 * itself in its creation step. Handlers and instances belong to the current engine, so the tests
 * build an Engine before touching either, and use EngineScope when two are alive.
 */
#include <gtest/gtest.h>

#include "game/core/Singleton.h"

using namespace engine;

namespace golf::testing_ns {
class GolfTeeManager : public SingletonComponent<GolfTeeManager> {
public:
    // Shows that the subclass part of Awake ran, also on a component that the base step has
    // rejected.
    int ownSetupRuns = 0;

protected:
    void Awake() override {
        SingletonComponent::Awake();
        ++ownSetupRuns;  // a subclass's own set-up runs after the base step, duplicates included
    }
};
// Overrides nothing, so only the base creation step acts.
class Plain : public SingletonComponent<Plain> {};
}  // namespace golf::testing_ns

using golf::testing_ns::GolfTeeManager;
using golf::testing_ns::Plain;

TEST(Singleton, InstanceMakesOneObjectNamedAfterTheTypeAndKeepsIt) {
    Engine engine;
    int raised = 0;
    auto id = GolfTeeManager::InstanceSet().Add([&] { ++raised; });
    GolfTeeManager* a = GolfTeeManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetGameObject()->Name(), "GolfTeeManager");
    EXPECT_EQ(GolfTeeManager::Instance(), a);
    EXPECT_EQ(raised, 1);  // raised by the creation step, not by Instance
    // The engine is declared before raised and outlives it, so the handler holding that reference
    // is taken off first.
    GolfTeeManager::InstanceSet().Remove(id);
}

TEST(Singleton, FoundBySearchBeforeItsCreationStepIsNotRegisteredTwice) {
    Engine engine;
    int raised = 0;
    auto id = Plain::InstanceSet().Add([&] { ++raised; });
    // an earlier component of the same object asks for the instance while waking, before
    // the singleton's own creation step has run
    struct Asker : Component {
        Plain* seen = nullptr;
        void Awake() override { seen = Plain::Instance(); }
    };
    GameObject* go = GameObject::Create("holder");
    // While the holder is inactive neither component wakes. Activating it wakes them in the order
    // they were added, so Asker calls Instance() before Plain has registered itself.
    go->SetActive(false);
    auto* asker = go->AddComponent<Asker>();
    auto* p = go->AddComponent<Plain>();
    go->SetActive(true);
    EXPECT_EQ(asker->seen, p);
    EXPECT_EQ(Plain::Instance(), p);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(Ref<GameObject>(go));  // not taken for a duplicate of itself
    EXPECT_EQ(FindObjectsOfType<Plain>().size(), 1u);
    Plain::InstanceSet().Remove(id);
}

TEST(Singleton, TheSecondOfTwoDestroysItsWholeObject) {
    Engine engine;
    GameObject* first = GameObject::Create("first");
    auto* a = first->AddComponent<GolfTeeManager>();
    GameObject* second = GameObject::Create("second");
    GameObject::Create("child", second->GetTransform());
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> secondRef(second);
    auto* b = second->AddComponent<GolfTeeManager>();
    EXPECT_EQ(GolfTeeManager::Instance(), a);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(b->ownSetupRuns, 1);
    EXPECT_EQ(a->ownSetupRuns, 1);
}

TEST(Singleton, AfterItsSceneIsUnloadedTheNewScenesComponentIsFound) {
    Engine engine;
    engine.RegisterScene("Course", [] { GameObject::Create("tees")->AddComponent<GolfTeeManager>(); });
    engine.LoadScene("Course");
    GolfTeeManager* first = GolfTeeManager::Instance();
    Ref<GolfTeeManager> firstRef(first);
    engine.LoadScene("Course");
    GolfTeeManager* second = GolfTeeManager::Instance();
    EXPECT_FALSE(firstRef);
    EXPECT_NE(second, nullptr);
    // The name proves that the scene's component was found; an object created by Instance() would
    // be called "GolfTeeManager".
    EXPECT_EQ(second->GetGameObject()->Name(), "tees");
}

TEST(Singleton, TwoEnginesSideBySideEachHaveTheirOwnInstanceAndEvent) {
    Engine a;
    Engine b;
    int raisedInA = 0, raisedInB = 0;
    GolfTeeManager* inA = nullptr;
    {
        // Makes a the current engine until the block ends. Outside it b is current, being the one
        // constructed last.
        EngineScope scope(a);
        GolfTeeManager::InstanceSet().Add([&] { ++raisedInA; });
        inA = GolfTeeManager::Instance();
    }
    GolfTeeManager::InstanceSet().Add([&] { ++raisedInB; });
    EXPECT_EQ(GolfTeeManager::Existing(), nullptr);  // b has none yet
    GolfTeeManager* inB = GolfTeeManager::Instance();
    ASSERT_NE(inB, nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_EQ(raisedInA, 1);
    EXPECT_EQ(raisedInB, 1);
    EXPECT_EQ(b.AllObjects().size(), 1u);
    EXPECT_EQ(a.AllObjects().size(), 1u);
    {
        EngineScope scope(a);
        EXPECT_EQ(GolfTeeManager::Instance(), inA);
        // a second component in a is a duplicate there, whatever b holds
        Ref<GameObject> extra(GameObject::Create("extra"));
        extra->AddComponent<GolfTeeManager>();
        EXPECT_FALSE(extra);
    }
    EXPECT_EQ(GolfTeeManager::Instance(), inB);
}

TEST(Singleton, AnInstanceEndsWithItsEngineAndANewEngineMakesItsOwn) {
    // Held by pointer so that the engine can end in the middle of the test.
    auto first = std::make_unique<Engine>();
    Ref<GolfTeeManager> old(GolfTeeManager::Instance());
    first.reset();
    EXPECT_FALSE(old);
    Engine second;
    // Existing() does not create, so null here means that nothing was carried over from the first
    // engine.
    EXPECT_EQ(GolfTeeManager::Existing(), nullptr);
    GolfTeeManager* made = GolfTeeManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ownSetupRuns, 1);
}
