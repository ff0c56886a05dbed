/*
 * Checks the camera's mapping between world and screen, the choice of the main camera, and the
 * limits on screen size and dpi. The fixture sets a 90 degree field of view and a 200 by 100
 * picture, so that expected pixels can be worked out by hand. Screen holds static state, so SetUp
 * resets it before each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        go = GameObject::Create("Cam");
        cam = go->AddComponent<Camera>();
        cam->fieldOfView = 90;
        cam->SetPixelSize(200, 100);
    }
    Engine engine;
    GameObject* go = nullptr;
    Camera* cam = nullptr;
};

// At 90 degrees the view reaches as far up as it is deep, so at depth 10 it spans 10 up and, with
// aspect 2, 20 to the side. World x = 20 therefore lands at 100 + 100 = 200 pixels. The z of the
// result is the depth, not a pixel.
TEST_F(CameraTest, WorldToScreenFollowsTheUsualConvention) {
    struct Case {
        Vector3 world, screen;
    } cases[] = {
        {{0, 0, 10}, {100, 50, 10}},    // straight ahead: centre
        {{0, 10, 10}, {100, 100, 10}},  // 45 degrees up at fov 90: top edge (y up)
        {{20, 0, 10}, {200, 50, 10}},   // right edge (aspect 2)
        {{-20, -10, 10}, {0, 0, 10}},   // bottom-left corner
    };
    for (auto& c : cases) {
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.world.ToString();
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.world.ToString();
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f) << c.world.ToString();
    }
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);  // behind the camera
}

TEST_F(CameraTest, MovedAndTurnedCameraMapsThroughItsTransform) {
    go->GetTransform()->SetPosition({5, 2, 0});
    go->GetTransform()->SetEulerAngles({0, 90, 0});  // looking along +x
    // The point is 10 ahead of the camera along +x, so it lands in the centre at depth 10.
    Vector3 s = cam->WorldToScreenPoint({15, 2, 0});
    EXPECT_NEAR(s.x, 100, 1e-3f);
    EXPECT_NEAR(s.y, 50, 1e-3f);
    EXPECT_NEAR(s.z, 10, 1e-3f);
    // +z is then to the camera's left.
    EXPECT_LT(cam->WorldToScreenPoint({15, 2, 3}).x, 100);
}

TEST_F(CameraTest, ScreenPointToRayAndScreenToWorldInvertTheProjection) {
    go->GetTransform()->SetPosition({1, 3, -4});
    go->GetTransform()->SetEulerAngles({20, -30, 0});
    for (Vector3 world : {Vector3{2, 1, 8}, Vector3{-5, 0, 20}, Vector3{0, 6, 3}}) {
        Vector3 s = cam->WorldToScreenPoint(world);
        Ray r = cam->ScreenPointToRay(s);
        Vector3 toPoint = (world - r.origin).Normalized();
        // The dot product is 1 only if the ray has unit length and points at the world point.
        EXPECT_NEAR(Vector3::Dot(toPoint, r.direction), 1.0f, 1e-4f);
        // The ray starts on the near plane, not at the camera. Away from the centre of the picture
        // that start is a little further off than nearClipPlane, hence the wide tolerance.
        EXPECT_NEAR(Vector3::Distance(r.origin, go->GetTransform()->Position()), cam->nearClipPlane, 0.2f);
        // s still carries the depth in z, which is what lets a pixel be turned back into a single
        // point.
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(Vector3::Distance(back, world), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);  // none tagged: the first
    other->GetGameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), other);
    // An inactive camera does not count even when tagged, so the choice falls back to the untagged
    // one, and to null once that is inactive too.
    other->GetGameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), cam);
    go->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, PixelSizeDefaultsToTheScreen) {
    // Zero means no size of its own: the camera then follows the screen, including a size set
    // afterwards.
    cam->SetPixelSize(0, 0);
    Screen::SetSize(300, 600);
    EXPECT_EQ(cam->PixelWidth(), 300);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 4}).y, 300, 1e-3f);
    // Sizes below 1 are raised to 1, and a negative dpi gives the default.
    Screen::SetSize(0, -5);
    EXPECT_EQ(Screen::Width(), 1);
    EXPECT_EQ(Screen::Height(), 1);
    Screen::SetDpi(-3);
    EXPECT_EQ(Screen::Dpi(), Screen::kDefaultDpi);
    Screen::Reset();
}

}  // namespace
