// Cost of the UI layer per frame, without drawing: collecting the draw list of a 500-widget
// screen (nested panels, masks, texts), ray casting a point through it, and advancing 500 tweens.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// 50 panels of 10 widgets each (a panel image, a masked list area, icons and labels).
GameObject* BuildScreen() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<GraphicRaycaster>();
    int widgets = 0;
    for (int p = 0; p < 50; ++p) {
        GameObject* panel = GameObject::Create("Panel", canvas->GetTransform());
        auto* rt = EnsureRect(panel);
        // Five columns 200 apart run from -400 to 400, and ten rows 190 apart run from 850 down to
        // -860. A panel of 190 x 180 leaves a gap of 10 both ways, so panels do not overlap.
        rt->anchoredPosition = {-400.0f + static_cast<float>(p % 5) * 200, 850.0f - static_cast<float>(p / 5) * 190};
        rt->sizeDelta = {190, 180};
        panel->AddComponent<Image>()->color = Color(0, 0, 0, 0.4f);
        panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
        // Panels 0, 3, up to 48 get a mask, 17 of the 50, so the walk meets both masked and
        // unmasked subtrees.
        if (p % 3 == 0) panel->AddComponent<Mask>();
        ++widgets;
        // The panel itself was counted above, so nine children bring each panel to ten widgets and
        // the screen to 500.
        for (int i = 0; i < 9; ++i, ++widgets) {
            GameObject* w = GameObject::Create("W", panel->GetTransform());
            auto* wr = EnsureRect(w);
            wr->anchoredPosition = {-60.0f + static_cast<float>(i % 3) * 60, 60.0f - static_cast<float>(i / 3) * 60};
            wr->sizeDelta = {50, 50};
            // Odd children are labels and even ones images: four texts and five images in each
            // panel.
            if (i % 2) {
                auto* t = w->AddComponent<Text>();
                t->text = "Label " + std::to_string(i);
                t->fontSize = 20;
            } else {
                w->AddComponent<Image>()->color = Color(1, 1, 1, 1);
            }
        }
    }
    benchmark::DoNotOptimize(widgets);
    return canvas;
}

void BM_CollectDrawList500(benchmark::State& s) {
    Engine engine;
    BuildScreen();
    std::vector<UIDrawItem> items;
    for (auto _ : s) {
        ui::CollectDrawList(1080, 1920, items);
        benchmark::DoNotOptimize(items.data());
    }
    s.counters["items"] = static_cast<double>(items.size());
}

void BM_Raycast500(benchmark::State& s) {
    Engine engine;
    // The ray cast takes only a point, so the screen size has to be set beforehand. The draw list
    // benchmark passes its size with the call instead. The point {540, 960} is the middle of this
    // screen.
    UIScreen::SetSize(1080, 1920);
    BuildScreen();
    for (auto _ : s) {
        auto hits = ui::RaycastAll({540, 960});
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_Tweens500(benchmark::State& s) {
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 500; ++i) objects.push_back(GameObject::Create("T"));
    auto& tweens = TweenSystem::Get();
    for (auto _ : s) {
        s.PauseTiming();
        // The tweens last 100 seconds, so the single timed step of 1/60 second finishes none of
        // them and all 500 are advanced. Creating them is kept out of the timing.
        for (auto* o : objects) tween::DOScale(o->GetTransform(), 2.0f, 100.0f);
        s.ResumeTiming();
        tweens.OnLateFrame(1.0f / 60.0f);
        s.PauseTiming();
        tweens.KillAll();
        // The zero-length step after KillAll moves no time forward. It runs while timing is
        // paused, so whatever tidying it does is not charged to the measured step.
        tweens.OnLateFrame(0);
        s.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_CollectDrawList500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tweens500)->Unit(benchmark::kMicrosecond);
