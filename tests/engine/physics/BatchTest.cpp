// Static triangle meshes share one Bullet object; everything a contact or a query tells still
// names the mesh of its own collider.
#include <map>

#include "PhysicsTestUtil.h"

namespace physics_test {
namespace {

// A flat strip of quads from x0 to x1, z from -5 to 5, on y = 0.
GameObject* Strip(const std::string& name, float x0, float x1, int layer, float bounciness = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    std::vector<Vector3> v;
    std::vector<int> t;
    const int cells = 8;
    for (int z = 0; z <= 1; ++z)
        for (int x = 0; x <= cells; ++x) v.push_back({x0 + (x1 - x0) * x / cells, 0, z == 0 ? -5.0f : 5.0f});
    for (int x = 0; x < cells; ++x) t.insert(t.end(), {x, x + cells + 1, x + 1, x + 1, x + cells + 1, x + cells + 2});
    auto* mc = go->AddComponent<MeshCollider>();
    mc->SetMesh(v, t);
    mc->material.bounciness = bounciness;
    return go;
}

// What a ball touches, per object: notices in, notices out, and the layer each one told.
class TouchLog final : public Component {
public:
    std::map<GameObject*, int> inside;
    std::map<GameObject*, int> layers;
    std::vector<GameObject*> entered;
    void OnCollisionEnter(const Collision& c) override {
        ++inside[c.gameObject.Get()];
        layers[c.gameObject.Get()] = c.layer;
        entered.push_back(c.gameObject.Get());
    }
    void OnCollisionExit(const Collision& c) override { --inside[c.gameObject.Get()]; }
};

TEST_F(PhysicsTest, RollingFromOneStaticMeshOntoTheNextNamesEachOfThem) {
    GameObject* first = Strip("Fairway", -20, 0, 12);
    GameObject* second = Strip("Rough", 0, 20, 13);
    Box("Post", {0, 0.5f, 30}, {1, 1, 1});
    Rigidbody* ball = Ball("Ball", {-4, 0.1f, 0}, 0.1f);
    ball->maxAngularVelocity = 200;
    auto* log = ball->GetGameObject()->AddComponent<TouchLog>();
    StepOnce();
    // both meshes are one object: the world holds it, the box and the ball
    EXPECT_EQ(PhysicsWorld::Get()->BodyCount(), 3);
    ASSERT_EQ(log->entered.size(), 1u);
    EXPECT_EQ(log->entered[0], first);
    EXPECT_EQ(log->layers[first], 12);
    ball->SetVelocity({6, 0, 0});
    for (int i = 0; i < 200 && ball->position().x < 4; ++i) StepOnce();
    ASSERT_GT(ball->position().x, 4);
    // it left the first mesh and touches the second, which told its own layer
    EXPECT_EQ(log->inside[first], 0);
    EXPECT_EQ(log->inside[second], 1);
    EXPECT_EQ(log->layers[second], 13);
    EXPECT_EQ(log->layers.size(), 2u);
}

TEST_F(PhysicsTest, RaysAndOverlapsOnSharedMeshesNameTheirColliderTriangleAndLayer) {
    GameObject* first = Strip("A", -20, 0, 12);
    GameObject* second = Strip("B", 0, 20, 13);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({7.6f, 10, -2}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, second);
    EXPECT_EQ(hit.layer, 13);
    EXPECT_EQ(hit.triangleIndex, 6);  // cell 3 of the strip, its first triangle
    ASSERT_TRUE(Physics::Raycast({-7.6f, 10, -2}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, first);
    // a mask without the layer of the mesh under the ray finds nothing there
    EXPECT_FALSE(Physics::Raycast({7.6f, 10, -2}, Vector3::down(), 100, 1 << 12));
    EXPECT_TRUE(Physics::Raycast({7.6f, 10, -2}, Vector3::down(), 100, 1 << 13));
    std::vector<Collider*> both = Physics::OverlapBox({0, 0, 0}, {1, 0.5f, 1});
    ASSERT_EQ(both.size(), 2u);
    std::vector<Collider*> one = Physics::OverlapBox({0, 0, 0}, {1, 0.5f, 1}, Quaternion::identity(), 1 << 13);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->GetGameObject(), second);
}

TEST_F(PhysicsTest, EachSharedMeshKeepsItsOwnMaterial) {
    Strip("Dead", -20, -5, 0, 0.0f);
    Strip("Lively", 5, 20, 0, 1.0f);
    Rigidbody* a = Ball("A", {-10, 4, 0}, 0.2f);
    Rigidbody* b = Ball("B", {10, 4, 0}, 0.2f);
    for (Rigidbody* r : {a, b}) r->GetGameObject()->GetComponent<SphereCollider>()->material.bounciness = 1.0f;
    float peakA = 0, peakB = 0;
    bool downA = false, downB = false;
    for (int i = 0; i < 150; ++i) {
        StepOnce();
        downA = downA || a->position().y < 0.5f;
        downB = downB || b->position().y < 0.5f;
        if (downA) peakA = std::max(peakA, a->position().y);
        if (downB) peakB = std::max(peakB, b->position().y);
    }
    ASSERT_TRUE(downA && downB);
    // a half-lively contact (average 0.5) against a fully lively one (1)
    EXPECT_LT(peakA, 1.5f);
    EXPECT_GT(peakB, 2.5f);
}

// Materials set on a body or on a shared mesh after both are in the world still decide the rebound.
TEST_F(PhysicsTest, MaterialsChangedAfterTheFirstStepAreUsed) {
    for (int changed = 0; changed < 2; ++changed) {
        engine = std::make_unique<Engine>();
        GameObject* ground = Strip("Ground", -20, 20, 0, 0.0f);
        Rigidbody* ball = Ball("Ball", {0, 4, 0}, 0.2f);
        auto* sphere = ball->GetGameObject()->GetComponent<SphereCollider>();
        sphere->material.bounciness = 1.0f;
        StepOnce();
        if (changed == 0) sphere->material.bounciness = 0.0f;
        else ground->GetComponent<MeshCollider>()->material.bounciness = 1.0f;
        float peak = 0;
        bool down = false;
        for (int i = 0; i < 150; ++i) {
            StepOnce();
            down = down || ball->position().y < 0.5f;
            if (down) peak = std::max(peak, ball->position().y);
        }
        ASSERT_TRUE(down);
        if (changed == 0) EXPECT_LT(peak, 0.5f) << "the ball's own bounciness was dropped to 0";
        else EXPECT_GT(peak, 2.5f) << "the ground's bounciness was raised to 1";
    }
}

TEST_F(PhysicsTest, ASharedMeshThatMovesOrGoesAwayIsSeenAtOnce) {
    GameObject* first = Strip("A", -20, 0, 0);
    GameObject* second = Strip("B", 0, 20, 0);
    StepOnce();
    PhysicsWorld* w = PhysicsWorld::Get();
    EXPECT_EQ(w->BodyCount(), 1);
    RaycastHit hit;
    second->GetTransform()->SetPosition({0, 2, 0});
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, second);
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    // a mesh that moves goes on as an object of its own, and goes on moving
    EXPECT_EQ(w->BodyCount(), 2);
    second->GetTransform()->SetPosition({0, 3, 0});
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({-10, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, first);
    GameObject::Destroy(second);
    EXPECT_FALSE(Physics::Raycast({10, 10, 0}, Vector3::down()));
    ASSERT_TRUE(Physics::Raycast({-10, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, first);
    first->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({-10, 10, 0}, Vector3::down()));
    first->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({-10, 10, 0}, Vector3::down()));
}

}  // namespace
}  // namespace physics_test
