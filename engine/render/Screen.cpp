#include "engine/render/Screen.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
float gDpi = Screen::kDefaultDpi;
}  // namespace

int Screen::Width() { return gWidth; }
int Screen::Height() { return gHeight; }
float Screen::Dpi() { return gDpi; }

void Screen::SetSize(int width, int height) {
    gWidth = width < 1 ? 1 : width;
    gHeight = height < 1 ? 1 : height;
    UIScreen::SetSize(gWidth, gHeight);  // the UI lays out for the same screen
}

void Screen::SetDpi(float dpi) {
    gDpi = std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultDpi;
    UIScreen::SetDpi(gDpi);
}

void Screen::Reset() {
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
    gDpi = kDefaultDpi;
    UIScreen::SetSize(gWidth, gHeight);
    UIScreen::SetDpi(gDpi);
}

}  // namespace engine
