/*
 * Builds RGBA bitmaps in code and keeps a shared table of sprites by name. Paint and Solid only
 * return the sprite; it can be found by name after SpriteLibrary::Add. Each library call takes the
 * one mutex, which guards the table but not the pixels of a sprite handed out.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {
struct LibraryState {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
};
LibraryState& Library() {
    // Created on first use, so it is ready even for calls made during static initialization.
    static LibraryState s;
    return s;
}
// Adding 0.5 rounds to nearest: 0.5 becomes 128, and values outside 0..1 end at 0 or 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

std::shared_ptr<Sprite> Sprite::Paint(const std::string& name, int w, int h,
                                      const std::function<Color(float x, float y)>& shader) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    // A negative size counts as 0, which leaves the bitmap empty and the shader uncalled.
    s->width = std::max(0, w);
    s->height = std::max(0, h);
    s->rgba.resize(static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            Color c = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Pixel (2, 1) at width 4 starts at byte (1 * 4 + 2) * 4 = 24. The casts come first so
            // the product is not computed in int.
            uint8_t* p = &s->rgba[(static_cast<size_t>(y) * static_cast<size_t>(s->width) + static_cast<size_t>(x)) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    return s;
}

std::shared_ptr<Sprite> Sprite::Solid(const std::string& name, int w, int h, Color c) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = std::max(0, w);
    s->height = std::max(0, h);
    s->rgba.resize(static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4);
    for (size_t i = 0; i < s->rgba.size(); i += 4) {
        s->rgba[i] = ToByte(c.r);
        s->rgba[i + 1] = ToByte(c.g);
        s->rgba[i + 2] = ToByte(c.b);
        s->rgba[i + 3] = ToByte(c.a);
    }
    return s;
}

void SpriteLibrary::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return;
    auto& l = Library();
    std::lock_guard lock(l.mutex);
    // The key is the name at this moment; renaming the sprite later does not move its entry.
    l.sprites[sprite->name] = std::move(sprite);
}

std::shared_ptr<Sprite> SpriteLibrary::Find(const std::string& name) {
    auto& l = Library();
    std::lock_guard lock(l.mutex);
    auto it = l.sprites.find(name);
    // The caller shares ownership, so the sprite outlives a replacement or Clear.
    return it == l.sprites.end() ? nullptr : it->second;
}

void SpriteLibrary::Clear() {
    auto& l = Library();
    std::lock_guard lock(l.mutex);
    l.sprites.clear();
}

size_t SpriteLibrary::Count() {
    auto& l = Library();
    std::lock_guard lock(l.mutex);
    return l.sprites.size();
}

}  // namespace engine
