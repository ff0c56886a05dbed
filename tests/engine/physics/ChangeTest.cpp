// The world notices every change to what it has already seen, wherever in the hierarchy it is
// made, and nothing else: unchanged colliders are not rebuilt.
#include <cmath>
#include <functional>

#include "PhysicsTestUtil.h"

namespace physics_test {
namespace {

// A static box of 1 x 1 x 1 under a plain parent at z = 5; a ray along +z from the origin meets
// its near face at 4.5.
struct ChangeCase {
    const char* name;
    std::function<void(GameObject* parent, GameObject* box)> change;
    float expectDistance;  // negative: no hit
};

class ChangeCaseTest : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeCaseTest, RaySeesTheChangeAtOnce) {
    const ChangeCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetPosition({0, 0, 5});
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    box->GetTransform()->SetParent(parent->GetTransform());
    RaycastHit hit;
    // seen by a step and by a query before the change
    StepOnce();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    ASSERT_NEAR(hit.distance, 4.5f, 1e-3f);

    c.change(parent, box);
    bool any = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit);
    if (c.expectDistance < 0) {
        EXPECT_FALSE(any);
    } else {
        ASSERT_TRUE(any);
        EXPECT_NEAR(hit.distance, c.expectDistance, 1e-3f);
    }
    // and a step later it still is as changed
    StepOnce();
    any = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit);
    EXPECT_EQ(any, c.expectDistance >= 0);
    if (any) {
        EXPECT_NEAR(hit.distance, c.expectDistance, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeCaseTest,
    ::testing::Values(
        ChangeCase{"SamePositionAgain", [](GameObject*, GameObject* b) { b->GetTransform()->SetPosition({0, 0, 5}); },
                   4.5f},
        ChangeCase{"OwnPosition", [](GameObject*, GameObject* b) { b->GetTransform()->SetLocalPosition({0, 0, 2}); },
                   6.5f},
        ChangeCase{"ParentPosition", [](GameObject* p, GameObject*) { p->GetTransform()->SetPosition({0, 0, 9}); },
                   8.5f},
        ChangeCase{"ParentScale", [](GameObject* p, GameObject*) { p->GetTransform()->SetLocalScale({1, 1, 3}); },
                   3.5f},
        ChangeCase{"ParentRotationOffAxis",
                   [](GameObject* p, GameObject* b) {
                       b->GetTransform()->SetLocalPosition({0, 0, 2});
                       p->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));  // the box swings to +x
                   },
                   -1},
        ChangeCase{"NewParent",
                   [](GameObject*, GameObject* b) {
                       GameObject* other = GameObject::Create("Other");
                       other->GetTransform()->SetPosition({0, 0, 7});
                       b->GetTransform()->SetParent(other->GetTransform(), false);
                   },
                   6.5f},
        ChangeCase{"Unparented",
                   [](GameObject*, GameObject* b) { b->GetTransform()->SetParent(nullptr, false); },
                   -1},  // at its local place, the origin: the ray starts inside it
        ChangeCase{"Size", [](GameObject*, GameObject* b) { b->GetComponent<BoxCollider>()->size = {1, 1, 4}; }, 3},
        ChangeCase{"Centre", [](GameObject*, GameObject* b) { b->GetComponent<BoxCollider>()->center = {0, 0, -1}; },
                   3.5f}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, BadSizeIsReportedOnceNotEveryStep) {
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    StepOnce();
    LogCapture log;
    box->GetComponent<BoxCollider>()->size = {NAN, 1, 1};
    Steps(5);
    EXPECT_EQ(log.Count("bad size"), 1u);
    box->GetComponent<BoxCollider>()->size = {1, 1, 1};
    Steps(5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(log.Count("bad size"), 1u);
}

TEST_F(PhysicsTest, MovingBodyPicksUpItsColliderChanges) {
    MeshGround("Ground", 2, 40);
    Rigidbody* ball = Ball("Ball", {0, 2, 0}, 0.5f);
    Steps(100);  // falls and rests, its transform written every step
    ASSERT_NEAR(ball->position().y, 0.5f, 0.02f);
    ball->GetComponent<SphereCollider>()->radius = 1.0f;
    Steps(100);
    EXPECT_NEAR(ball->position().y, 1.0f, 0.02f);
    // a child collider added under the moving body becomes part of it
    GameObject* arm = GameObject::Create("Arm", ball->GetTransform());
    arm->GetTransform()->SetLocalPosition({0, 3, 0});
    arm->AddComponent<BoxCollider>()->size = {1, 1, 1};
    Steps(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ball->position() + Vector3{0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.rigidbody, ball);
    EXPECT_NEAR(hit.point.y, ball->position().y + 3.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
