// Frame time of the software renderer at 1080x1920: a screen of 500 widgets and the course view,
// beside an empty frame that is only cleared and presented, each on the renderer's worker bands
// (the default) and on one thread. With a display (run under xvfb-run) the window path draws the
// course view at 450x800 and reports frames per second. Every scene is built, laid out and drawn
// once before timing. The summary lines give each figure against its goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

double gEmptyMs = 0, gWidgetsMs = 0, gCourseMs = 0, gWindowFps = 0;
bool gWindowTried = false;

void PrintSummary() {
    if (gEmptyMs > 0 && gWidgetsMs > 0)
        std::printf("\nsoftware renderer 1080x1920: 500 widgets %.3f ms/frame (empty clear+present %.3f, ratio %.1f); "
                    "goal under 8 ms: %s\n",
                    gWidgetsMs, gEmptyMs, gWidgetsMs / gEmptyMs, gWidgetsMs < 8.0 ? "met" : "missed");
    if (gCourseMs > 0)
        std::printf("software renderer 1080x1920: course view %.3f ms/frame; goal under 8 ms: %s\n", gCourseMs,
                    gCourseMs < 8.0 ? "met" : "missed");
    if (gWindowFps > 0)
        std::printf("window 450x800: course view %.1f frames/s; goal 60: %s\n", gWindowFps,
                    gWindowFps >= 60 ? "met" : "missed");
    else if (gWindowTried)
        std::printf("window 450x800: no display (run under xvfb-run to measure it)\n");
}

// Stands in for the window's upload: the frame leaves the renderer once per frame.
void Present(const RenderImage& img, std::vector<uint32_t>& out) {
    out.resize(img.pixels.size());
    std::memcpy(out.data(), img.pixels.data(), img.pixels.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.data());
}

std::shared_ptr<Sprite> RoundSprite(int size) {
    auto s = std::make_shared<Sprite>();
    s->name = "bench_round";
    s->width = s->height = size;
    s->rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x - size / 2.0f + 0.5f, dy = y - size / 2.0f + 0.5f;
            bool in = dx * dx + dy * dy < size * size / 4.0f;
            uint8_t* p = &s->rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = 250, p[1] = 220, p[2] = 120, p[3] = in ? 255 : 0;
        }
    return s;
}

// A home-screen-like page: panels, buttons with sprites, icons, labels and counters.
void BuildScreen() {
    auto* canvasObj = GameObject::Create("Canvas");
    EnsureRect(canvasObj);
    canvasObj->AddComponent<Canvas>();
    canvasObj->AddComponent<CanvasScaler>();
    Transform* root = canvasObj->GetTransform();
    auto sprite = RoundSprite(128);
    auto bg = GameObject::Create("Background", root);
    auto* bgRect = EnsureRect(bg);
    bgRect->anchorMin = {0, 0}, bgRect->anchorMax = {1, 1}, bgRect->sizeDelta = {0, 0};
    bg->AddComponent<Image>()->color = Color(0.1f, 0.3f, 0.2f, 1);
    for (int i = 1; i < 500; ++i) {
        auto* go = GameObject::Create("W" + std::to_string(i), root);
        auto* rt = EnsureRect(go);
        int col = i % 5, row = (i / 5) % 20;
        rt->anchoredPosition = {-432.0f + col * 216.0f, 860.0f - row * 90.0f};
        switch (i % 4) {
            case 0: {  // translucent panel
                rt->sizeDelta = {200, 80};
                go->AddComponent<Image>()->color = Color(0, 0, 0, 0.35f);
                break;
            }
            case 1: {  // sprite button
                rt->sizeDelta = {180, 72};
                auto* img = go->AddComponent<Image>();
                img->sprite = sprite;
                break;
            }
            case 2: {  // label
                rt->sizeDelta = {200, 60};
                auto* t = go->AddComponent<Text>();
                t->text = "Label " + std::to_string(i);
                t->fontSize = 36;
                t->color = Color(1, 1, 1, 1);
                break;
            }
            default: {  // icon with a fill (gauges)
                rt->sizeDelta = {64, 64};
                auto* img = go->AddComponent<Image>();
                img->sprite = sprite;
                img->type = Image::Type::Filled;
                img->fillMethod = Image::FillMethod::Horizontal;
                img->fillAmount = 0.6f;
                break;
            }
        }
    }
}

// Threads of the renderer's bands: the benchmark's argument (0: its default).
void UseThreads(SoftwareRenderer* r, const benchmark::State& state) { r->Frame().SetThreads(static_cast<int>(state.range(0))); }

template <bool kWidgets>
void Frame(benchmark::State& state) {
    Engine engine;
    auto* r = engine.GetOrAddSystem<SoftwareRenderer>();
    UseThreads(r, state);
    r->SetSize(1080, 1920);
    r->SetAutoRender(false);
    if (kWidgets) BuildScreen();
    engine.Step(1.0f / 60);  // lifecycle and layout settle
    std::vector<uint32_t> presented;
    r->RenderNow();  // warm the text cache and the workers
    auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        r->RenderNow();
        Present(r->Image(), presented);
        ++frames;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(frames ? frames : 1);
    state.counters["items"] = r->Frame().Stats().uiItems;
    state.counters["ms_per_frame"] = ms;
    if (state.range(0) != 0) return;
    (kWidgets ? gWidgetsMs : gEmptyMs) = ms;
    if (kWidgets && gEmptyMs > 0) state.counters["ratio_to_empty"] = ms / gEmptyMs;
}

void BM_EmptyClearPresent(benchmark::State& s) { Frame<false>(s); }
void BM_Screen500Widgets(benchmark::State& s) { Frame<true>(s); }

// The 3D view alone: a rolling course of 20 000 triangles, the golfer, a ball with its trail and
// effect billboards, seen from behind the tee. Steps the engine through the ball's flight.
void BuildCourseView(Engine& engine) {
    auto* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>();
    cam->GetTransform()->SetPosition({0, 6, -15});
    cam->GetTransform()->LookAt({0, 0, 60});
    auto* ground = GameObject::Create("Course")->AddComponent<MeshRenderer>();
    const int n = 100;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            ground->vertices.push_back({(x - n / 2) * 6.0f, std::sin(x * 0.3f) * std::cos(z * 0.2f) * 1.5f, z * 6.0f - 20});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            ground->triangles.insert(ground->triangles.end(), {a, c, b, b, c, d});
        }
    ground->color = Color(0.3f, 0.65f, 0.3f, 1);
    auto* golfer = GameObject::Create("Golfer")->AddComponent<MeshRenderer>();
    mesh::Cylinder(*golfer, 0.3f, 1.8f, 16, {-1, 0, 0});
    auto* ball = GameObject::Create("Ball");
    mesh::Sphere(*ball->AddComponent<MeshRenderer>(), 0.2f, 16);
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 5;
    for (int i = 0; i < 50; ++i) {
        auto* fx = GameObject::Create("FX");
        fx->GetTransform()->SetPosition({(i % 10 - 5) * 3.0f, 1, 10.0f + i});
        fx->AddComponent<SpriteRenderer>()->color = Color(1, 1, 0.5f, 0.7f);
    }
    for (int i = 0; i < 120; ++i) {
        float t = i / 60.0f;
        ball->GetTransform()->SetPosition({t, 0.2f + 15 * t - 5 * t * t, 20 * t});
        engine.Step(1.0f / 60);
    }
}

void BM_CourseView(benchmark::State& state) {
    Engine engine;
    auto* r = engine.GetOrAddSystem<SoftwareRenderer>();
    UseThreads(r, state);
    r->SetSize(1080, 1920);
    r->SetAutoRender(false);
    BuildCourseView(engine);
    std::vector<uint32_t> presented;
    r->RenderNow();  // the workers are started and the buffers sized before timing
    auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        r->RenderNow();
        Present(r->Image(), presented);
        ++frames;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(frames ? frames : 1);
    state.counters["triangles"] = r->Frame().Stats().triangles;
    state.counters["ms_per_frame"] = ms;
    if (state.range(0) == 0) gCourseMs = ms;
}

// The window path at 450x800: draw, upload to the window's texture and present, as the game's
// window does every frame.
void BM_WindowCourseView(benchmark::State& state) {
    gWindowTried = true;
    Engine engine;
    auto* w = engine.GetOrAddSystem<WindowRenderer>();
    if (!w->Open("bench", 450, 800)) {
        state.SkipWithError("no display");
        return;
    }
    BuildCourseView(engine);
    w->OnRender();
    auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        w->PollEvents();
        w->OnRender();
        ++frames;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gWindowFps = frames / (s > 0 ? s : 1);
    state.counters["frames_per_s"] = gWindowFps;
    w->Close();
}

// Argument: threads of the renderer (0: its default bands on workers, 1: one thread).
BENCHMARK(BM_EmptyClearPresent)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Screen500Widgets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CourseView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowCourseView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

const int kSummary = (std::atexit(PrintSummary), 0);

}  // namespace
