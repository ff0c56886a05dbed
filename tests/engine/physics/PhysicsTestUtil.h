/*
 * Gives a physics test its own engine, helpers that put boxes, balls and flat meshes into it, and
 * a component that records contact callbacks. A test builds its objects, advances time with
 * StepOnce or Steps, and then reads queries, bodies or the recorder. Each helper sets the layer,
 * and the position where there is one, before it adds the collider.
 */
#pragma once
// Small scenes shared by the physics tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {
using namespace engine;

// Counts the contact notices of its object and keeps the last one of each kind.
class ContactRecorder final : public Component {
public:
    int collisionEnter = 0, collisionExit = 0, triggerEnter = 0, triggerExit = 0;
    // These hold default values until the matching count is above zero, so check the count before
    // reading them.
    Collision lastEnter, lastExit, lastTriggerEnter, lastTriggerExit;
    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        lastEnter = c;
    }
    void OnCollisionExit(const Collision& c) override {
        ++collisionExit;
        lastExit = c;
    }
    void OnTriggerEnter(const Collision& c) override {
        ++triggerEnter;
        lastTriggerEnter = c;
    }
    void OnTriggerExit(const Collision& c) override {
        ++triggerExit;
        lastTriggerExit = c;
    }
};

// A flat grid of quads (two triangles each) on y = height, `cells` by `cells`, `size` wide,
// centred on the origin.
inline void GridMesh(int cells, float size, float height, std::vector<Vector3>& verts, std::vector<int>& tris) {
    // Both lists are emptied first, so a caller may reuse its vectors without old indices pointing
    // into the new grid.
    verts.clear();
    tris.clear();
    float step = size / static_cast<float>(cells);
    float start = -size * 0.5f;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) verts.push_back({start + x * step, height, start + z * step});
    // A row has one vertex more than it has cells. With 2 cells, row is 3 and cell (0, 0) gives
    // triangles (0, 3, 1) and (1, 3, 4), wound so that the cross product of their edges points to
    // +y.
    int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            int i = z * row + x;
            tris.insert(tris.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
}

class PhysicsTest : public ::testing::Test {
protected:
    // Built by a member initializer, so the engine already exists when a derived SetUp or a test
    // body creates objects.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    void StepOnce() { engine->Step(Engine::kFixedDeltaTime); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) StepOnce();
    }

    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, int layer = 0,
                    bool trigger = false) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }

    GameObject* MeshGround(const std::string& name, int cells, float size, float height = 0, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        std::vector<Vector3> v;
        std::vector<int> t;
        GridMesh(cells, size, height, v, t);
        go->AddComponent<MeshCollider>()->SetMesh(v, t);
        return go;
    }

    // Returns the body rather than the object; tests reach the object through GetGameObject().
    Rigidbody* Ball(const std::string& name, const Vector3& pos, float radius = 0.5f, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->radius = radius;
        return go->AddComponent<Rigidbody>();
    }
};

}  // namespace physics_test
