#pragma once
// The flattened UI of one frame, as the renderers consume it: quads and texts in screen pixels.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

struct UIDrawItem {
    enum Kind { Quad, Text };
    Kind kind = Quad;
    // Screen pixels, origin top-left, y down: the item's unrotated rectangle.
    float x = 0, y = 0, w = 0, h = 0;
    float rotationDeg = 0;  // counter-clockwise as seen on screen, about the pivot below
    float pivotX = 0.5f, pivotY = 0.5f;  // 0..1 within the rectangle, from its top-left
    // Mirrored left to right about the pivot (a negative scale on one axis): the picture, and any
    // fill, are drawn from its right edge; a text stays readable.
    bool flipX = false;
    Color color;            // final colour, canvas-group alpha already applied
    std::shared_ptr<Sprite> sprite;  // null: a plain coloured quad
    int fillMethod = 0;     // 0 none, 1 horizontal, 2 vertical, 3 radial360
    float fillAmount = 1;
    int fillOrigin = 0;     // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom,1 right,2 top,3 left
    std::string text;
    int fontSize = 0;
    int alignment = 0;      // 0 left, 1 centre, 2 right
    bool clip = false;      // clip to the rectangle below (a mask or scroll viewport)
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    bool clipRound = false; // and to the ellipse inside this rectangle (a round mask)
    float roundX = 0, roundY = 0, roundW = 0, roundH = 0;
};

// Text layout hook. The renderer installs one backed by its font; without one a fixed-width
// measure is used (glyph width = 0.5 * fontSize, line height = 1.2 * fontSize), so layout in
// headless tests does not depend on a font file.
struct TextMetrics {
    int lines = 0;
    float width = 0;   // widest line, pixels
    float height = 0;  // all lines, pixels
};
using TextMeasureFn = std::function<TextMetrics(const std::string& text, int fontSize, float maxWidth)>;

class TextMeasurer {
public:
    static void Install(TextMeasureFn fn);  // empty: back to the fixed-width fallback
    static TextMetrics Measure(const std::string& text, int fontSize, float maxWidth);
    static TextMetrics FixedWidth(const std::string& text, int fontSize, float maxWidth);
};

namespace ui {
// Every active canvas in sort order, every active graphic in hierarchy order (later on top),
// canvas-group alpha applied, masks and scroll viewports as clip rectangles.
void CollectDrawList(int screenWidth, int screenHeight, std::vector<UIDrawItem>& out);
}  // namespace ui

}  // namespace engine
