// One full shot on EasyWarmUp (launch to reported rest, through the game's objects) against two
// bare Bullet worlds stepped as many times with the same launch: one holding the same course shapes
// as the game's world (every surface mesh and every volume, triggers included), and one holding
// only the whole ground as a single merged mesh (the least Bullet can do for one ball on it).
// Every world is built, and has taken its first step, before anything is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "content/courses/Courses.h"
#include "content/courses/ShotSession.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BareBulletWorld.h"
#include "engine/physics/PhysicsWorld.h"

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

// The course's shapes as the game builds them: one mesh per surface layer, one box per volume.
engine::BareBulletShapes CourseShapes() {
    engine::BareBulletShapes shapes;
    for (const auto& s : golf::content::SurfaceMeshes(Course())) shapes.meshes.push_back({s.vertices, s.triangles});
    for (const auto& v : Course().volumes)
        shapes.boxes.push_back({v.center, v.size, engine::Quaternion::Euler(0, v.yaw, 0), v.trigger});
    return shapes;
}

// Every surface of the course in one mesh, and nothing else.
engine::BareBulletShapes MergedMesh() {
    engine::BareBulletShapes::Mesh mesh;
    for (const auto& s : Course().surfaces) {
        const int base = static_cast<int>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), s.vertices.begin(), s.vertices.end());
        for (int t : s.triangles) mesh.triangles.push_back(base + t);
    }
    return {{mesh}, {}};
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

// A loaded course that has played one shot already, so that nothing built on first use is timed.
struct Session {
    Session() {
        engine::Log::SetEnabled(false);
        engine::Random::InitState(1);
        std::string error;
        if (!shot.Load(Course(), "", error)) std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        auto r = shot.Play(kShot, error);
        if (!r) {
            std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
            return;
        }
        steps = r->steps;
        launch = r->launchVelocity;
        tee = shot.TeePosition();
    }
    ShotSession shot;
    int steps = 0;
    engine::Vector3 launch;
    engine::Vector3 tee;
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
    if (auto* world = s.shot.Engine().GetSystem<engine::PhysicsWorld>())
        state.counters["bullet_objects"] = world->BodyCount();
    state.SetItemsProcessed(state.iterations());  // shots
}
BENCHMARK(BM_FullShot)->Unit(benchmark::kMicrosecond);

// arg 0: the course's own shapes; arg 1: the single merged mesh
void BM_BareBullet(benchmark::State& state) {
    Session s;
    engine::BareBulletWorld world(state.range(0) == 0 ? CourseShapes() : MergedMesh(), BareSettings());
    for (auto _ : state) {
        world.Launch(s.tee, s.launch, {});
        for (int i = 0; i < s.steps; ++i) world.Step(0.02f);
        benchmark::DoNotOptimize(world.Position());
    }
    state.counters["steps"] = s.steps;
    state.counters["bullet_objects"] = world.ObjectCount();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBullet)->ArgName("merged")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of the loaded course with the last ball at rest: what the frame and the physics cost
// before any ball moves.
void BM_IdleCourseFrame(benchmark::State& state) {
    Session s;
    for (auto _ : state) s.shot.Engine().Step(0.02f);
    state.counters["components"] = static_cast<double>(s.shot.Engine().AllComponents().size());
}
BENCHMARK(BM_IdleCourseFrame);

// The three in one run, alternating shot by shot, with the two ratios (ratio_course: against the
// world with the course's own shapes; ratio_merged: against the single merged mesh). The goals: a
// full shot within 1.3 times the merged-mesh world, and 1,000 full shots a second on one core.
void BM_ShotOverBareBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Session s;
    engine::BareBulletWorld course(CourseShapes(), BareSettings());
    engine::BareBulletWorld merged(MergedMesh(), BareSettings());
    double fullSeconds = 0, courseSeconds = 0, mergedSeconds = 0;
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
        course.Launch(s.tee, r->launchVelocity, {});
        for (int i = 0; i < r->steps; ++i) course.Step(0.02f);
        auto t2 = Clock::now();
        merged.Launch(s.tee, r->launchVelocity, {});
        for (int i = 0; i < r->steps; ++i) merged.Step(0.02f);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(course.Position());
        benchmark::DoNotOptimize(merged.Position());
        fullSeconds += std::chrono::duration<double>(t1 - t0).count();
        courseSeconds += std::chrono::duration<double>(t2 - t1).count();
        mergedSeconds += std::chrono::duration<double>(t3 - t2).count();
        ++shots;
    }
    if (shots == 0) return;
    const double n = static_cast<double>(shots);
    state.counters["full_shot_us"] = fullSeconds / n * 1e6;
    state.counters["bare_course_us"] = courseSeconds / n * 1e6;
    state.counters["bare_merged_us"] = mergedSeconds / n * 1e6;
    state.counters["ratio_course"] = courseSeconds > 0 ? fullSeconds / courseSeconds : 0;
    state.counters["ratio_merged"] = mergedSeconds > 0 ? fullSeconds / mergedSeconds : 0;
    state.counters["shots_per_s"] = fullSeconds > 0 ? n / fullSeconds : 0;
}
BENCHMARK(BM_ShotOverBareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
