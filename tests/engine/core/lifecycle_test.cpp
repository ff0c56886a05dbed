/*
 * Drives a real Engine step by step and checks which callbacks components and systems get, in what
 * order and how many times. A test changes the active or enabled state between steps, then
 * compares the journal or its own counters. Most steps last 0.02 s, the length of one fixed step,
 * so a frame contains exactly one FixedUpdate and the expected lists can be exact.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;

// Drops the lines that contain the given text anywhere. "Update" therefore removes FixedUpdate and
// LateUpdate too, leaving the calls that mark a change of state.
static std::vector<std::string> Strip(const std::vector<std::string>& lines, const std::string& drop) {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.find(drop) == std::string::npos) out.push_back(l);
    return out;
}

TEST(Lifecycle, CallsComeInTheDocumentedOrder) {
    Journal j;  // outlives the engine, whose teardown still reports OnDisable/OnDestroy
    Engine engine;
    GameObject* go = GameObject::Create("a");
    // members are set after AddComponent returns, so Awake/OnEnable happen before `journal` is set:
    // record them through a prepared subclass instead
    struct Early : Recorder {
        explicit Early(Journal* jj) {
            journal = jj;
            id = "a";
        }
    };
    // The argument is handed to the constructor, so the journal is in place before Awake runs
    // inside AddComponent.
    go->AddComponent<Early>(&j);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    engine.Step(0.02f);
    // start, then one fixed step, then update and late update
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update",
                                                 "a:LateUpdate"}));
    j.lines.clear();
    // OnDisable and OnDestroy come during this call, not at the end of the frame. The step after
    // it shows that a destroyed component gets nothing more.
    GameObject::Destroy(go);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
    j.lines.clear();
    engine.Step(0.02f);
    EXPECT_TRUE(j.lines.empty());
}

TEST(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    Journal j;  // outlives the engine, whose teardown still reports OnDisable/OnDestroy
    Engine engine;
    GameObject* go = GameObject::Create("b");
    // Done before the component is added, which holds Awake back and leaves time to set the
    // journal and id.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->journal = &j;
    r->id = "b";
    engine.Step(0.02f);
    EXPECT_TRUE(j.lines.empty());
    go->SetActive(true);
    // Awake and OnEnable run inside SetActive, while Start waits for the next step.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b:Awake", "b:OnEnable"}));
    engine.Step(0.02f);
    EXPECT_EQ(Strip(j.lines, "Update"), (std::vector<std::string>{"b:Awake", "b:OnEnable", "b:Start"}));
    j.lines.clear();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b:OnDisable", "b:OnEnable"}));  // no second Awake or Start
}

TEST(Lifecycle, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
    Journal j;  // outlives the engine, whose teardown still reports OnDisable/OnDestroy
    Engine engine;
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    r->journal = &j;
    r->id = "c";
    engine.Step(0.02f);
    // Forgets the calls of the first frame, so the list can show that the parent's change alone
    // brought OnDisable and no updates after it.
    j.lines.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched. It is inactive only through its parent.
    EXPECT_TRUE(child->ActiveSelf());
    engine.Step(0.02f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:OnDisable"}));
}

TEST(Lifecycle, FixedStepsFollowSimulatedTime) {
    Engine engine;
    struct Counter : Component {
        int fixed = 0, frames = 0;
        void FixedUpdate() override { ++fixed; }
        void Update() override { ++frames; }
    };
    auto* c = GameObject::Create("t")->AddComponent<Counter>();
    // Frames of 1/60 s are shorter than a fixed step of 0.02 s, so some frames have no
    // FixedUpdate: 60 frames contain 50 of them. Leftover time has to carry over between frames
    // for this count to come out.
    engine.RunFor(1.0f, 1.0f / 60.0f);
    EXPECT_EQ(c->frames, 60);
    EXPECT_EQ(c->fixed, 50);  // 1 s / 0.02 s
    EXPECT_NEAR(engine.TimeSinceStart(), 1.0, 1e-4);
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesButObjectStaysActive) {
    Journal j;  // outlives the engine, whose teardown still reports OnDisable/OnDestroy
    Engine engine;
    // Awake and OnEnable run inside AddComponent, before the journal is set, so the lists below
    // begin with OnDisable.
    auto* r = GameObject::Create("d")->AddComponent<Recorder>();
    r->journal = &j;
    r->id = "d";
    r->SetEnabled(false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"d:OnDisable"}));
    engine.Step(0.02f);
    EXPECT_EQ(j.lines.size(), 1u);  // not started while disabled
    r->SetEnabled(true);
    engine.Step(0.02f);
    // Enabling again gives OnEnable at once, and Start follows in the next step because it had not
    // run yet. Awake is not repeated.
    EXPECT_EQ(Strip(j.lines, "Update"), (std::vector<std::string>{"d:OnDisable", "d:OnEnable", "d:Start"}));
}

TEST(Lifecycle, ASystemAddedFromACallbackDoesNotDisturbTheFrame) {
    Engine engine;
    struct Late : System {
        int frames = 0;
        void OnLateFrame(float) override { ++frames; }
    };
    struct Adder : System {
        // Fixed steps come before the late part of the frame, so the new system is added while the
        // frame is already running.
        void OnFixedStep(float) override {
            // many additions force the list to grow while it is being walked
            Engine* e = Engine::Current();
            e->GetOrAddSystem<Late>();
            struct A1 : System {};
            struct A2 : System {};
            struct A3 : System {};
            e->GetOrAddSystem<A1>();
            e->GetOrAddSystem<A2>();
            e->GetOrAddSystem<A3>();
        }
    };
    engine.GetOrAddSystem<Adder>();
    engine.Step(0.02f);
    ASSERT_NE(engine.GetSystem<Late>(), nullptr);
    // The system added midway still gets the late call of that same frame, and gets it once.
    EXPECT_EQ(engine.GetSystem<Late>()->frames, 1);
}

TEST(Lifecycle, PerFrameCallbacksReachOverridesWhereverTheyAreDeclared) {
    Engine engine;
    struct Hidden : Component {
        int n = 0;

    private:
        // Access is checked where a call is written, not when a virtual call is resolved, so a
        // call through the base class still arrives here.
        void Update() override { ++n; }  // not reachable from outside: still called
    };
    struct Middle : Component {
        int n = 0;
        void LateUpdate() override { ++n; }
    };
    struct Leaf : Middle {};  // inherits the middle class's override
    struct Copyable : CloneableComponent<Copyable> {
        int n = 0;
        void FixedUpdate() override { ++n; }
    };
    auto* h = GameObject::Create("h")->AddComponent<Hidden>();
    auto* l = GameObject::Create("l")->AddComponent<Leaf>();
    GameObject* tmpl = GameObject::Create("c");
    tmpl->AddComponent<Copyable>();
    // The override sits below CloneableComponent, and the component was made by copying rather
    // than by AddComponent; it must be called like the others.
    auto* copy = Instantiate(tmpl)->GetComponent<Copyable>();
    engine.Step(0.02f);
    engine.Step(0.02f);
    // Two steps of 0.02 s give two calls of each kind, including FixedUpdate.
    EXPECT_EQ(h->n, 2);
    EXPECT_EQ(l->n, 2);
    EXPECT_EQ(copy->n, 2);
}
