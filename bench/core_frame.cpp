// Cost of one engine frame with many active objects, and of resuming many routines per frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
// Both benchmarks build their scene first, take one untimed step so that first-frame work stays
// out, then time Engine::Step alone. Spinner gives each object transform work in Update and
// FixedUpdate, while Ticker's routines do almost nothing but wait for the next frame.
struct Spinner : Component {
    float angle = 0;
    void Update() override {
        angle += 1.0f;
        GetTransform()->SetLocalEulerAngles({0, angle, 0});
    }
    void FixedUpdate() override { GetTransform()->Translate({0, 0, 0.01f}); }
};

struct Ticker : Component {
    long ticks = 0;
    Routine Run() {
        // The loop never finishes, so the number of waiting routines stays constant from frame to
        // frame.
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};
}  // namespace

static void BM_FrameWith1000ActiveObjects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
    engine.Step(1.0f / 60.0f);
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000ActiveObjects)->Unit(benchmark::kMicrosecond);

static void BM_Resume10000RoutinesPerFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 100; ++i) {
        auto* t = GameObject::Create("t")->AddComponent<Ticker>();
        for (int k = 0; k < 100; ++k) t->StartRoutine(t->Run());
    }
    engine.Step(1.0f / 60.0f);
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    // 100 objects with 100 routines each give 10000 resumes per step.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000RoutinesPerFrame)->Unit(benchmark::kMicrosecond);
