/*
 * Covers the object model: references that turn false on destruction, searches by type, tag and
 * name, copying with Instantiate, and transforms in a hierarchy. The tests make an Engine first
 * because GameObject::Create puts objects into the current one. Destroyed objects stay in memory
 * until the end of the frame, so the reference tests look both before and after a Step.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Log.h"

using namespace engine;

struct Marker : CloneableComponent<Marker> {
    int value = 0;
    Ref<GameObject> target;  // points into the object's own hierarchy
    // Called for the copy, whose target still points at the original's child. The map swaps it for
    // the matching object in the new hierarchy.
    void RemapRefs(const CloneMap& map) override { map.Remap(target); }
};
struct Other : Component {};

TEST(Refs, TestFalseOnceTheObjectIsDestroyed) {
    Engine engine;
    GameObject* go = GameObject::Create("x");
    auto* m = go->AddComponent<Marker>();
    GameObject* child = GameObject::Create("child", go->GetTransform());
    Ref<GameObject> rgo(go), rchild(child);
    Ref<Marker> rm(m);
    Ref<Component> asBase = rm;
    EXPECT_TRUE(rgo && rchild && rm && asBase);
    // Destroys the child along with its parent, so the references to both, and to the component,
    // turn false.
    GameObject::Destroy(go);
    // false at once, still false after the memory is gone at the end of the frame
    EXPECT_FALSE(rgo);
    EXPECT_FALSE(rchild);
    EXPECT_FALSE(rm);
    EXPECT_FALSE(asBase);
    engine.Step(0.016f);
    EXPECT_FALSE(rgo);
    EXPECT_EQ(rm.Get(), nullptr);
    EXPECT_TRUE(rm == nullptr);
}

TEST(Refs, DestroyingAComponentLeavesTheObject) {
    Engine engine;
    GameObject* go = GameObject::Create("x");
    Ref<Marker> m(go->AddComponent<Marker>());
    GameObject::Destroy(m.Get());
    EXPECT_FALSE(m);
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
    engine.Step(0.016f);
    EXPECT_TRUE(Ref<GameObject>(go));
    EXPECT_EQ(go->Components().size(), 1u);  // the transform
}

TEST(Find, ByTypeAndTagInCreationOrderActiveOnly) {
    Engine engine;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    // Components are added in the order b, a, c while the objects were made as a, b, c. This
    // separates the two rules below: searches by type follow the making of the components,
    // searches by tag that of the objects.
    auto* mb = b->AddComponent<Marker>();
    auto* ma = a->AddComponent<Marker>();
    auto* mc = c->AddComponent<Marker>();
    a->SetTag("Ball");
    c->SetTag("Ball");
    EXPECT_EQ(FindObjectOfType<Marker>(), mb);  // the component made first
    EXPECT_EQ(FindObjectsOfType<Marker>(), (std::vector<Marker*>{mb, ma, mc}));
    EXPECT_EQ(GameObject::FindWithTag("Ball"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Ball"), (std::vector<GameObject*>{a, c}));
    a->SetActive(false);
    b->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Marker>(), mc);
    EXPECT_EQ(GameObject::FindWithTag("Ball"), c);
    EXPECT_EQ(FindObjectOfType<Other>(), nullptr);
    EXPECT_EQ(GameObject::Find("c"), c);
    // A search by name skips inactive objects as well.
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST(Find, InChildrenDepthFirstAndInactiveOnRequest) {
    Engine engine;
    GameObject* root = GameObject::Create("root");
    GameObject* c1 = GameObject::Create("c1", root->GetTransform());
    GameObject* c11 = GameObject::Create("c11", c1->GetTransform());
    GameObject* c2 = GameObject::Create("c2", root->GetTransform());
    auto* m11 = c11->AddComponent<Marker>();
    auto* m2 = c2->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m11);
    // The marker on c11 comes before the one on c2, because the whole branch under c1 is visited
    // before the next child of root.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{m11, m2}));
    c1->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m2);
    // The argument asks for inactive objects too. Without it the whole branch under c1 is skipped,
    // since c11 is inactive through its parent.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m11);
    // The search upward begins at the object itself, and finds the component although that object
    // is inactive in the hierarchy.
    EXPECT_EQ(c11->GetComponentInParent<Marker>(), m11);
    EXPECT_EQ(root->GetTransform()->Find("c2"), c2->GetTransform());
}

TEST(Instantiate, CopiesValuesChildrenAndPointsHandlesAtTheCopy) {
    Engine engine;
    GameObject* tmpl = GameObject::Create("Ball");
    tmpl->SetTag("Ball");
    tmpl->SetLayer(8);
    tmpl->GetTransform()->SetLocalPosition({1, 2, 3});
    GameObject* child = GameObject::Create("Trail", tmpl->GetTransform());
    child->GetTransform()->SetLocalPosition({0, 1, 0});
    auto* m = tmpl->AddComponent<Marker>();
    m->value = 42;
    m->target = Ref<GameObject>(child);
    tmpl->AddComponent<Other>();  // not copyable: left out with a log line
    // Opened before the copy is made, so it catches the line about the component that was left
    // out.
    LogCapture log;
    GameObject* copy = Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Ball(Clone)");
    EXPECT_EQ(copy->Tag(), "Ball");
    EXPECT_EQ(copy->Layer(), 8);
    EXPECT_EQ(copy->GetTransform()->Position(), (Vector3{1, 2, 3}));
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    GameObject* copyChild = copy->GetTransform()->GetChild(0)->GetGameObject();
    // The child keeps its local offset under the copied parent: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
    EXPECT_EQ(copyChild->GetTransform()->Position(), (Vector3{1, 3, 3}));
    auto* cm = copy->GetComponent<Marker>();
    ASSERT_NE(cm, nullptr);
    EXPECT_NE(cm, m);
    EXPECT_EQ(cm->value, 42);
    // The handle was moved to the copy's own child. A plain copy of the value would still point
    // into the original.
    EXPECT_EQ(cm->target.Get(), copyChild);
    EXPECT_EQ(copy->GetComponent<Other>(), nullptr);
    EXPECT_TRUE(log.Contains("cannot be copied"));
    // the copy is an independent object
    GameObject::Destroy(tmpl);
    EXPECT_TRUE(Ref<GameObject>(copy));
}

TEST(Instantiate, TheCopyWakesWithItsValuesAlreadySet) {
    Engine engine;
    // Static because the local struct cannot use the function's automatic variables.
    static int seenAtAwake = -1;
    struct Waker : CloneableComponent<Waker> {
        int value = 0;
        void Awake() override { seenAtAwake = value; }
    };
    GameObject* tmpl = GameObject::Create("t");
    // The original wakes inside AddComponent, while value is still 0, and stores 0. The 7 seen
    // afterwards can therefore come only from the copy waking with its value in place.
    tmpl->AddComponent<Waker>()->value = 7;
    Instantiate(tmpl);
    EXPECT_EQ(seenAtAwake, 7);
}

TEST(Transform, WorldAndLocalValuesThroughAHierarchy) {
    Engine engine;
    GameObject* parent = GameObject::Create("p");
    Transform* pt = parent->GetTransform();
    pt->SetPosition({10, 0, 0});
    pt->SetEulerAngles({0, 90, 0});
    pt->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("c", pt);
    Transform* ct = child->GetTransform();
    ct->SetLocalPosition({0, 0, 1});
    // local +z of the parent points along world +x, scaled by 2
    EXPECT_NEAR(ct->Position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(ct->Position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(ct->Forward().x, 1.0f, 1e-4f);
    // Works back to local values: relative to the parent this is (0, 0, -4), which the 90 degree
    // turn puts at 4 along local x, and dividing by the scale of 2 gives 2.
    ct->SetPosition({10, 0, -4});
    EXPECT_NEAR(ct->LocalPosition().x, 2.0f, 1e-4f);
    // The two calls undo each other, whatever the parent's position, turn and scale.
    Vector3 p = pt->InverseTransformPoint(pt->TransformPoint({1, 2, 3}));
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
    // re-parenting keeps the world position by default
    Vector3 before = ct->Position();
    ct->SetParent(nullptr);
    EXPECT_NEAR(Vector3::Distance(ct->Position(), before), 0.0f, 1e-4f);
    // a parent cannot go under its own child
    ct->SetParent(pt);
    LogCapture log;
    // Would make a loop of parents. The call is refused with a log line, and pt stays without a
    // parent.
    pt->SetParent(ct);
    EXPECT_EQ(pt->Parent(), nullptr);
    EXPECT_TRUE(log.Contains("own child"));
}
