// The two run modes that show pictures: the desktop window (real time, until the window closes)
// and the headless screenshot (simulated time up to --at, then one PNG through the software renderer).
#include <string>

#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace golf::app {
namespace {

// Scenes where nothing is left to go back to: the back key there closes the window.
constexpr const char* kRootScenes[] = {"Intro", "MainScene"};

int RunWindow(const AppOptions& o) {
    engine::Engine engine;
    Presentation p{RendererKind::Window, ClockKind::RealTime, o.width, o.height};
    StartedGame game;
    if (!StartGame(engine, o, p, game)) return 1;
    if (!LoadFirstScene(engine, o)) return 2;
    const std::string startScene = engine.ActiveScene().Name();
    while (!engine.QuitRequested()) {
        engine.Step(kFrameSeconds);
        if (engine::Input::BackPressed()) {
            const std::string& active = engine.ActiveScene().Name();
            bool root = active == startScene;
            for (const char* s : kRootScenes) root = root || active == s;
            if (root) break;
        }
    }
    engine.SendApplicationQuit();
    game.window->Close();
    engine::Log::Info("[Display] window closed");
    return 0;
}

int RunScreenshot(const AppOptions& o) {
    engine::Engine engine;
    Presentation p{RendererKind::Software, ClockKind::Simulated, o.width, o.height, false};  // only --at is drawn
    StartedGame game;
    if (!StartGame(engine, o, p, game)) return 1;
    if (!LoadFirstScene(engine, o)) return 2;
    engine.RunFor(static_cast<float>(o.at), kFrameSeconds);
    game.image->RenderNow();
    if (!game.image->SavePng(o.screenshot)) return 1;
    engine::Log::Info("[Display] screenshot at " + std::to_string(o.at) + " s written to " + o.screenshot);
    return 0;
}

const ModeRegistrar kScreenshot(AppMode{"screenshot", 50, [](const AppOptions& o) { return !o.screenshot.empty(); },
                                        RunScreenshot});
const ModeRegistrar kWindow(AppMode{"window", 1, [](const AppOptions& o) { return !o.headless; }, RunWindow});

}  // namespace
}  // namespace golf::app
