// One full shot on EasyWarmUp (launch to reported rest, through the game's objects) against a bare
// Bullet world with one sphere on the same ground mesh, stepped as many times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "content/courses/ShotSession.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BareBulletWorld.h"

namespace {

using golf::content::CourseData;
using golf::content::ShotInput;
using golf::content::ShotSession;

const CourseData& Course() {
    static CourseData course = [] {
        std::string error;
        auto c = golf::content::LoadCourse("EasyWarmUp", error);
        if (!c) std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return c.value_or(CourseData{});
    }();
    return course;
}

// Every surface of the course in one mesh.
void GroundMesh(std::vector<engine::Vector3>& vertices, std::vector<int>& triangles) {
    for (const auto& s : Course().surfaces) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), s.vertices.begin(), s.vertices.end());
        for (int t : s.triangles) triangles.push_back(base + t);
    }
}

engine::BareBulletSettings BareSettings() {
    const auto& b = Course().ball;
    engine::BareBulletSettings s;
    s.radius = b.radius;
    s.mass = b.bodyMass;
    s.friction = (b.friction + Course().groundFriction) * 0.5f;
    s.bounciness = (b.bounciness + Course().groundBounciness) * 0.5f;
    s.drag = b.bodyDrag;
    s.angularDrag = b.bodyAngularDrag;
    s.gravity = Course().gravity;
    return s;
}

const ShotInput kShot{0, 1.2f, 0, {}};

struct Session {
    Session() {
        engine::Log::SetEnabled(false);
        engine::Random::InitState(1);
        std::string error;
        if (!shot.Load(Course(), "", error)) std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
    }
    ShotSession shot;
};

void BM_FullShot(benchmark::State& state) {
    Session s;
    int steps = 0;
    for (auto _ : state) {
        std::string error;
        state.PauseTiming();  // a fresh ball on the tee is not part of the shot
        s.shot.Spawn(error);
        state.ResumeTiming();
        auto r = s.shot.Play(kShot, error);
        if (!r) {
            state.SkipWithError(error.c_str());
            break;
        }
        steps = r->steps;
        benchmark::DoNotOptimize(r->restPoint);
    }
    state.counters["steps"] = steps;
    state.counters["components"] = static_cast<double>(s.shot.Engine().AllComponents().size());
    state.SetItemsProcessed(state.iterations());  // shots
}
BENCHMARK(BM_FullShot)->Unit(benchmark::kMicrosecond);

void BM_BareBullet(benchmark::State& state) {
    Session s;
    std::string error;
    auto r = s.shot.Play(kShot, error);
    const int steps = r ? r->steps : 250;
    const engine::Vector3 v = r ? r->launchVelocity : engine::Vector3{0, 27, 200};
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    GroundMesh(vertices, triangles);
    engine::BareBulletWorld world(vertices, triangles, BareSettings());
    for (auto _ : state) {
        world.Launch({0, 0.3f, 0}, v, {});
        for (int i = 0; i < steps; ++i) world.Step(0.02f);
        benchmark::DoNotOptimize(world.Position());
    }
    state.counters["steps"] = steps;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBullet)->Unit(benchmark::kMicrosecond);

// One frame of the loaded course with the last ball at rest: what the frame and the physics cost
// before any ball moves.
void BM_IdleCourseFrame(benchmark::State& state) {
    Session s;
    std::string error;
    s.shot.Play(kShot, error);
    for (auto _ : state) s.shot.Engine().Step(0.02f);
    state.counters["components"] = static_cast<double>(s.shot.Engine().AllComponents().size());
}
BENCHMARK(BM_IdleCourseFrame);

// Both in one run, alternating, with their ratio (the goal: under 1.5, and 200 shots a second).
void BM_ShotOverBareBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Session s;
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    GroundMesh(vertices, triangles);
    engine::BareBulletWorld world(vertices, triangles, BareSettings());
    double fullSeconds = 0, bareSeconds = 0;
    int64_t shots = 0;
    for (auto _ : state) {
        std::string error;
        s.shot.Spawn(error);
        auto t0 = Clock::now();
        auto r = s.shot.Play(kShot, error);
        auto t1 = Clock::now();
        if (!r) {
            state.SkipWithError(error.c_str());
            break;
        }
        world.Launch({0, 0.3f, 0}, r->launchVelocity, {});
        for (int i = 0; i < r->steps; ++i) world.Step(0.02f);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(world.Position());
        fullSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++shots;
    }
    if (shots == 0) return;
    state.counters["full_shot_us"] = fullSeconds / static_cast<double>(shots) * 1e6;
    state.counters["bare_bullet_us"] = bareSeconds / static_cast<double>(shots) * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? fullSeconds / bareSeconds : 0;
    state.counters["shots_per_s"] = fullSeconds > 0 ? static_cast<double>(shots) / fullSeconds : 0;
}
BENCHMARK(BM_ShotOverBareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
