/*
 * Works out how much room a text takes. A measuring function installed in the current service
 * registry answers when there is one; otherwise a fixed-width estimate counts code points, splits
 * the text at newlines and derives width and height from the font size.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/ServiceRegistry.h"
#include "engine/ui/DrawList.h"

namespace engine {

namespace {
struct InstalledMeasurer {
    TextMeasureFn fn;
};
TextMeasureFn& Installed() { return ServiceRegistry::Current().Get<InstalledMeasurer>().fn; }
// Counts UTF-8 code points, so multi-byte glyphs measure as one.
size_t Glyphs(const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void TextMeasurer::Install(TextMeasureFn fn) { Installed() = std::move(fn); }

TextMetrics TextMeasurer::Measure(const std::string& text, int fontSize, float maxWidth) {
    if (Installed()) return Installed()(text, fontSize, maxWidth);
    return FixedWidth(text, fontSize, maxWidth);
}

TextMetrics TextMeasurer::FixedWidth(const std::string& text, int fontSize, float maxWidth) {
    TextMetrics m;
    if (fontSize <= 0) return m;
    const float glyph = 0.5f * static_cast<float>(fontSize);
    // At least one glyph per line, so a box narrower than a glyph cannot cause a division by zero
    // below. Font size 20 and width 95 give glyph 10 and 9 per line; 20 glyphs then need (20 + 8)
    // / 9 = 3 lines.
    const size_t perLine =
        maxWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(std::floor(maxWidth / glyph))) : SIZE_MAX;
    size_t start = 0;
    // The <= gives a trailing newline its own empty last line: "a\n" counts two.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t n = Glyphs(text, start, end);
        // Wrap a long paragraph into as many lines as it needs at the box width.
        size_t lines = n == 0 ? 1 : (n + perLine - 1) / perLine;
        m.lines += static_cast<int>(lines);
        m.width = std::max(m.width, glyph * static_cast<float>(std::min(n, perLine)));
        if (end == text.size()) break;
        start = end + 1;
    }
    // The loop counts an empty text as one line; this takes it back, so its height is 0.
    if (text.empty()) m.lines = 0;
    m.height = static_cast<float>(m.lines) * 1.2f * static_cast<float>(fontSize);
    return m;
}

}  // namespace engine
