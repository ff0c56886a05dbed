// Two engines in one process keep their own screen, lighting, text measurer and sound record.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"

using namespace engine;

TEST(TwoEngines, EachKeepsItsOwnScreenLightingMeasurerAndSoundRecord) {
    Engine a;
    Engine b;
    {
        // Static calls such as Screen::SetSize act on the engine of the current scope. Engine b
        // already exists here and must not notice these settings.
        EngineScope scope(a);
        Screen::SetSize(300, 200);
        RenderSettings::SetLayerColor(4, Color::FromBytes(255, 0, 0, 255));
        RenderSettings::SetAmbient(0.8f);
        // Returns 7 for whatever text, so a width of 7 identifies a's measurer.
        TextMeasurer::Install([](const std::string&, int, float) { return TextMetrics{1, 7.0f, 1.0f}; });
        AudioPlayRecord r;
        r.clip = "whoosh";
        AudioRecorder::Add(r);
    }
    // Only a differs from the defaults: b is expected to have the default size, no layer colour,
    // ambient 0.45, the fixed-width measurer and no records.
    struct Case {
        Engine* engine;
        int width, uiWidth;
        bool layerColor;
        float ambient;
        float measured;
        size_t records;
    } cases[] = {
        {&a, 300, 300, true, 0.8f, 7.0f, 1},
        {&b, Screen::kDefaultWidth, Screen::kDefaultWidth, false, 0.45f,
         TextMeasurer::FixedWidth("abc", 20, 0).width, 0},
    };
    for (const auto& c : cases) {
        EngineScope scope(*c.engine);
        SCOPED_TRACE(c.engine == &a ? "a" : "b");
        EXPECT_EQ(Screen::Width(), c.width);
        // Only Screen was resized, yet a's UI width is 300 too: the UI size follows Screen within
        // the same engine.
        EXPECT_EQ(UIScreen::Width(), c.uiWidth);
        EXPECT_EQ(RenderSettings::LayerColor(4).has_value(), c.layerColor);
        EXPECT_FLOAT_EQ(RenderSettings::Ambient(), c.ambient);
        EXPECT_FLOAT_EQ(TextMeasurer::Measure("abc", 20, 0).width, c.measured);
        EXPECT_EQ(AudioRecorder::Records().size(), c.records);
    }
}
