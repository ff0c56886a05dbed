// The standard camera's state sequence through a shot, its following view and its aiming orbit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/BallAbility.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/GolfBall.h"

namespace golf {
namespace {

using engine::Vector3;
using S = CameraController::ECameraState;

// Drives a camera and a ball through the real engine in fixed steps and records the state changes
// the camera reports. A test starts the camera and sets the ball's velocity before a step; the
// camera then picks its next state from how the ball moves. Gravity is zero, so the vertical speed
// that decides between the rising and falling views comes from the test alone. Setup steps the
// engine once, places the camera and only then hands it the ball.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Physics::SetGravity({0, 0, 0});
        auto* camObject = engine::GameObject::Create("Main Camera");
        camObject->GetTransform()->SetPosition({0, 3, -8});
        cam = camObject->AddComponent<CameraController>();
        cam->onStateChanged = [this](S s) { states.push_back(s); };
        auto* go = engine::GameObject::Create("GolfBall");
        go->GetTransform()->SetPosition({0, 0.3f, 0});
        rb = go->AddComponent<engine::Rigidbody>();
        rb->SetKinematic(false);
        go->AddComponent<engine::SphereCollider>()->radius = 0.25f;
        go->AddComponent<BallAbility>();
        ball = go->AddComponent<GolfBall>();
        engine.Step(0.02f);
        cam->SetupLocation();
        cam->SetupLookAtTarget(ball);
        // Drops whatever was reported during setup, so that a test can compare the whole list with
        // its own shot's states.
        states.clear();
    }
    // Sets the velocity again before each step, so that a change made to it by one step does not
    // carry into the next. The default of two steps covers 0.04 s.
    void Fly(Vector3 v, int steps = 2) {
        for (int i = 0; i < steps; ++i) {
            rb->SetVelocity(v);
            engine.Step(0.02f);
        }
    }
    engine::Engine engine;
    CameraController* cam = nullptr;
    engine::Rigidbody* rb = nullptr;
    GolfBall* ball = nullptr;
    std::vector<S> states;
};

// Five rising steps must leave the camera in its first view; the negative vertical speed brings
// the change. Since the whole list is compared, entering a state twice would fail as well.
TEST_F(CameraTest, ANormalShotRisesThenFollows) {
    cam->StartCamera();
    Fly({0, 20, 60}, 5);
    EXPECT_EQ(cam->State(), S::LookAt);
    Fly({0, -10, 60});
    EXPECT_EQ(states, (std::vector<S>{S::LookAt, S::Base}));
}

TEST_F(CameraTest, APerfectShotChasesCloser) {
    // Set before the shot starts. The flag sends the falling ball's view to Perfect, where the
    // same flight without it ends in Base.
    ball->SetIsPerfect(true);
    cam->StartCamera();
    Fly({0, 20, 60});
    Fly({0, -10, 60});
    EXPECT_EQ(states, (std::vector<S>{S::LookAt, S::Perfect}));
}

TEST_F(CameraTest, AWaterShotBacksAway) {
    cam->StartCamera();
    Fly({0, -10, 60});
    ball->SetState(EBallState::Water);
    Fly({0, -10, 60});
    EXPECT_EQ(states, (std::vector<S>{S::LookAt, S::Base, S::FadeOut}));
    const Vector3 before = cam->GetTransform()->Position();
    // The ball is held still here, so a change in the camera's z comes from the fade itself and
    // not from following the ball.
    Fly({0, 0, 0}, 5);
    EXPECT_NE(cam->GetTransform()->Position().z, before.z);  // the fade keeps moving the camera
}

TEST_F(CameraTest, AShotAlongXTurnsTheFollowingViewAQuarterRound) {
    cam->StartCamera();
    // The x speed of 30 outweighs the z speed of 5, which makes this a shot along x. In one step
    // the ball moves 30 * 0.02 = 0.6, well inside the tolerance of 3 used for the offset.
    rb->SetVelocity({30, -10, 5});
    engine.Step(0.02f);
    // The offset below belongs to the following view, so the test ends here if the camera is in
    // another state.
    ASSERT_EQ(cam->State(), S::Base);
    const Vector3 offset = cam->GetTransform()->Position() - ball->GetTransform()->Position();
    EXPECT_NEAR(offset.x, 50, 3);
    EXPECT_NEAR(offset.z, -50, 3);
}

TEST_F(CameraTest, AStopBeforeFallingLeavesTheRisingViewAndReadyStopsAnyView) {
    cam->StartCamera();
    // The stop comes before any falling step. The downward velocity that follows would otherwise
    // switch the view to Base, as it does in the other shots.
    ball->DoStop();
    Fly({0, -10, 0});
    EXPECT_EQ(cam->State(), S::LookAt);
    cam->ChangeState(S::Ready);
    const Vector3 at = cam->GetTransform()->Position();
    // The ball travels 60 * 0.02 * 3 = 3.6 along z. A view still running would follow it, so exact
    // equality is the right check: Ready must not move the camera sideways at all.
    Fly({0, -10, 60}, 3);
    EXPECT_EQ(cam->GetTransform()->Position().x, at.x);
    EXPECT_EQ(cam->GetTransform()->Position().z, at.z);
}

TEST_F(CameraTest, TheViewsEndWhenTheirBallIsGone) {
    cam->StartCamera();
    Fly({0, -10, 60});
    ASSERT_EQ(cam->State(), S::Base);
    engine::GameObject::Destroy(ball->GetGameObject());
    // This step lets the engine and the view deal with the removal. The position is sampled after
    // it, so the test only asks that the camera has come to rest from then on.
    engine.Step(0.02f);
    const Vector3 at = cam->GetTransform()->Position();
    engine.Step(0.02f);
    EXPECT_EQ(cam->GetTransform()->Position().z, at.z);
}

TEST_F(CameraTest, TheAimingOrbitStopsFifteenDegreesEitherSide) {
    const Vector3 ballPos = ball->GetTransform()->Position();
    // Gives the signed horizontal angle from the camera's starting direction. Height is removed
    // first because it would widen the angle, and the sign comes from the cross product since
    // Angle gives only a size.
    auto angle = [&] {
        Vector3 v = cam->GetTransform()->Position() - ballPos;
        v.y = 0;
        Vector3 a = cam->initVector;
        float d = Vector3::Angle(a, v);
        return Vector3::Cross(a, v).y > 0 ? d : -d;
    };
    cam->RotateCamera(100);
    EXPECT_NEAR(angle(), 15, 0.05f);
    cam->RotateCamera(5);
    EXPECT_NEAR(angle(), 15, 0.05f);
    // The overshoot must not be stored up. A plain running total would be 100 + 5 - 100 = 5, still
    // on the positive side, while a total held at the limit swings right across to -15.
    cam->RotateCamera(-100);
    EXPECT_NEAR(angle(), -15, 0.05f);
    // the ball faces where the camera looks
    EXPECT_NEAR(ball->GetTransform()->EulerAngles().y, cam->GetTransform()->EulerAngles().y, 0.01f);
}

TEST_F(CameraTest, AMissingCameraPointKeepsThePose) {
    // The capture has to exist before the call whose message it looks for; setup made the same
    // call earlier, outside it.
    engine::LogCapture log;
    cam->SetupLocation();
    EXPECT_TRUE(log.Contains("no CameraPoint"));
    EXPECT_EQ(cam->GetTransform()->Position().z, -8.0f);
}

// The variants start the shot with their own routines, outside the resync's state changes.
TEST(CameraVariantTest, TheChaseCameraFollowsAndHandsOverToTheStateItIsGiven) {
    engine::Engine engine;
    engine::Physics::SetGravity({0, 0, 0});
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->GetTransform()->SetPosition({0, 3, -8});
    auto* cam = camObject->AddComponent<ChaseCamera>();
    auto* go = engine::GameObject::Create("GolfBall");
    go->GetTransform()->SetPosition({0, 0.3f, 0});
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(false);
    go->AddComponent<engine::SphereCollider>()->radius = 0.25f;
    auto* ball = go->AddComponent<GolfBall>();
    engine.Step(0.02f);
    cam->SetupLookAtTarget(ball);
    // Puts the camera back at a known place after the target is set, so that the later comparison
    // with -8 measures the chase alone.
    camObject->GetTransform()->SetPosition({0, 3, -8});
    cam->StartCamera();
    EXPECT_EQ(cam->State(), S::Chase);
    for (int i = 0; i < 3; ++i) {
        rb->SetVelocity({0, 10, 40});
        engine.Step(0.02f);
    }
    EXPECT_GT(cam->GetTransform()->Position().z, -8.0f);  // blends towards the ball
    // Writes the state from outside while the chase is running. The chase has to notice it and
    // hand over, and the two steps that follow leave time for that.
    cam->WriteState(S::Base);  // as a target's logic does
    engine.Step(0.02f);
    engine.Step(0.02f);
    const Vector3 off = cam->GetTransform()->Position() - ball->GetTransform()->Position();
    EXPECT_NEAR(off.x, 50, 3);  // the following view starts at its switch offset
    EXPECT_NEAR(off.y, -30, 3);
}

TEST(CameraVariantTest, TheCloseCameraFocusesThenChasesOnceTheBallFalls) {
    engine::Engine engine;
    engine::Physics::SetGravity({0, 0, 0});
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->GetTransform()->SetPosition({0, 3, -8});
    auto* cam = camObject->AddComponent<CloseCamera>();
    auto* go = engine::GameObject::Create("GolfBall");
    go->GetTransform()->SetPosition({0, 0.3f, 0});
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(false);
    go->AddComponent<engine::SphereCollider>()->radius = 0.25f;
    auto* ball = go->AddComponent<GolfBall>();
    engine.Step(0.02f);
    cam->SetupLookAtTarget(ball);
    cam->StartCamera();
    EXPECT_EQ(cam->State(), S::Focus);
    // The negative vertical speed ends the focus. It is set once, and the two steps cover the
    // change of view and its first placement.
    rb->SetVelocity({0, -10, 30});
    engine.Step(0.02f);
    engine.Step(0.02f);
    // The chase starts at the perfect view's offset and blends from there.
    const Vector3 off = cam->GetTransform()->Position() - ball->GetTransform()->Position();
    EXPECT_NEAR(off.z, 30, 3);
    EXPECT_NEAR(off.y, -5, 3);
}

}  // namespace
}  // namespace golf
