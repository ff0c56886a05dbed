// The two run modes that show pictures: the desktop window (real time, until the window closes)
// and the headless screenshot (simulated time up to --at, then one PNG through the software renderer).
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/golf/AppOptions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include "app/golf/Scenes.h"
#include "BuildInfo.h"

namespace golf::app {
namespace {

// Scenes where nothing is left to go back to: the back key there closes the window.
constexpr const char* kRootScenes[] = {"Intro", "MainScene"};

std::string SpriteFolder() { return std::string(GOLF_CONTENT_DIR) + "/sprites"; }

// Scenes, sprites and the first scene, shared by both modes.
bool StartGame(engine::Engine& engine, const AppOptions& o) {
    if (o.seed) engine::Random::InitState(*o.seed);
    engine::LoadSpriteFolder(SpriteFolder());
    RegisterGameScenes();
    const std::string scene = o.scene.empty() ? DefaultSceneName() : o.scene;
    if (!engine.HasScene(scene)) {
        engine::Log::Error("[Display] no scene named " + scene);
        return false;
    }
    return engine.LoadScene(scene);
}

int RunWindow(const AppOptions& o) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();  // first, so its frame start sees this frame's events
    auto* window = engine.GetOrAddSystem<engine::WindowRenderer>();
    // Portrait, the shape of a phone; small enough for a laptop screen.
    int w = o.width, h = o.height;
    if (w <= 0 || h <= 0) {
        h = 800;
        int dw = 0, dh = 0;
        if (engine::WindowRenderer::DesktopSize(dw, dh)) h = std::min(h, dh * 9 / 10);
        w = h * 9 / 16;
    }
    if (!window->Open("Golf", w, h)) return 1;
    engine::Log::Info("[Display] window " + std::to_string(engine::Screen::Width()) + "x" +
                      std::to_string(engine::Screen::Height()) + " open");
    engine.GetOrAddSystem<engine::AudioSystem>()->OpenDevice();
    if (!StartGame(engine, o)) return 1;
    const std::string startScene = engine.ActiveScene().Name();

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (window->PollEvents() && !engine.QuitRequested()) {
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        engine.Step(std::clamp(dt, 0.0f, engine::Engine::kMaxDeltaTime));
        if (engine::Input::BackPressed()) {
            const std::string& active = engine.ActiveScene().Name();
            bool root = active == startScene;
            for (const char* s : kRootScenes) root = root || active == s;
            if (root) break;
        }
        // Without vsync (a software display) keep to about 60 frames a second.
        std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
    }
    engine.SendApplicationQuit();
    window->Close();
    engine::Log::Info("[Display] window closed");
    return 0;
}

int RunScreenshot(const AppOptions& o) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();
    auto* renderer = engine.GetOrAddSystem<engine::SoftwareRenderer>();
    renderer->SetSize(o.width > 0 ? o.width : engine::Screen::kDefaultWidth,
                      o.height > 0 ? o.height : engine::Screen::kDefaultHeight);
    renderer->SetAutoRender(false);  // only the asked moment is drawn
    if (!StartGame(engine, o)) return 1;
    engine.RunFor(static_cast<float>(o.at));
    renderer->RenderNow();
    if (!renderer->SavePng(o.screenshot)) return 1;
    engine::Log::Info("[Display] screenshot at " + std::to_string(o.at) + " s written to " + o.screenshot);
    return 0;
}

const ModeRegistrar kScreenshot(AppMode{"screenshot", 50, [](const AppOptions& o) { return !o.screenshot.empty(); },
                                        RunScreenshot});
const ModeRegistrar kWindow(AppMode{"window", 1, [](const AppOptions& o) { return !o.headless; }, RunWindow});

}  // namespace
}  // namespace golf::app
