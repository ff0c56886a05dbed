// One whole bot round (four turns, one of them a time-out) on EasyWarmUp in simulated time: frames
// per second of wall time, and the share of that time the physics steps take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "content/courses/Courses.h"
#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two systems on either side of the physics world: its fixed step runs between them.
struct PhysicsClock {
    Clock::time_point start;
    double seconds = 0;
};
PhysicsClock* g_clock = nullptr;
struct BeforePhysics : engine::System {
    void OnFixedStep(float) override { g_clock->start = Clock::now(); }
};
struct AfterPhysics : engine::System {
    void OnFixedStep(float) override { g_clock->seconds += std::chrono::duration<double>(Clock::now() - g_clock->start).count(); }
};

void BM_BotRound(benchmark::State& state) {
    std::string error;
    auto plan = golf::content::ParseBotPlan("0,1.0,0;20,1.1,25;timeout;-10,0.9,-5", error);
    double frames = 0, wall = 0, physics = 0;
    for (auto _ : state) {
        PhysicsClock clock;
        g_clock = &clock;
        engine::Engine engine;
        engine.GetOrAddSystem<engine::Input>();
        engine.GetOrAddSystem<BeforePhysics>();
        engine.GetOrAddSystem<engine::PhysicsWorld>();
        engine.GetOrAddSystem<AfterPhysics>();
        engine::Random::InitState(1);
        golf::content::RegisterCourseScenes();
        engine.LoadScene("EasyWarmUp");
        golf::content::RoundBot bot({*plan, 0, std::nullopt}, [](const std::string&) {});
        const auto t0 = Clock::now();
        const auto outcome = bot.Run(engine, 600);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        if (outcome != golf::content::RoundBot::Outcome::Ended) state.SkipWithError("the round did not end");
        frames += static_cast<double>(engine.FrameCount());
        physics += clock.seconds;
        g_clock = nullptr;
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["framesPerSecond"] = wall > 0 ? frames / wall : 0;
    state.counters["physicsShare"] = wall > 0 ? physics / wall : 0;
}
BENCHMARK(BM_BotRound)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
