// Steps per second of a physics world with one ball on a large triangle mesh: through the engine
// (components, transforms, contact notices) and on bare Bullet with the same setup. Each world is
// built and has taken its first step (which builds the mesh's tree) before the timing starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BareBulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {
using namespace engine;

// A rolling terrain of cells x cells quads, `size` wide, gently undulating so that the ball keeps
// crossing seams at changing angles.
void Terrain(int cells, float size, std::vector<Vector3>& v, std::vector<int>& t) {
    float step = size / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float px = -size * 0.5f + x * step, pz = -size * 0.5f + z * step;
            v.push_back({px, 0.6f * std::sin(px * 0.05f) * std::cos(pz * 0.07f), pz});
        }
    int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            int i = z * row + x;
            t.insert(t.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
}

constexpr int kCells = 200;      // 80 000 triangles
constexpr float kSize = 600.0f;  // units
constexpr float kRadius = 0.1f;
constexpr int kShotSteps = 500;  // a new launch every 10 s of simulated time
const Vector3 kStart{0, 2, -250};
const Vector3 kLaunch{2, 18, 45};

// Benchmark argument: how many more static colliders (out-of-bounds volumes, posts) the course
// holds, three levels down its hierarchy as a course scene lays them out.
void BM_EngineWorldBallOnMesh(benchmark::State& state) {
    std::vector<Vector3> v;
    std::vector<int> t;
    Terrain(kCells, kSize, v, t);
    Engine e;
    GameObject* course = GameObject::Create("Course");
    GameObject* holes = GameObject::Create("Holes", course->GetTransform());
    GameObject* ground = GameObject::Create("Ground", holes->GetTransform());
    ground->SetLayer(12);
    ground->AddComponent<MeshCollider>()->SetMesh(v, t);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* extra = GameObject::Create("Extra", holes->GetTransform());
        extra->GetTransform()->SetLocalPosition({(i % 2 ? 1.0f : -1.0f) * 60.0f, 0, -200.0f + 10.0f * i});
        auto* box = extra->AddComponent<BoxCollider>();
        box->size = {4, 4, 4};
        box->isTrigger = i % 3 == 0;
    }
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>()->radius = kRadius;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->maxAngularVelocity = 50;
    rb->SetContinuous(true);
    e.Step(Engine::kFixedDeltaTime);  // builds the bodies and the mesh's tree
    int step = 0;
    for (auto _ : state) {
        if (step++ % kShotSteps == 0) {
            rb->SetPosition(kStart, false);
            rb->WakeUp();
            rb->SetVelocity(kLaunch);
        }
        e.Step(Engine::kFixedDeltaTime);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineWorldBallOnMesh)->Arg(0)->Arg(40);

void BM_BareBulletBallOnMesh(benchmark::State& state) {
    std::vector<Vector3> v;
    std::vector<int> t;
    Terrain(kCells, kSize, v, t);
    BareBulletSettings s;
    s.radius = kRadius;
    BareBulletWorld w(v, t, s);
    int step = 0;
    for (auto _ : state) {
        if (step++ % kShotSteps == 0) w.Launch(kStart, kLaunch);
        w.Step(Engine::kFixedDeltaTime);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBulletBallOnMesh);

}  // namespace
