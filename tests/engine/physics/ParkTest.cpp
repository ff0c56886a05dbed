// Static triggers far from anything that moves stay out of Bullet's steps, yet every contact and
// query finds them as before.
#include "PhysicsTestUtil.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, AFarTriggerIsOutOfTheStepsButQueriesFindIt) {
    MeshGround("Ground", 4, 40);
    GameObject* far = Box("Far", {0, 1, 500}, {10, 10, 10}, 0, true);
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Steps(2);
    PhysicsWorld* w = PhysicsWorld::Get();
    EXPECT_EQ(w->BodyCount(), 2);  // the ground and the ball
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 400}, Vector3::forward(), hit, 200, Physics::kAllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject, far);
    EXPECT_EQ(Physics::OverlapBox({0, 1, 500}, {1, 1, 1}).size(), 1u);
    Steps(1);
    EXPECT_EQ(w->BodyCount(), 2);
    // the ball carried next to it brings it back into the steps
    ball->SetPosition({0, 0.5f, 493.5f}, false);
    Steps(1);
    EXPECT_EQ(w->BodyCount(), 3);
}

// A fast ball from far away is told it entered on the step it reached the volume, and one that
// falls asleep inside it is never told it left.
TEST_F(PhysicsTest, AFastBallEntersAFarTriggerOnTimeAndStaysInsideWhileAsleep) {
    MeshGround("Ground", 10, 1200);
    Box("Volume", {0, 5, 300}, {40, 10, 40}, 0, true);
    Rigidbody* ball = Ball("Ball", {0, 0.3f, 0}, 0.25f);
    ball->SetContinuous(true);
    auto* log = ball->GetGameObject()->AddComponent<ContactRecorder>();
    StepOnce();
    ball->SetVelocity({0, 0, 150});
    float zAtEnter = 0;
    for (int i = 0; i < 200 && log->triggerEnter == 0; ++i) {
        StepOnce();
        zAtEnter = ball->position().z;
    }
    ASSERT_EQ(log->triggerEnter, 1);
    // the volume starts at z = 280; the ball moves 3 units a step
    EXPECT_GE(zAtEnter, 280.0f - 0.25f);
    EXPECT_LE(zAtEnter, 280.0f + 3.25f);
    ball->SetPosition({0, 0.25f, 300}, false);
    ball->SetVelocity(Vector3::zero());
    ball->Sleep();
    Steps(100);
    EXPECT_TRUE(ball->IsSleeping());
    EXPECT_EQ(log->triggerExit, 0);
}

}  // namespace
}  // namespace physics_test
