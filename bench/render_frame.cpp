// Frame time of the software renderer at 1080x1920: a screen of 500 widgets against an empty
// frame that is only cleared and presented. The summary line gives both and their ratio.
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

double gEmptyMs = 0, gWidgetsMs = 0;

void PrintSummary() {
    if (gEmptyMs <= 0 || gWidgetsMs <= 0) return;
    std::printf("\nsoftware renderer 1080x1920: 500 widgets %.3f ms/frame, empty clear+present %.3f ms/frame, "
                "ratio %.1f; goal under 16 ms: %s\n",
                gWidgetsMs, gEmptyMs, gWidgetsMs / gEmptyMs, gWidgetsMs < 16.0 ? "met" : "missed");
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

template <bool kWidgets>
void Frame(benchmark::State& state) {
    Engine engine;
    auto* r = engine.GetOrAddSystem<SoftwareRenderer>();
    r->SetSize(1080, 1920);
    r->SetAutoRender(false);
    if (kWidgets) BuildScreen();
    engine.Step(1.0f / 60);  // lifecycle and layout settle
    std::vector<uint32_t> presented;
    r->RenderNow();  // warm the text cache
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
    (kWidgets ? gWidgetsMs : gEmptyMs) = ms;
    if (kWidgets && gEmptyMs > 0) state.counters["ratio_to_empty"] = ms / gEmptyMs;
}

void BM_EmptyClearPresent(benchmark::State& s) { Frame<false>(s); }
void BM_Screen500Widgets(benchmark::State& s) { Frame<true>(s); }

// The 3D view alone: a rolling course of 20 000 triangles, the golfer, a ball with its trail and
// effect billboards, seen from behind the tee.
void BM_CourseView(benchmark::State& state) {
    Engine engine;
    auto* r = engine.GetOrAddSystem<SoftwareRenderer>();
    r->SetSize(1080, 1920);
    r->SetAutoRender(false);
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
    std::vector<uint32_t> presented;
    for (auto _ : state) {
        r->RenderNow();
        Present(r->Image(), presented);
    }
    state.counters["triangles"] = r->Frame().Stats().triangles;
}

BENCHMARK(BM_EmptyClearPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screen500Widgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CourseView)->Unit(benchmark::kMillisecond);

const int kSummary = (std::atexit(PrintSummary), 0);

}  // namespace
