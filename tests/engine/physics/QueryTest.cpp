// Ray casts and box overlaps: masks, distances, triggers, hit details.
#include <algorithm>
#include <cmath>

#include "PhysicsTestUtil.h"

namespace physics_test {
namespace {

// Four boxes stand in a row along +z, each on its own layer so that a mask can pick out one. They
// are 1 deep, so a ray from the origin meets their front faces half a unit before their centres:
// 1.5, 4.5, 9.5 and 4999.5. Only the first is a trigger, and the last keeps its default tag.
class RaycastTest : public PhysicsTest {
protected:
    GameObject* near_ = nullptr;
    GameObject* far_ = nullptr;
    GameObject* trigger_ = nullptr;
    GameObject* distant_ = nullptr;
    void SetUp() override {
        trigger_ = Box("Zone", {0, 0, 2}, {2, 2, 1}, 7, true);
        trigger_->SetTag("OBArea");
        near_ = Box("Near", {0, 0, 5}, {2, 2, 1}, 3);
        near_->SetTag("Wall");
        far_ = Box("Far", {0, 0, 10}, {2, 2, 1}, 5);
        far_->SetTag("Back");
        distant_ = Box("Distant", {0, 0, 5000}, {2, 2, 1}, 6);
    }
};

// One ray from the origin along +z and the hit it should give. When expectName is null the
// remaining expected values are not looked at.
struct RayCase {
    const char* name;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expectName;  // null: no hit
    float expectDistance;
    int expectLayer;
    const char* expectTag;
};

class RaycastCaseTest : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCaseTest, FirstHitOnTheMaskWithinTheDistance) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // The direction has length 2 on purpose: the expected distances are in world units, so the
    // length of the direction must not scale them.
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, c.expectName != nullptr);
    // The overload without hit details has to agree with the one that fills them.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers), got);
    // After a miss there are no details to compare, and reading hit.gameObject would not be
    // meaningful.
    if (!got) return;
    EXPECT_EQ(hit.gameObject->Name(), c.expectName);
    EXPECT_NEAR(hit.distance, c.expectDistance, 1e-3f);
    // The ray starts at the origin and runs along +z, so the z of the hit point equals the
    // distance.
    EXPECT_NEAR(hit.point.z, c.expectDistance, 1e-3f);
    // The normal points out of the front face, back towards the start of the ray.
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    EXPECT_EQ(hit.layer, c.expectLayer);
    EXPECT_EQ(hit.tag, c.expectTag);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->GetGameObject(), hit.gameObject);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

constexpr int kAll = Physics::kAllLayers;
constexpr auto kUse = QueryTriggerInteraction::UseGlobal;
// TooShort and JustLongEnough bracket the front face of Near at 4.5 with lengths 4.4 and 4.6.
// MaskSkipsTrigger clears only bit 7, the layer of Zone, so Near becomes the first hit. The name
// of each case becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastCaseTest,
    ::testing::Values(RayCase{"AllLayersHitsTheTrigger", Physics::kInfinity, kAll, kUse, "Zone", 1.5f, 7, "OBArea"},
                      RayCase{"TriggersIgnored", Physics::kInfinity, kAll, QueryTriggerInteraction::Ignore, "Near",
                              4.5f, 3, "Wall"},
                      RayCase{"MaskSkipsTrigger", Physics::kInfinity, ~(1 << 7), kUse, "Near", 4.5f, 3, "Wall"},
                      RayCase{"MaskOnlyFar", Physics::kInfinity, 1 << 5, kUse, "Far", 9.5f, 5, "Back"},
                      RayCase{"TooShort", 4.4f, 1 << 3, kUse, nullptr, 0, 0, ""},
                      RayCase{"JustLongEnough", 4.6f, 1 << 3, kUse, "Near", 4.5f, 3, "Wall"},
                      RayCase{"UnlimitedReachesFarAway", Physics::kInfinity, 1 << 6, kUse, "Distant", 4999.5f, 6,
                              "Untagged"},
                      RayCase{"NoLayer", Physics::kInfinity, 1 << 20, kUse, nullptr, 0, 0, ""},
                      RayCase{"ZeroLength", 0, kAll, kUse, nullptr, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// UseGlobal follows the setting, so with it off the ray passes through Zone to Near; an explicit
// Collide in the call outranks the setting and finds Zone again.
TEST_F(RaycastTest, GlobalTriggerSetting) {
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject, near_);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, Physics::kInfinity, kAll,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject, trigger_);
}

TEST_F(RaycastTest, AllHitsNearestFirst) {
    auto hits = Physics::RaycastAll({0, 0, 0}, Vector3::forward());
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].gameObject, trigger_);
    EXPECT_EQ(hits[1].gameObject, near_);
    EXPECT_EQ(hits[2].gameObject, far_);
    EXPECT_EQ(hits[3].gameObject, distant_);
    // A length of 6 takes in the faces at 1.5 and 4.5 but not the one at 9.5.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, Vector3::forward(), 6).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, Vector3::back()).size(), 0u);
}

// The ray starts at the centre of Near, which must not be reported, so the first hit is the next
// box along +z.
TEST_F(RaycastTest, RayFromInsideSkipsThatCollider) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject, far_);
}

// A zero direction, a NaN in the direction, origin or length, and a negative length must each end
// in a plain miss, although boxes stand in the way of a valid forward ray.
TEST_F(RaycastTest, BadRaysHitNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero(), hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, NAN}, hit));
    EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, Vector3::forward(), hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, -1));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, NAN));
}

TEST_F(PhysicsTest, RayHitsMeshTriangleAndBody) {
    GameObject* ground = MeshGround("Ground", 2, 10, 0, 12);
    Rigidbody* ball = Ball("Ball", {3, 5, 3}, 0.5f, 9);
    ball->GetGameObject()->SetTag("Ball");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-2.4f, 10, -2.6f}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.layer, 12);
    // The ground lies at y = 0 and the ray starts at y = 10.
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    // cell (0, 0) holds triangles 0 and 1; this point lies in the first (x + z < -5 side)
    EXPECT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast({-2.6f, 10, -2.4f}, Vector3::down(), hit));
    EXPECT_EQ(hit.triangleIndex, 0);
    // Both coordinates are below 0, so this is still cell (0, 0), but x + z = -0.2 is greater than
    // -5, which puts the point across the diagonal in the second triangle.
    ASSERT_TRUE(Physics::Raycast({-0.1f, 10, -0.1f}, Vector3::down(), hit));
    EXPECT_EQ(hit.triangleIndex, 1);
    // from below, the mesh is hit too, facing the ray
    ASSERT_TRUE(Physics::Raycast({1, -3, 1}, Vector3::up(), hit));
    EXPECT_NEAR(hit.normal.y, -1, 1e-5f);

    // The ball hangs above the ground here, so it is met first: its top is at 5 + 0.5 = 5.5, which
    // is 4.5 below the start.
    ASSERT_TRUE(Physics::Raycast({3, 10, 3}, Vector3::down(), hit));
    EXPECT_EQ(hit.rigidbody, ball);
    EXPECT_EQ(hit.tag, "Ball");
    EXPECT_EQ(hit.layer, 9);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // -1 marks a hit on a collider that has no triangles.
    EXPECT_EQ(hit.triangleIndex, -1);
}

// No step runs between the changes and the rays, so each query has to pick up the new position,
// size or active state by itself.
TEST_F(PhysicsTest, QueriesSeeObjectsMovedThisFrame) {
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    box->GetTransform()->SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    // The centre is now at 8 and the box is 1 deep, so its front face is at 7.5.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    box->GetComponent<BoxCollider>()->size = {1, 1, 3};
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    // With a depth of 3 the front face moves to 8 - 1.5 = 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    box->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
}

// A covers -0.5 to 0.5 on x, B starts at x = 0.9 and T at y = 0.9, while the main query box covers
// 0 to 1 on both axes, so it reaches all three and the ground at y = 0.05. The ball ends at x =
// -0.7 and Away starts at 9.5, so both stay out.
TEST_F(PhysicsTest, OverlapBoxFindsTouchingCollidersOnTheMask) {
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1}, 1);
    GameObject* b = Box("B", {1.4f, 0, 0}, {1, 1, 1}, 2);
    GameObject* trig = Box("T", {0, 1.4f, 0}, {1, 1, 1}, 3, true);
    Box("Away", {10, 0, 0}, {1, 1, 1}, 1);
    Rigidbody* ball = Ball("Ball", {-1.2f, 0, 0}, 0.5f, 4);
    ball->useGravity = false;
    MeshGround("Ground", 4, 20, 0.05f, 5);

    // Names are kept in the order the query returned them, so the comparisons below also check
    // that order, which is the order of creation.
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> out;
        for (Collider* c : v) out.push_back(c->GetGameObject()->Name());
        return out;
    };
    using V = std::vector<std::string>;
    // OverlapBox takes half sizes, whereas the Box helper takes full ones.
    Vector3 half{0.5f, 0.5f, 0.5f};
    EXPECT_EQ(names(Physics::OverlapBox({0.5f, 0.5f, 0}, half)), (V{"A", "B", "T", "Ground"}));
    EXPECT_EQ(names(Physics::OverlapBox({0.5f, 0.5f, 0}, half, Quaternion::identity(), (1 << 1) | (1 << 3))),
              (V{"A", "T"}));
    EXPECT_EQ(names(Physics::OverlapBox({0.5f, 0.5f, 0}, half, Quaternion::identity(), Physics::kAllLayers,
                                        QueryTriggerInteraction::Ignore)),
              (V{"A", "B", "Ground"}));
    EXPECT_EQ(names(Physics::OverlapBox({-1, 0, 0}, {0.3f, 0.3f, 0.3f}, Quaternion::identity(), 1 << 4)), (V{"Ball"}));
    EXPECT_TRUE(Physics::OverlapBox({0, 20, 0}, half).empty());
    // turned 45 degrees the box reaches further along x
    EXPECT_EQ(names(Physics::OverlapBox({-2.25f, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::Euler(0, 45, 0), 1 << 4)),
              (V{"Ball"}));
    // Unturned, the box ends at -2.25 + 0.5 = -1.75, short of the ball's edge at -1.7. Turned by
    // 45 degrees its corner reaches about -2.25 + 0.707 = -1.54, which is why the query before
    // this one finds the ball.
    EXPECT_TRUE(Physics::OverlapBox({-2.25f, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::identity(), 1 << 4).empty());
    (void)a;
    (void)b;
    (void)trig;
}

}  // namespace
}  // namespace physics_test
