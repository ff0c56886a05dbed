/*
 * Stores the current engine's screen size and density and passes each change on to UIScreen, so
 * the UI and the renderers agree. The setters replace unusable values instead of failing, so
 * readers get at least 1x1 pixels.
 */
#include "engine/render/Screen.h"

#include <cmath>

#include "engine/core/ServiceRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// The current engine's screen.
struct ScreenSize {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
};
ScreenSize& Size() { return ServiceRegistry::Current().Get<ScreenSize>(); }
}  // namespace

int Screen::Width() { return Size().width; }
int Screen::Height() { return Size().height; }
float Screen::Dpi() { return Size().dpi; }

void Screen::SetSize(int width, int height) {
    ScreenSize& s = Size();
    s.width = width < 1 ? 1 : width;
    s.height = height < 1 ? 1 : height;
    UIScreen::SetSize(s.width, s.height);  // the UI lays out for the same screen
}

void Screen::SetDpi(float dpi) {
    ScreenSize& s = Size();
    // Zero, negative, NaN and infinite densities fall back to the default, and UIScreen receives
    // the corrected value.
    s.dpi = std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultDpi;
    UIScreen::SetDpi(s.dpi);
}

void Screen::Reset() {
    ScreenSize& s = Size();
    s = ScreenSize{};
    UIScreen::SetSize(s.width, s.height);
    UIScreen::SetDpi(s.dpi);
}

}  // namespace engine
