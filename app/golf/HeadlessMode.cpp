// `golf --headless`: the game without a window, on simulated time (or paced with --realtime).
#include <cstdio>

#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "engine/core/Engine.h"

namespace golf::app {
namespace {

int RunHeadless(const AppOptions& o) {
    engine::Engine engine;
    Presentation p;
    p.clock = o.realtime ? ClockKind::RealTime : ClockKind::Simulated;
    StartedGame game;
    if (!StartGame(engine, o, p, game)) return 1;
    if (!LoadFirstScene(engine, o)) return 2;
    double simulated = 0;
    // The 1e-9 absorbs rounding in the repeated sum: at 4.9999999999 of 5 s the loop ends instead
    // of running an extra frame. Zero seconds runs no frame.
    while (simulated + 1e-9 < o.seconds && !engine.QuitRequested()) {
        engine.Step(kFrameSeconds);
        simulated += kFrameSeconds;
    }
    engine.SendApplicationQuit();
    std::printf("golf: %llu frames, %.2f s simulated, scene '%s'\n",
                static_cast<unsigned long long>(engine.FrameCount()), simulated, engine.ActiveScene().Name().c_str());
    return 0;
}

// Priority 0 ranks below the screenshot mode (50), so --headless with --screenshot takes the
// picture instead of coming here.
ModeRegistrar g_headless({"headless", 0, [](const AppOptions& o) { return o.headless; }, RunHeadless});

}  // namespace
}  // namespace golf::app
