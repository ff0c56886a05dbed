#pragma once
// Text through SDL2_ttf: line breaking, measuring and coverage masks, cached per string and size.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/DrawList.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> mask;  // coverage, width * height
};

class TextRenderer {
public:
    // The process-wide renderer, loading the default font on first use.
    static TextRenderer& Shared();
    // DejaVu Sans from fonts-dejavu-core; $GOLF_FONT overrides it.
    static std::string DefaultFontPath();

    explicit TextRenderer(std::string fontPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool Available();  // the font could be opened
    // Lines after breaking at '\n' and before words that would pass maxWidth (<= 0: no limit).
    std::vector<std::string> BreakLines(const std::string& text, int fontSize, float maxWidth);
    TextMetrics Measure(const std::string& text, int fontSize, float maxWidth);
    int LineHeight(int fontSize);
    // The laid-out text, lines aligned within the widest (0 left, 1 centre, 2 right). Null when
    // no font or empty text. Valid until the next call.
    const TextBitmap* Render(const std::string& text, int fontSize, float maxWidth, int alignment);
    // The same, kept alive by the caller even once the cache drops it (a frame drawn in bands
    // looks its texts up first and draws them later).
    std::shared_ptr<const TextBitmap> RenderShared(const std::string& text, int fontSize, float maxWidth,
                                                   int alignment);

    // Makes engine::TextMeasurer use this renderer's font (when it has one).
    static void InstallMeasurer();

private:
    TTF_Font* Font(int size);
    int Width(TTF_Font* f, const std::string& s);
    std::string path_;
    bool tried_ = false, ok_ = false;
    std::map<int, TTF_Font*> fonts_;
    struct Entry {
        std::shared_ptr<const TextBitmap> bitmap;
        std::list<std::string>::iterator lru;
    };
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> lru_;
    size_t cacheBytes_ = 0;
};

}  // namespace engine
