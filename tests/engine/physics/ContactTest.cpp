// Contact and trigger notices, the layer matrix, swept collision, seam smoothing, determinism.
#include <cmath>

#include "PhysicsTestUtil.h"

namespace physics_test {
namespace {

// Both objects get their own record of the same landing. Each describes the other party, with its
// object, layer and tag, and has the normal pointing towards the receiver, so the two normals are
// opposite.
TEST_F(PhysicsTest, LandingSendsOneCollisionEnterToBothSides) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 12);
    ground->SetTag("Fairway");
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    Rigidbody* ball = Ball("Ball", {0, 2, 0}, 0.5f, 9);
    ball->GetGameObject()->SetTag("Ball");
    auto* ballLog = ball->GetGameObject()->AddComponent<ContactRecorder>();
    Steps(150);
    EXPECT_EQ(ballLog->collisionEnter, 1);
    EXPECT_EQ(ballLog->collisionExit, 0);
    EXPECT_EQ(groundLog->collisionEnter, 1);
    const Collision& c = ballLog->lastEnter;
    EXPECT_EQ(c.gameObject.Get(), ground);
    EXPECT_EQ(c.layer, 12);
    EXPECT_EQ(c.tag, "Fairway");
    EXPECT_NEAR(c.normal.y, 1, 1e-3f);   // towards the ball
    EXPECT_NEAR(c.point.y, 0, 0.05f);
    // The velocity is that of the approach, before the contact stopped the ball. Reading it after
    // the landing was resolved would give about zero.
    EXPECT_LT(c.relativeVelocity.y, -5);  // it came down at about 6 units/s
    EXPECT_EQ(groundLog->lastEnter.gameObject.Get(), ball->GetGameObject());
    EXPECT_EQ(groundLog->lastEnter.layer, 9);
    EXPECT_EQ(groundLog->lastEnter.tag, "Ball");
    EXPECT_NEAR(groundLog->lastEnter.normal.y, -1, 1e-3f);

    // thrown up it leaves once and lands once more
    ball->SetVelocity({0, 6, 0});
    // At 6 units/s upwards the ball is back after about 1.2 s, so the 3 s run here hold one whole
    // flight and a rest after it.
    Steps(150);
    EXPECT_EQ(ballLog->collisionExit, 1);
    EXPECT_EQ(ballLog->collisionEnter, 2);
    EXPECT_EQ(groundLog->collisionExit, 1);
    EXPECT_EQ(ballLog->lastExit.gameObject.Get(), ground);
    EXPECT_EQ(ballLog->lastExit.layer, 12);
}

// The volume fills y from 4.5 to 5.5, between the ball's start at 9 and the ground. The ball
// therefore enters and leaves it on the way down and then makes an ordinary contact, which must be
// reported as a collision and not as a trigger.
TEST_F(PhysicsTest, PassingThroughATriggerSendsOneEnterAndOneExit) {
    GameObject* volume = Box("Water", {0, 5, 0}, {4, 1, 4}, 4, true);
    volume->SetTag("Water");
    auto* volumeLog = volume->AddComponent<ContactRecorder>();
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* ball = Ball("Ball", {0, 9, 0}, 0.2f);
    auto* ballLog = ball->GetGameObject()->AddComponent<ContactRecorder>();
    Steps(150);
    EXPECT_EQ(ballLog->triggerEnter, 1);
    EXPECT_EQ(ballLog->triggerExit, 1);
    EXPECT_EQ(volumeLog->triggerEnter, 1);
    EXPECT_EQ(volumeLog->triggerExit, 1);
    EXPECT_EQ(ballLog->lastTriggerEnter.layer, 4);
    EXPECT_EQ(ballLog->lastTriggerEnter.tag, "Water");
    EXPECT_EQ(ballLog->collisionEnter, 1);  // the ground, not the trigger
    EXPECT_EQ(volumeLog->collisionEnter, 0);
    // a trigger pushes nothing: the ball fell straight through it
    EXPECT_NEAR(ball->position().y, 0.2f, 0.03f);
    EXPECT_NEAR(ball->position().x, 0, 1e-3f);
}

// Here the trigger is on the moving body and the post is a plain static collider. The pair still
// counts as a trigger pair: both sides get the trigger notice, and nothing stops the fall.
TEST_F(PhysicsTest, TriggerMovingWithABodyReportsStaticColliders) {
    GameObject* wall = Box("Post", {0, 5, 0}, {1, 1, 1}, 3);
    wall->SetTag("Post");
    auto* wallLog = wall->AddComponent<ContactRecorder>();
    GameObject* go = GameObject::Create("Sensor");
    go->GetTransform()->SetPosition({0, 9, 0});
    auto* sensor = go->AddComponent<SphereCollider>();
    sensor->radius = 0.6f;
    sensor->isTrigger = true;
    auto* rb = go->AddComponent<Rigidbody>();
    auto* log = go->AddComponent<ContactRecorder>();
    Steps(100);
    EXPECT_LT(rb->position().y, 0);  // a body of triggers only passes through everything
    EXPECT_EQ(log->triggerEnter, 1);
    EXPECT_EQ(log->triggerExit, 1);
    EXPECT_EQ(log->collisionEnter, 0);
    EXPECT_EQ(log->lastTriggerEnter.tag, "Post");
    EXPECT_EQ(log->lastTriggerEnter.layer, 3);
    EXPECT_EQ(wallLog->triggerEnter, 1);
}

TEST_F(PhysicsTest, ExitReachesTheOtherSideWhenAnObjectGoesAway) {
    GameObject* volume = Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto* volumeLog = volume->AddComponent<ContactRecorder>();
    // Without gravity the ball stays in the middle of the zone, so an exit can come only from the
    // ball being switched off or destroyed, not from it moving out.
    Physics::SetGravity(Vector3::zero());
    Rigidbody* ball = Ball("Ball", {0, 0, 0}, 0.2f);
    Steps(2);
    ASSERT_EQ(volumeLog->triggerEnter, 1);
    ball->GetGameObject()->SetActive(false);
    Steps(2);
    EXPECT_EQ(volumeLog->triggerExit, 1);
    // Coming back inside the zone counts as a new entry, although the ball has not moved since its
    // exit.
    ball->GetGameObject()->SetActive(true);
    Steps(2);
    EXPECT_EQ(volumeLog->triggerEnter, 2);
    GameObject::Destroy(ball->GetGameObject());
    Steps(2);
    EXPECT_EQ(volumeLog->triggerExit, 2);
    // The notice still arrives after the object is gone, so a receiver has to test the reference
    // before using it.
    EXPECT_FALSE(volumeLog->lastTriggerExit.gameObject);  // the destroyed object tests false
}

TEST_F(PhysicsTest, RollingAcrossManyTrianglesIsOneContact) {
    MeshGround("Ground", 40, 40);
    Rigidbody* ball = Ball("Ball", {-15, 0.1f, 0}, 0.1f);
    // Rolling without slip at speed v needs a spin of v / 0.1, up to 80 rad/s here. Under a lower
    // cap the ball would keep sliding and friction would go on braking it.
    ball->maxAngularVelocity = 200;
    auto* log = ball->GetGameObject()->AddComponent<ContactRecorder>();
    // One step lets the ball touch the mesh before it is launched, so the single enter belongs to
    // the start and the whole run is one contact.
    StepOnce();
    ball->SetVelocity({8, 0, 0.5f});
    Steps(150);
    // The ball has to cover more than 15 units, which shows that it really crossed the mesh and
    // did not keep its one contact by standing still.
    EXPECT_GT(ball->position().x, 0);
    EXPECT_EQ(log->collisionEnter, 1);
    EXPECT_EQ(log->collisionExit, 0);
}

// A pair may be set and read in either order, and setting 8 with 9 leaves 8 with 8 alone. Layers
// outside 0 to 31 are refused with a log line, and asking about one answers false.
TEST_F(PhysicsTest, LayerMatrixIsSymmetricAndChecked) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    Physics::IgnoreLayerCollision(9, 8);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 8));
    LogCapture log;
    Physics::IgnoreLayerCollision(32, 1);
    Physics::IgnoreLayerCollision(-1, 1);
    EXPECT_EQ(log.Count("layers are 0 to 31"), 2u);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(32, 1));
}

// The ball's layer 8 ignores both the ground (9) and the zone (10) but not the lower box (11).
// That box's top is at y = -10, so a ball of radius 0.5 rests at -9.5, and its one collision must
// name layer 11.
TEST_F(PhysicsTest, IgnoredLayersNeitherTouchNorTrigger) {
    Physics::IgnoreLayerCollision(8, 9);
    Physics::IgnoreLayerCollision(8, 10);
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    Box("Low", {0, -10.5f, 0}, {20, 1, 20}, 11);
    auto* zoneLog = Box("Zone", {0, 3, 0}, {4, 1, 4}, 10, true)->AddComponent<ContactRecorder>();
    Rigidbody* ball = Ball("Ball", {0, 6, 0}, 0.5f, 8);
    auto* log = ball->GetGameObject()->AddComponent<ContactRecorder>();
    Steps(150);
    EXPECT_NEAR(ball->position().y, -9.5f, 0.05f);  // through the ground, onto the lower box
    EXPECT_EQ(zoneLog->triggerEnter, 0);
    EXPECT_EQ(log->triggerEnter, 0);
    EXPECT_EQ(log->collisionEnter, 1);
    EXPECT_EQ(log->lastEnter.layer, 11);
}

// Changing the matrix applies to a contact that already exists: it ends with a normal exit notice,
// and the ball falls through what it was resting on.
TEST_F(PhysicsTest, IgnoringWhileTouchingEndsTheContact) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 8);
    auto* log = ball->GetGameObject()->AddComponent<ContactRecorder>();
    Steps(20);
    ASSERT_EQ(log->collisionEnter, 1);
    Physics::IgnoreLayerCollision(8, 9);
    // A sleeping body is held in place whatever is beneath it, so it is woken to make sure the
    // lost support is noticed.
    ball->WakeUp();
    Steps(20);
    EXPECT_EQ(log->collisionExit, 1);
    EXPECT_LT(ball->position().y, 0);
}

// The ignored pair is set up from the start but does not concern the ball while it is on layer 0.
// Moving it to layer 8 after it has come to rest must have the same effect as starting there.
TEST_F(PhysicsTest, LayerChangeIsPickedUp) {
    Physics::IgnoreLayerCollision(8, 9);
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    Rigidbody* ball = Ball("Ball", {0, 2, 0}, 0.5f, 0);
    Steps(100);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);
    ball->GetGameObject()->SetLayer(8);
    ball->WakeUp();
    // Twenty steps of free fall are about 0.82 units, which takes the centre from 0.5 to about
    // -0.32.
    Steps(20);
    EXPECT_LT(ball->position().y, 0);
}

// Fast balls against a ground of zero thickness.
struct SweepCase {
    const char* name;
    float radius;
    float speed;
    float angleDeg;  // below the horizon
    bool wall;       // a vertical wall instead of the ground
};

class SweepTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

// At 70 units/s a ball moves 1.4 units per step, and at 150 it moves 3, many times the size of the
// small balls. Checking positions at the ends of steps is not enough to find the sheet, so
// sweeping is switched on.
TEST_P(SweepTest, FastBallNeverPassesThroughThinMesh) {
    const SweepCase& c = GetParam();
    GameObject* ground = GameObject::Create("Thin");
    // two triangles, 200 by 200
    std::vector<Vector3> v{{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
    if (c.wall) v = {{-100, -100, 5}, {100, -100, 5}, {100, 100, 5}, {-100, 100, 5}};
    ground->AddComponent<MeshCollider>()->SetMesh(v, {0, 2, 1, 0, 3, 2});
    float a = c.angleDeg * Mathf::Deg2Rad;
    // In the wall case the front of the ball starts 1 unit short of the wall, less than the 1.4 it
    // covers in a step, so the first step would already carry it across.
    Vector3 start = c.wall ? Vector3{0, 0, 4.0f - c.radius} : Vector3{0, 3, 0};
    Vector3 velocity = c.wall ? Vector3{0, 0, c.speed}
                              : Vector3{0, -std::sin(a) * c.speed, std::cos(a) * c.speed};
    Rigidbody* ball = Ball("Ball", start, c.radius);
    ball->SetContinuous(true);
    ball->SetVelocity(velocity);
    // The wall run is kept level, so that the approach stays at right angles to the wall.
    if (c.wall) ball->useGravity = false;
    // The side is checked after each step and not just at the end, and the message names the step
    // at which the ball first got through. It is the centre that must stay on its side; the
    // surface may sink in a little.
    for (int i = 0; i < 100; ++i) {
        StepOnce();
        Vector3 p = ball->position();
        if (c.wall)
            ASSERT_LT(p.z, 5) << "step " << i;
        else
            ASSERT_GT(p.y, 0) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SweepTest,
    ::testing::Values(SweepCase{"Straight70", 0.5f, 70, 90, false}, SweepCase{"Steep70", 0.5f, 70, 60, false},
                      SweepCase{"Shallow70", 0.5f, 70, 20, false}, SweepCase{"SmallBall70", 0.05f, 70, 45, false},
                      SweepCase{"SmallBall150", 0.05f, 150, 80, false}, SweepCase{"Wall70", 0.1f, 70, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FastLandingBouncesTheSameWhereverTheStepFalls) {
    // half the approach speed comes back, however far from the ground the last step before the
    // landing ended
    for (float height : {1.30f, 1.31f, 1.35f, 1.42f, 1.5f, 1.55f}) {
        // The ball covers 0.6 per step and touches when its centre is at 0.1. From 1.30 two steps
        // end right at the surface; from 1.31 a gap of 0.01 is left, from 1.42 a gap of 0.12 and
        // from 1.55 one of 0.25. A rebound that depended on this gap would differ between the
        // heights.
        engine.reset();
        engine = std::make_unique<Engine>();
        auto* ground = GameObject::Create("Thin")->AddComponent<MeshCollider>();
        ground->SetMesh({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
        ground->material.bounciness = 0.5f;
        Rigidbody* ball = Ball("Ball", {0, height, 0}, 0.1f);
        // Both materials carry 0.5, and the expected rebound of 15 from 30 means that the pair
        // also acts as 0.5. Multiplying the two would give 0.25 and a rebound of 7.5.
        ball->GetComponent<SphereCollider>()->material.bounciness = 0.5f;
        // Without gravity the approach speed is 30 from any height, so the same rebound can be
        // asked of all of them.
        ball->useGravity = false;
        ball->SetContinuous(true);
        ball->SetVelocity({0, -30, 0});
        float rebound = 0;
        for (int i = 0; i < 20; ++i) {
            StepOnce();
            rebound = std::max(rebound, ball->velocity().y);
        }
        EXPECT_NEAR(rebound, 15, 0.5f) << "from " << height;
    }
}

TEST_F(PhysicsTest, WithoutSweepingASmallFastBallTunnels) {
    // the case the sweep exists for: it shows that the scenario above is a real one
    GameObject* ground = GameObject::Create("Thin");
    ground->AddComponent<MeshCollider>()->SetMesh({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}},
                                                  {0, 2, 1, 0, 3, 2});
    // The first step takes the centre from 0.75 to about -0.65. At both ends it is much further
    // from the sheet than its radius of 0.05, so no overlap is ever seen.
    Rigidbody* ball = Ball("Ball", {0, 0.75f, 0}, 0.05f);
    ball->SetVelocity({0, -70, 0});
    Steps(5);
    EXPECT_LT(ball->position().y, 0);
}

TEST_F(PhysicsTest, RollingOverTriangleSeamsDoesNotHop) {
    // a long strip of quads, each split in two triangles, all on y = 0
    GameObject* strip = GameObject::Create("Strip");
    std::vector<Vector3> v;
    std::vector<int> t;
    const int quads = 120;
    for (int i = 0; i <= quads; ++i) {
        // The vertices come in pairs, one on each long edge, 0.5 apart from x = -10 to x = 50.
        // Pair i has the indices 2i and 2i + 1.
        v.push_back({i * 0.5f - 10, 0, -1});
        v.push_back({i * 0.5f - 10, 0, 1});
    }
    for (int i = 0; i < quads; ++i) {
        int a = 2 * i;
        // Both triangles of a quad share the diagonal from a + 1 to a + 2 and are wound the same
        // way, so they face the same side. Quad 1 has a = 2 and gives 2, 3, 4 and 4, 3, 5.
        t.insert(t.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    strip->AddComponent<MeshCollider>()->SetMesh(v, t);
    const float r = 0.05f;
    Rigidbody* ball = Ball("Ball", {-9.5f, r, 0}, r);
    // Rolling at 5/7 of 15, about 10.7 units/s, on a radius of 0.05 takes about 214 rad/s. The cap
    // must be above that, or the ball could not stop sliding.
    ball->maxAngularVelocity = 500;
    ball->SetContinuous(true);
    auto* log = ball->GetGameObject()->AddComponent<ContactRecorder>();
    Steps(5);
    ball->SetVelocity({15, 0, 0});
    // The starting values lie on the wrong side of any height expected here, about 0.05, so the
    // first step replaces both.
    float highest = 0, lowest = 1;
    for (int i = 0; i < 120; ++i) {
        StepOnce();
        float y = ball->position().y;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
    }
    // sliding friction spins it up and leaves 5/7 of the speed: still over a hundred seams crossed
    EXPECT_GT(ball->position().x, 10);
    // A bump at a seam would throw the ball up, and the limit is 4% of its radius. More sinking
    // than rising is allowed below.
    EXPECT_LT(highest - r, 2e-3f);
    EXPECT_GT(lowest - r, -5e-3f);
    EXPECT_EQ(log->collisionEnter, 1);
    EXPECT_EQ(log->collisionExit, 0);
}

// One shot-like run: launch onto a mesh with spin and record every position.
std::vector<Vector3> RunShot(float side) {
    // The engine is local to the run and destroyed on return, so a second run starts from a fresh
    // world and inherits nothing from the first.
    Engine e;
    GameObject* ground = GameObject::Create("Ground");
    std::vector<Vector3> v;
    std::vector<int> t;
    GridMesh(30, 300, 0, v, t);
    ground->AddComponent<MeshCollider>()->SetMesh(v, t);
    ground->GetComponent<MeshCollider>()->material.bounciness = 0.3f;
    GameObject* go = GameObject::Create("Ball");
    go->GetTransform()->SetPosition({0, 0.2f, -100});
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->drag = 0.1f;
    rb->maxAngularVelocity = 50;
    rb->SetContinuous(true);
    rb->SetVelocity({side, 20, 45});
    rb->AddTorque({12, 12, 0});
    std::vector<Vector3> out;
    for (int i = 0; i < 400; ++i) {
        e.Step(Engine::kFixedDeltaTime);
        // This force is taken from the velocity just computed and acts in the next step. The
        // result of each step is fed into the following one, so a small difference would carry on
        // through the rest of the run.
        rb->AddForce(-rb->velocity() * 0.01f);
        out.push_back(rb->position());
    }
    return out;
}

// The positions are compared exactly, without a tolerance, and the loop stops at the first step
// where the runs part.
TEST(PhysicsDeterminism, SameInputsGiveIdenticalPositions) {
    auto a = RunShot(3);
    auto b = RunShot(3);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "step " << i;
    // A slightly different launch must end elsewhere; otherwise equal results above would prove
    // nothing, as with a ball that never moved.
    auto c = RunShot(3.5f);
    EXPECT_NE(a.back(), c.back());
}

}  // namespace
}  // namespace physics_test
