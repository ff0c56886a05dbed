// `golf --headless`: the game without a window, on simulated time.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/golf/AppOptions.h"
#include "app/golf/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace golf::app {
namespace {

int RunHeadless(const AppOptions& o) {
    engine::Engine engine;
    if (o.seed) engine::Random::InitState(*o.seed);
    RegisterGameScenes();
    std::string scene = o.scene.empty() ? DefaultSceneName() : o.scene;
    if (!engine.LoadScene(scene)) {
        std::fprintf(stderr, "golf: no scene named '%s'\n", scene.c_str());
        return 2;
    }
    const float frame = 1.0f / 60.0f;
    auto start = std::chrono::steady_clock::now();
    double simulated = 0;
    while (simulated + 1e-9 < o.seconds && !engine.QuitRequested()) {
        engine.Step(frame);
        simulated += frame;
        if (o.realtime) {
            auto due = start + std::chrono::duration<double>(simulated);
            std::this_thread::sleep_until(due);
        }
    }
    engine.SendApplicationQuit();
    std::printf("golf: %llu frames, %.2f s simulated, scene '%s'\n",
                static_cast<unsigned long long>(engine.FrameCount()), simulated, engine.ActiveScene().Name().c_str());
    return 0;
}

ModeRegistrar g_headless({"headless", 0, [](const AppOptions& o) { return o.headless; }, RunHeadless});

}  // namespace
}  // namespace golf::app
