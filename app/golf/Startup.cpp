#include "app/golf/Startup.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/golf/Scenes.h"
#include "content/sounds/GameSounds.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "game/gameplay/SoundManager.h"
#include "engine/platform/ContentDir.h"

namespace golf::app {
namespace {

// Last in every frame: takes the window's events for the next frame, and with the real-time
// clock waits until the wall clock has caught up with engine time. A run that falls more than a
// quarter second behind lets the lag go instead of racing to catch up.
class FrameClock : public engine::System {
public:
    void Configure(engine::Engine& engine, ClockKind kind, engine::WindowRenderer* window) {
        engine_ = &engine;
        kind_ = kind;
        window_ = window;
    }

    void OnRender() override {
        if (!engine_) return;
        if (window_ && open_ && !window_->PollEvents()) {
            open_ = false;
            engine_->RequestQuit();
        }
        if (kind_ != ClockKind::RealTime || !open_) return;
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        const auto engineTime = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(engine_->TimeSinceStart()));
        if (!started_ || now - (origin_ + engineTime) > std::chrono::milliseconds(250)) {
            if (started_ && !reportedLag_) {
                reportedLag_ = true;  // once: a slow machine would otherwise log every quarter second
                engine::Log::Warning("[Startup] frames take longer than real time; the game runs slower");
            }
            origin_ = now - engineTime;
            started_ = true;
            return;
        }
        std::this_thread::sleep_until(origin_ + engineTime);
    }

private:
    engine::Engine* engine_ = nullptr;
    ClockKind kind_ = ClockKind::Simulated;
    engine::WindowRenderer* window_ = nullptr;
    bool open_ = true;
    bool started_ = false;
    bool reportedLag_ = false;
    std::chrono::steady_clock::time_point origin_;
};

// The content read from files, shared by every engine of the process: read once.
void LoadSharedContent() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    const std::string folder = engine::ContentDir();
    const int sprites = engine::LoadSpriteFolder(folder + "/sprites");
    engine::Log::Info("[Startup] " + std::to_string(sprites) + " sprites read from " + folder);
    const int files = content::LoadGameSounds(folder + "/sounds");
    if (files > 0) engine::Log::Info("[Startup] " + std::to_string(files) + " sound files read");
}

// A portrait window, the shape of a phone, small enough for a laptop screen.
void WindowSize(const Presentation& p, int& w, int& h) {
    w = p.width;
    h = p.height;
    if (w > 0 && h > 0) return;
    h = 800;
    int dw = 0, dh = 0;
    if (engine::WindowRenderer::DesktopSize(dw, dh)) h = std::min(h, dh * 9 / 10);
    w = h * 9 / 16;
}

}  // namespace

bool StartGame(engine::Engine& engine, const AppOptions& o, const Presentation& p, StartedGame& out) {
    engine::EngineScope scope(engine);
    out = StartedGame{};
    if (o.seed) engine::Random::InitState(*o.seed);
    LoadSharedContent();

    engine.GetOrAddSystem<engine::Input>();  // first, so its frame start sees the events taken before
    switch (p.renderer) {
        case RendererKind::Null: engine.GetOrAddSystem<engine::NullRenderer>(); break;
        case RendererKind::Software: {
            out.image = engine.GetOrAddSystem<engine::SoftwareRenderer>();
            out.image->SetSize(p.width > 0 ? p.width : engine::Screen::kDefaultWidth,
                               p.height > 0 ? p.height : engine::Screen::kDefaultHeight);
            out.image->SetAutoRender(p.drawEveryFrame);
            break;
        }
        case RendererKind::Window: {
            out.window = engine.GetOrAddSystem<engine::WindowRenderer>();
            int w = 0, h = 0;
            WindowSize(p, w, h);
            if (!out.window->Open("Golf", w, h)) return false;
            engine::Log::Info("[Display] window " + std::to_string(engine::Screen::Width()) + "x" +
                              std::to_string(engine::Screen::Height()) + " open");
            break;
        }
    }
    auto* audio = engine.GetOrAddSystem<engine::AudioSystem>();
    audio->SetLogPlays(true);  // the record of every play request, on stderr
    if (out.window) out.audible = audio->OpenDevice();

    RegisterGameScenes();
    content::RouteUiSounds();
    // Scenes that bring no sound manager of their own get the game's one, so that every sound
    // the scene's screens ask for has its clip.
    engine.activeSceneChanged.Add([&engine](const std::string&, const std::string& scene) {
        engine::EngineScope inner(engine);
        if (engine::FindObjectOfType<SoundManager>()) return;
        content::BuildSoundManager();
        engine::Log::Info("[Startup] sound manager added to the scene " + scene);
    });
    engine.GetOrAddSystem<FrameClock>()->Configure(engine, p.clock, out.window);  // after the renderer
    return true;
}

bool LoadFirstScene(engine::Engine& engine, const AppOptions& o) {
    engine::EngineScope scope(engine);
    const std::string scene = o.scene.empty() ? DefaultSceneName() : o.scene;
    if (!engine.HasScene(scene)) {
        engine::Log::Error("[Startup] no scene named " + scene);
        return false;
    }
    return engine.LoadScene(scene);
}

}  // namespace golf::app
