// Rigid bodies: falling and resting, forces, drag, caps, kinematic, sleep, teleport, lifecycle.
#include <cmath>

#include "PhysicsTestUtil.h"
#include "engine/core/Log.h"

namespace physics_test {
namespace {

// One ground and body pairing. Both body shapes reach 0.5 below their centre, so one expected
// height serves the four cases.
struct RestCase {
    const char* name;
    bool meshGround;
    bool boxBody;
};

class RestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

// The fall from y = 3 to a centre height of 0.5 takes about 0.7 s, and 150 steps of 0.02 s are 3
// s, which leaves over two seconds for the body to settle before position and speed are read.
TEST_P(RestTest, FallsAndComesToRestOnTheGround) {
    const RestCase& c = GetParam();
    if (c.meshGround)
        MeshGround("Ground", 8, 20);
    else
        Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* go = GameObject::Create("Body");
    go->GetTransform()->SetPosition({0.3f, 3, -0.2f});
    if (c.boxBody)
        go->AddComponent<BoxCollider>()->size = {1, 1, 1};
    else
        go->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = go->AddComponent<Rigidbody>();
    Steps(150);
    EXPECT_NEAR(go->GetTransform()->Position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
    // The body starts off centre so that a sideways push from the ground, or a body placed at the
    // origin by mistake, would show in x.
    EXPECT_NEAR(go->GetTransform()->Position().x, 0.3f, 0.01f);
    // the transform follows the body
    EXPECT_EQ(go->GetTransform()->Position(), rb->position());
}

INSTANTIATE_TEST_SUITE_P(Grounds, RestTest,
                         ::testing::Values(RestCase{"SphereOnBox", false, false}, RestCase{"BoxOnBox", false, true},
                                           RestCase{"SphereOnMesh", true, false}, RestCase{"BoxOnMesh", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, OneBulletStepPerFixedStep) {
    Rigidbody* rb = Ball("Ball", {0, 10, 0});
    auto* w = PhysicsWorld::Get();
    engine->Step(0.1f);  // five fixed steps in one frame
    EXPECT_EQ(w->StepCount(), 5u);
    EXPECT_EQ(engine->FixedStepCount(), 5u);
    // free fall with the step model v += g dt: after n steps y drops by g dt^2 n(n+1)/2
    float dt = Engine::kFixedDeltaTime;
    // The step model reads velocity first and then moves by the new velocity. After five steps
    // that is -0.981, and the drop is 9.81 * 0.0004 * 15 = 0.0589, where 15 is 1+2+3+4+5. The
    // exact parabola would give 0.049 and fail the tolerance.
    EXPECT_NEAR(rb->velocity().y, -9.81f * dt * 5, 1e-4f);
    EXPECT_NEAR(rb->position().y, 10 - 9.81f * dt * dt * 15, 1e-4f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    Vector3 added;
    Vector3 expectVelocity;  // after one step, with mass 2, no gravity and no drag
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// The modes differ in whether they divide by mass and whether they multiply by the step time. With
// 10 along x and mass 2, Force gives 10 * 0.02 / 2 = 0.1, Acceleration 10 * 0.02 = 0.2, Impulse 10
// / 2 = 5 and VelocityChange 10.
TEST_P(ForceModeTest, AppliesOnTheNextStepOnly) {
    const ForceCase& c = GetParam();
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = Ball("Ball", {0, 0, 0});
    // A mass other than 1 is needed to tell the modes apart: with mass 1, Force would equal
    // Acceleration and Impulse would equal VelocityChange.
    rb->mass = 2;
    rb->AddForce(c.added, c.mode);
    EXPECT_EQ(rb->velocity(), Vector3::zero());  // nothing until the step runs
    StepOnce();
    Vector3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expectVelocity.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expectVelocity.y, 1e-5f);
    // A force that was kept would go on adding, and the Force case would read 0.4 here in place of
    // 0.1.
    Steps(3);  // cleared after its step: the velocity holds
    EXPECT_NEAR(rb->velocity().x, c.expectVelocity.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, {10, 4, 0}, {0.1f, 0.04f, 0}},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, {10, 4, 0}, {0.2f, 0.08f, 0}},
                                           ForceCase{"Impulse", ForceMode::Impulse, {10, 4, 0}, {5, 2, 0}},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, {10, 4, 0}, {10, 4, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TorqueUsesTheInertiaAndIsCapped) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = Ball("Ball", {0, 0, 0}, 0.5f);
    rb->mass = 1;
    // The expected values are plain sums of the two torques, so nothing may damp the spin between
    // the steps.
    rb->angularDrag = 0;
    // The cap has to lie above the 10.04 rad/s reached below, or it would hide the result of the
    // impulse.
    rb->maxAngularVelocity = 50;
    // a solid sphere: I = 2/5 m r^2 = 0.1; a torque of 0.2 over one step of 0.02 s gives 0.04 rad/s
    rb->AddTorque({0, 0.2f, 0});
    StepOnce();
    EXPECT_NEAR(rb->angularVelocity().y, 0.04f, 1e-5f);
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);  // 1 / 0.1 = 10 rad/s more
    StepOnce();
    EXPECT_NEAR(rb->angularVelocity().y, 10.04f, 1e-4f);
    // Lowering the cap under the current spin of 10.04 takes effect in the next step, with no new
    // torque needed.
    rb->maxAngularVelocity = 7;
    StepOnce();
    EXPECT_NEAR(rb->angularVelocity().Magnitude(), 7, 1e-4f);
    // The setter clamps by itself: the value is read back at 7 without a step in between.
    rb->SetAngularVelocity({100, 0, 0});
    EXPECT_NEAR(rb->angularVelocity().Magnitude(), 7, 1e-4f);
}

// Drag divides the velocity by 1 + drag * dt in a step. Here 10 / 1.1 = 9.0909 and 5 / 1.04 =
// 4.8077. Multiplying by 1 - drag * dt would give 9 and 4.8, which the tolerance tells apart.
TEST_F(PhysicsTest, DragDampsEachStep) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = Ball("Ball", {0, 0, 0});
    rb->drag = 5;
    rb->angularDrag = 2;
    // Set well above the spin of 5 so that the loss measured is due to drag and not to the cap.
    rb->maxAngularVelocity = 100;
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    StepOnce();
    float dt = Engine::kFixedDeltaTime;
    EXPECT_NEAR(rb->velocity().x, 10 / (1 + 5 * dt), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 5 / (1 + 2 * dt), 1e-4f);
}

TEST_F(PhysicsTest, GravityIsSettableAndUseGravityOff) {
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Physics::SetGravity({0, -20, 0});
    Rigidbody* a = Ball("A", {0, 10, 0});
    // Five units to the side, so that A falling past cannot touch B and give it a velocity.
    Rigidbody* b = Ball("B", {5, 10, 0});
    b->useGravity = false;
    StepOnce();
    EXPECT_NEAR(a->velocity().y, -20 * Engine::kFixedDeltaTime, 1e-5f);
    EXPECT_EQ(b->velocity(), Vector3::zero());
    LogCapture log;
    // A gravity that is not finite is refused as a whole: the earlier value stays in force and a
    // log line names the setting.
    Physics::SetGravity({0, NAN, 0});
    EXPECT_EQ(Physics::gravity(), Vector3(0, -20, 0));
    EXPECT_TRUE(log.Contains("gravity"));
}

// A good velocity is set first and then four bad calls follow, one for each kind of input. Each
// must be dropped with a log line and must leave the earlier state alone, which is why x velocity
// is still 1 after the step.
TEST_F(PhysicsTest, NonFiniteInputsNeverReachTheBody) {
    Rigidbody* rb = Ball("Ball", {0, 1, 0});
    rb->SetVelocity({1, 0, 0});
    LogCapture log;
    rb->SetVelocity({NAN, 0, 0});
    rb->AddForce({INFINITY, 0, 0});
    rb->AddTorque({0, NAN, 0}, ForceMode::Impulse);
    rb->SetPosition({0, NAN, 0});
    StepOnce();
    EXPECT_TRUE(rb->velocity().IsFinite());
    EXPECT_TRUE(rb->angularVelocity().IsFinite());
    EXPECT_TRUE(rb->position().IsFinite());
    EXPECT_NEAR(rb->velocity().x, 1, 1e-6f);
    EXPECT_GE(log.Count("not a finite vector"), 4u);
}

// A collider or body whose place is not finite is left out of the world, not deleted. Once its
// transform is given a finite position it joins in a later step, and the ball then lands on the
// box as usual.
TEST_F(PhysicsTest, ObjectsAtNonFinitePlacesWaitOutsideTheWorld) {
    GameObject* box = Box("Box", {NAN, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Ball("Ball", {0, INFINITY, 0});
    Steps(3);
    PhysicsWorld* w = PhysicsWorld::Get();
    // The count covers static colliders as well as rigid bodies: it is 0 while both wait, and 2
    // once the box and the ball are in.
    EXPECT_EQ(w->BodyCount(), 0);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down()));
    box->GetTransform()->SetPosition({0, -0.5f, 0});
    rb->GetTransform()->SetPosition({0, 2, 0});
    Steps(100);
    EXPECT_EQ(w->BodyCount(), 2);
    EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
    // Without gravity the free ball stays on the pusher's line until it is touched.
    Physics::SetGravity(Vector3::zero());
    Rigidbody* pusher = Ball("Pusher", {0, 0, 0}, 0.5f);
    pusher->SetKinematic(true);
    Rigidbody* ball = Ball("Ball", {2, 0, 0}, 0.5f);
    pusher->AddForce({100, 0, 0});
    pusher->SetVelocity({5, 0, 0});
    StepOnce();
    EXPECT_EQ(pusher->position(), Vector3(0, 0, 0));  // forces and velocities do nothing to it
    // The target moves 0.1 per step, a speed of 5 units/s. The centres start 2 apart and the radii
    // add up to 1, so contact comes near i = 10 and the rest of the loop pushes the ball.
    for (int i = 1; i <= 50; ++i) {
        pusher->MovePosition({i * 0.1f, 0, 0});
        StepOnce();
    }
    EXPECT_NEAR(pusher->position().x, 5, 1e-4f);
    EXPECT_NEAR(pusher->GetTransform()->Position().x, 5, 1e-4f);
    EXPECT_GT(ball->position().x, 5.5f);  // pushed ahead of the pusher
    EXPECT_GT(ball->velocity().x, 0.5f);

    // turned dynamic it starts at rest and then falls under gravity
    Physics::SetGravity({0, -9.81f, 0});
    // Gravity is restored before the switch so that the next step already pulls on the body. The 5
    // units/s it was being moved at are not carried over into its dynamic velocity.
    pusher->SetKinematic(false);
    EXPECT_EQ(pusher->velocity(), Vector3::zero());
    StepOnce();
    EXPECT_LT(pusher->velocity().y, 0);
}

// Sleep drops the velocity at once, and a sleeping body is held in mid-air even with gravity on.
// Two ways out are tried: an explicit WakeUp, and a force, which must wake the body and still be
// applied in full.
TEST_F(PhysicsTest, SleepHoldsABodyUntilWokenOrPushed) {
    Rigidbody* rb = Ball("Ball", {0, 5, 0});
    rb->SetVelocity({3, 0, 0});
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    Steps(20);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->position(), Vector3(0, 5, 0));
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    StepOnce();
    EXPECT_LT(rb->position().y, 5);

    // Sleeping again also clears the speed gained in the step before, so the z velocity below
    // comes from the push alone.
    rb->Sleep();
    rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    StepOnce();
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_NEAR(rb->velocity().z, 1, 1e-5f);
}

TEST_F(PhysicsTest, RestingBodyFallsAsleepByItself) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The ball is placed exactly at its resting height, so the 4 s that follow are spent lying
    // still and not falling.
    Rigidbody* rb = Ball("Ball", {0, 0.5f, 0});
    Steps(200);
    EXPECT_TRUE(rb->IsSleeping());
    // a body hitting it wakes it
    Rigidbody* other = Ball("Other", {0, 3, 0});
    // The gap between the two surfaces is 1.5. Starting at 5 units/s downwards it closes in about
    // 0.24 s, or 12 steps, well inside the 30 run here.
    other->SetVelocity({0, -5, 0});
    Steps(30);
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsAndKeepsVelocity) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = Ball("Ball", {0, 0, 0});
    rb->SetVelocity({1, 0, 0});
    StepOnce();
    // Writing the transform moves the body, and the next step goes on from there at the old speed:
    // 10 + 1 * 0.02 = 10.02. If the body's own position won, x would be 0.04.
    rb->GetTransform()->SetPosition({10, 0, 0});
    StepOnce();
    EXPECT_NEAR(rb->position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);

    // Unlike a write to the transform, this call is seen in both the body and the transform before
    // another step runs.
    rb->SetPosition({-3, 2, 0});
    EXPECT_EQ(rb->position(), Vector3(-3, 2, 0));
    EXPECT_EQ(rb->GetTransform()->Position(), Vector3(-3, 2, 0));
    // With false as the second argument the velocity is dropped too, so the step below leaves the
    // position exactly unchanged.
    rb->SetPosition({-3, 2, 0}, false);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    StepOnce();
    EXPECT_EQ(rb->position(), Vector3(-3, 2, 0));
}

TEST_F(PhysicsTest, ColliderCentreOffsetsTheBody) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* go = GameObject::Create("Offset");
    go->GetTransform()->SetPosition({0, 3, 0});
    auto* s = go->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    // The sphere starts at y = 4 while its object is at 3. If the offset were lost on the way back
    // to the transform, the object would end at 0.5.
    s->center = {0, 1, 0};
    go->AddComponent<Rigidbody>();
    Steps(150);
    // the sphere rests on the ground, the object's origin one unit below its centre
    EXPECT_NEAR(go->GetTransform()->Position().y, -0.5f, 0.03f);
}

// The cart itself has no collider; the two children supply the shape of the body on their parent.
// The base is 0.5 high, so its centre rests at 0.25 and the cart, one unit higher, at 1.25.
TEST_F(PhysicsTest, ChildCollidersMoveWithTheirBody) {
    auto* groundLog = Box("Ground", {0, -0.5f, 0}, {20, 1, 20})->AddComponent<ContactRecorder>();
    GameObject* cart = GameObject::Create("Cart");
    auto* cartLog = cart->AddComponent<ContactRecorder>();
    cart->GetTransform()->SetPosition({0, 3, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    GameObject* base = GameObject::Create("Base", cart->GetTransform());
    base->GetTransform()->SetLocalPosition({0, -1, 0});
    auto* baseBox = base->AddComponent<BoxCollider>();
    baseBox->size = {2, 0.5f, 2};
    GameObject* top = GameObject::Create("Top", cart->GetTransform());
    top->GetTransform()->SetLocalPosition({0, 0.5f, 0});
    top->AddComponent<SphereCollider>()->radius = 0.3f;
    base->SetLayer(15);
    Steps(150);
    // the body's object is told; the other side learns which part touched it
    EXPECT_EQ(cartLog->collisionEnter, 1);
    EXPECT_EQ(groundLog->collisionEnter, 1);
    EXPECT_EQ(groundLog->lastEnter.gameObject.Get(), base);
    EXPECT_EQ(groundLog->lastEnter.layer, 15);
    // the base rests on the ground; the object sits one unit above the base's centre
    EXPECT_NEAR(cart->GetTransform()->Position().y, 1.25f, 0.03f);
    EXPECT_NEAR(base->GetTransform()->Position().y, 0.25f, 0.03f);
    EXPECT_EQ(baseBox->attachedRigidbody(), rb);
    Vector3 mn, mx;
    baseBox->GetBounds(mn, mx);
    EXPECT_NEAR(mn.y, 0, 0.05f);
    RaycastHit hit;
    // This ray meets the sphere first, whose top is at 1.25 + 0.5 + 0.3 = 2.05. The hit names the
    // child that owns the collider, while its rigidbody is the one on the cart.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, top);
    EXPECT_EQ(hit.collider->GetGameObject(), top);
    EXPECT_EQ(hit.rigidbody, rb);
    // At 0.8, 0.8 the ray passes outside the sphere's radius of 0.3 but inside the base, which
    // reaches 1 to each side.
    ASSERT_TRUE(Physics::Raycast({0.8f, 10, 0.8f}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, baseBox);
    EXPECT_EQ(hit.gameObject, base);
}

TEST_F(PhysicsTest, DeactivationAndDestroyRemoveTheBody) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* rb = Ball("Ball", {0, 3, 0});
    PhysicsWorld* w = PhysicsWorld::Get();
    // Sync brings new objects into the world without advancing time, so the ball is counted while
    // still at its starting place.
    w->Sync();
    EXPECT_EQ(w->BodyCount(), 2);
    rb->SetVelocity({0, 4, 0});
    rb->GetGameObject()->SetActive(false);
    // Removal needs neither a step nor a Sync: the count falls as soon as the object is inactive,
    // and the same holds for Destroy below.
    EXPECT_EQ(w->BodyCount(), 1);
    Steps(10);
    EXPECT_EQ(rb->GetTransform()->Position(), Vector3(0, 3, 0));  // an inactive body does not move
    rb->GetGameObject()->SetActive(true);
    Steps(1);
    EXPECT_EQ(w->BodyCount(), 2);
    // From rest one step gives about -0.2. Had the old velocity of 4 been kept, it would be about
    // 3.8.
    EXPECT_LT(rb->velocity().y, 0);  // it came back at rest, not with the old velocity
    GameObject::Destroy(rb->GetGameObject());
    EXPECT_EQ(w->BodyCount(), 1);
    Steps(2);
    EXPECT_EQ(w->BodyCount(), 1);
}

// A body without a collider already moves, 2 * 0.02 = 0.04 in the first step. Gaining a shape must
// neither reset its velocity nor its place, so the second step ends at 0.08.
TEST_F(PhysicsTest, AddingAColliderLaterKeepsTheMotion) {
    Physics::SetGravity(Vector3::zero());
    GameObject* go = GameObject::Create("Late");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetVelocity({2, 0, 0});
    StepOnce();
    go->AddComponent<SphereCollider>()->radius = 0.25f;
    StepOnce();
    EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);
    EXPECT_NEAR(rb->position().x, 0.08f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.08f, 5, 0}, Vector3::down(), hit));
    // The ray starts at y = 5 and meets the top of the sphere at 0.25, which shows that the late
    // collider sits where the body has moved to.
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
}

TEST_F(PhysicsTest, InstantiatedBodyIsIndependent) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* a = Ball("Template", {0, 0, 0}, 0.3f);
    a->mass = 3;
    a->drag = 0.5f;
    a->SetContinuous(true);
    Rigidbody* b = Instantiate(a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->mass, 3);
    EXPECT_TRUE(b->IsContinuous());
    ASSERT_NE(b->GetComponent<SphereCollider>(), nullptr);
    EXPECT_EQ(b->GetComponent<SphereCollider>()->radius, 0.3f);
    // The copy starts in the same place as the template, so it is moved away before the step;
    // overlapping spheres would push each other and spoil both velocities.
    b->SetPosition({5, 0, 0});
    b->SetVelocity({0, 1, 0});
    StepOnce();
    EXPECT_EQ(a->velocity(), Vector3::zero());
    EXPECT_NEAR(b->velocity().y, 1 / (1 + 0.5f * Engine::kFixedDeltaTime), 1e-5f);
}

TEST_F(PhysicsTest, BadMeshIsLeftEmptyWithALogLine) {
    GameObject* go = GameObject::Create("Bad");
    LogCapture log;
    // Index 7 points past the three vertices. The second mesh has only two indices, which is not a
    // whole triangle.
    go->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    EXPECT_TRUE(log.Contains("outside"));
    go->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
    EXPECT_TRUE(log.Contains("multiple of three"));
    // The ball is dropped over the area the refused triangle would have covered. After 50 steps of
    // free fall it is near y = -4.
    Rigidbody* rb = Ball("Ball", {0.2f, 1, 0.2f}, 0.1f);
    Steps(50);
    EXPECT_LT(rb->position().y, -1);  // nothing to stand on
}

TEST_F(PhysicsTest, BouncinessDecidesTheRebound) {
    struct Case {
        float bounciness;
        float minPeak, maxPeak;
    };
    for (Case c : {Case{0.0f, -1, 0.6f}, Case{1.0f, 3.0f, 4.2f}}) {
        // The old engine is destroyed before its successor is built. The assignment alone would
        // construct the new one first, and two engines would be alive together.
        engine.reset();
        engine = std::make_unique<Engine>();
        GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        ground->GetComponent<BoxCollider>()->material.bounciness = c.bounciness;
        Rigidbody* rb = Ball("Ball", {0, 4, 0});
        rb->angularDrag = 0;
        rb->GetComponent<SphereCollider>()->material.bounciness = c.bounciness;
        // The ball must have landed before peaks are recorded, or its own fall from 4 would count
        // as a rebound. It drops 3.5 units in about 42 steps.
        Steps(45);  // lands after about 0.8 s
        float peak = -1;
        // Sixty steps are 1.2 s, longer than the 0.85 s or so a full rebound needs to climb back
        // towards 4. Without bounce the centre stays near 0.5, under the limit of 0.6.
        for (int i = 0; i < 60; ++i) {
            StepOnce();
            peak = std::max(peak, rb->position().y);
        }
        EXPECT_GT(peak, c.minPeak) << c.bounciness;
        EXPECT_LT(peak, c.maxPeak) << c.bounciness;
    }
}

}  // namespace
}  // namespace physics_test
