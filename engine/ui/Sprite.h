#pragma once
// Colours and the RGBA bitmaps the UI and the 3D billboards draw, with a process-wide library by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // 0..1
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom

    // A sprite of one colour (placeholder art and tests).
    static std::shared_ptr<Sprite> Solid(const std::string& name, int w, int h, Color c);
    // Art drawn by code: `shader` gets each pixel's centre in pixels (x + 0.5, y + 0.5) and returns
    // its colour with coverage in alpha; channels are clamped to 0..1.
    static std::shared_ptr<Sprite> Paint(const std::string& name, int w, int h,
                                         const std::function<Color(float x, float y)>& shader);
};

class SpriteLibrary {
public:
    static void Add(std::shared_ptr<Sprite> sprite);  // replaces a sprite of the same name
    static std::shared_ptr<Sprite> Find(const std::string& name);  // null when absent
    static void Clear();
    static size_t Count();
};

}  // namespace engine
