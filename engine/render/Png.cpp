/*
 * Moves pictures between image files and RGBA memory through SDL2_image. Saving lends the frame's
 * pixels to an SDL surface and writes that out. Loading, from a path or from bytes in memory, ends
 * in one shared conversion that copies the surface into a new sprite. The folder loader first
 * collects and sorts paths, then sends each unknown name through the file loader and hands the
 * result to SpriteLibrary.
 */
#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The static is set on the first call, so IMG_Init runs once however many images follow.
bool ImageReady() {
    static bool ok = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    return ok;
}
}  // namespace

bool SavePng(const RenderImage& img, const std::string& path) {
    // The surface reads the pixels directly, so a buffer shorter than width * height must be
    // refused here.
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() < static_cast<size_t>(img.width) * img.height) {
        Log::Error("[Render] no image to save to " + path);
        return false;
    }
    ImageReady();
    // The surface borrows the pixels, so img must stay alive and unresized until SDL_FreeSurface,
    // which leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.pixels.data()), img.width,
                                                        img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("[Render] cannot wrap the image: ") + SDL_GetError());
        return false;
    }
    // Written beside the target, then renamed, so a reader never sees half a file.
    std::string tmp = path + ".tmp";
    bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        Log::Error("[Render] cannot write " + path + ": " + (ok ? ec.message() : std::string(IMG_GetError())));
        // This call overwrites ec, so the error message has to be built before it.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {
// The surface (freed here) as an RGBA sprite; null with a log line about `what` when it cannot be converted.
std::shared_ptr<Sprite> SpriteOfSurface(SDL_Surface* raw, const std::string& what, const std::string& name) {
    // Palette, RGB and other layouts all become four bytes per pixel in R, G, B, A order.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        Log::Warning("[Render] cannot convert image " + what + ": " + SDL_GetError());
        return nullptr;
    }
    auto sp = std::make_shared<Sprite>();
    sp->name = name;
    sp->width = s->w;
    sp->height = s->h;
    sp->rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    // Rows are copied one at a time because pitch may include padding, while the sprite is packed
    // at w * 4 bytes a row.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, s->w * 4,
                    sp->rgba.data() + static_cast<size_t>(y) * s->w * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return sp;
}
}  // namespace

std::shared_ptr<Sprite> LoadPngSprite(const std::string& path, const std::string& name) {
    ImageReady();
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        Log::Warning("[Render] cannot read image " + path + ": " + IMG_GetError());
        return nullptr;
    }
    return SpriteOfSurface(raw, path, name);
}

std::shared_ptr<Sprite> DecodeImageSprite(const std::string& bytes, const std::string& name) {
    ImageReady();
    if (bytes.empty()) return nullptr;
    // The reader works on the string's own memory. The 1 passed to IMG_Load_RW makes it close the
    // reader, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) {
        Log::Warning("[Render] cannot decode image " + name + ": " + IMG_GetError());
        return nullptr;
    }
    return SpriteOfSurface(raw, name, name);
}

int LoadSpriteFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".png") files.push_back(it->path());
    // Sprites are loaded after the walk ends, so an error midway adds none of them.
    if (ec) {
        Log::Warning("[Render] no sprite folder " + folder + ": " + ec.message());
        return 0;
    }
    // Directory order is unspecified; sorting gives the same loading order each time.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (auto& f : files) {
        // "FX/Spark.png" under the folder is the sprite "FX/Spark".
        std::string name = fs::relative(f, folder, ec).replace_extension().generic_string();
        // Looking the name up first saves decoding a file whose sprite would be dropped.
        if (ec || name.empty() || SpriteLibrary::Find(name)) continue;
        if (auto s = LoadPngSprite(f.string(), name)) {
            SpriteLibrary::Add(std::move(s));
            ++added;
        }
    }
    return added;
}

}  // namespace engine
