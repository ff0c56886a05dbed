/*
 * Lays out strings with SDL_ttf and turns them into one-byte-per-pixel coverage masks. Measuring
 * and rendering both go through BreakLines, so the size a layout is given matches the mask drawn
 * later. Fonts are opened on demand from one path, one per clamped size, and stay open until the
 * renderer is destroyed. Finished masks sit in a map paired with a recency list, and the two must
 * change together because each map entry holds an iterator into the list. Without a usable font,
 * measuring falls back to an estimate and rendering yields null.
 */
#include "engine/render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
// 50,331,648 bytes at one byte per pixel; the keys and list nodes are not counted.
constexpr size_t kCacheBudget = 48u << 20;  // bytes of cached text masks
// Bounds how many distinct fonts can be opened, since sizes 2, 3 and 4 all end up as 4.
int ClampSize(int s) { return std::clamp(s, 4, 512); }

// Length of the UTF-8 sequence starting with byte `c`.
size_t Utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    // A continuation byte or an invalid lead counts as one byte, so a loop stepping by this length
    // still advances on malformed text.
    return 1;
}
}  // namespace

TextRenderer& TextRenderer::Shared() {
    static TextRenderer r(DefaultFontPath());
    return r;
}

std::string TextRenderer::DefaultFontPath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("GOLF_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TextRenderer::TextRenderer(std::string fontPath) : path_(std::move(fontPath)) {}

TextRenderer::~TextRenderer() {
    // At process exit SDL_ttf may already be shut down by someone else; only close what we opened.
    if (TTF_WasInit())
        for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

// The first call decides for good: tried_ is set before anything can fail, so a missing font is
// logged once and not looked up again on each text.
bool TextRenderer::Available() {
    if (!tried_) {
        tried_ = true;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::Warning(std::string("[Render] text disabled, SDL_ttf failed: ") + TTF_GetError());
            return ok_ = false;
        }
        TTF_Font* f = TTF_OpenFont(path_.c_str(), 16);
        if (!f) {
            Log::Warning("[Render] text disabled, cannot open font " + path_ + ": " + TTF_GetError());
            return ok_ = false;
        }
        // The font opened as a probe is kept as the size 16 entry, which also hands it to the
        // destructor to close.
        fonts_[16] = f;
        ok_ = true;
    }
    return ok_;
}

// The map keeps ownership, so callers must not close the result. A size that fails to open is not
// remembered and is tried again on the next call.
TTF_Font* TextRenderer::Font(int size) {
    if (!Available()) return nullptr;
    size = ClampSize(size);
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
    if (f) fonts_[size] = f;
    return f;
}

// A measuring failure gives 0, which BreakLines takes as fitting.
int TextRenderer::Width(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextRenderer::LineHeight(int fontSize) {
    TTF_Font* f = Font(fontSize);
    // Without a font the height is estimated, so size 20 gives 24.
    return f ? TTF_FontLineSkip(f) : static_cast<int>(ClampSize(fontSize) * 1.2f);
}

std::vector<std::string> TextRenderer::BreakLines(const std::string& text, int fontSize, float maxWidth) {
    std::vector<std::string> lines;
    TTF_Font* f = Font(fontSize);
    size_t start = 0;
    // The <= lets a trailing newline produce a last empty line: "a\n" gives "a" and "", and an
    // empty text gives one empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Drops the carriage return of a "\r\n" ending so that it is neither measured nor drawn.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!f || maxWidth <= 0 || Width(f, para) <= maxWidth) {
            lines.push_back(para);
        } else {
            // Greedy by words; a word wider than the line is split between characters.
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                i = sp == std::string::npos ? para.size() : sp + 1;
                // Two spaces in a row yield an empty word, which adds a space back to a line
                // already begun. Leading spaces of a wrapped paragraph vanish because the line is
                // still empty then.
                std::string candidate = line.empty() ? word : line + " " + word;
                if (Width(f, candidate) <= maxWidth) {
                    line = candidate;
                    continue;
                }
                if (!line.empty()) lines.push_back(line);
                line.clear();
                if (Width(f, word) <= maxWidth) {
                    line = word;
                    continue;
                }
                std::string piece;
                for (size_t k = 0; k < word.size();) {
                    // The min keeps a sequence cut off at the end of the word from running past
                    // it.
                    size_t n = std::min(Utf8Len(static_cast<unsigned char>(word[k])), word.size() - k);
                    std::string next = piece + word.substr(k, n);
                    // A piece takes at least one character even if that alone is wider than the
                    // limit; otherwise an empty line would be pushed first.
                    if (!piece.empty() && Width(f, next) > maxWidth) {
                        lines.push_back(piece);
                        piece = word.substr(k, n);
                    } else {
                        piece = next;
                    }
                    k += n;
                }
                // The tail of a split word stays open, so the next word can still join it on the
                // same line.
                line = piece;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

TextMetrics TextRenderer::Measure(const std::string& text, int fontSize, float maxWidth) {
    TTF_Font* f = Font(fontSize);
    if (!f) return TextMeasurer::FixedWidth(text, fontSize, maxWidth);
    TextMetrics m;
    if (text.empty()) return m;
    auto lines = BreakLines(text, fontSize, maxWidth);
    m.lines = static_cast<int>(lines.size());
    for (auto& l : lines) m.width = std::max(m.width, static_cast<float>(Width(f, l)));
    m.height = static_cast<float>(m.lines * TTF_FontLineSkip(f));
    return m;
}

// The cache owns the result. A later call may evict it, hence the limited lifetime of the pointer.
const TextBitmap* TextRenderer::Render(const std::string& text, int fontSize, float maxWidth, int alignment) {
    return RenderShared(text, fontSize, maxWidth, alignment).get();
}

std::shared_ptr<const TextBitmap> TextRenderer::RenderShared(const std::string& text, int fontSize, float maxWidth,
                                                             int alignment) {
    if (text.empty()) return nullptr;
    TTF_Font* f = Font(fontSize);
    if (!f) return nullptr;
    // Text widths are whole pixels, so limits of 200.2 and 200.9 break lines alike and can share
    // an entry. The text comes last so that a '|' inside it cannot be mistaken for a separator.
    std::string key = std::to_string(ClampSize(fontSize)) + "|" + std::to_string(static_cast<int>(maxWidth)) + "|" +
                      std::to_string(alignment) + "|" + text;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // splice moves the node without invalidating iterators, so the one stored in the entry
        // stays good.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second.bitmap;
    }
    auto lines = BreakLines(text, fontSize, maxWidth);
    const int skip = TTF_FontLineSkip(f);
    TextBitmap bmp;
    std::vector<SDL_Surface*> surfaces;
    for (auto& l : lines) {
        // White text leaves the coverage in the alpha channel. Empty lines store a null surface to
        // keep surface indexes equal to line numbers.
        SDL_Surface* s = l.empty() ? nullptr : TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
        // RGBA32 fixes the byte order in memory as R, G, B, A on either endianness, which is why
        // the copy below reads byte 3.
        SDL_Surface* conv = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        surfaces.push_back(conv);
        if (conv) bmp.width = std::max(bmp.width, conv->w);
    }
    bmp.height = static_cast<int>(lines.size()) * skip;
    // Text made only of newlines has height but no width; it is cached with an empty mask.
    if (bmp.width > 0 && bmp.height > 0) {
        bmp.mask.assign(static_cast<size_t>(bmp.width) * bmp.height, 0);
        for (size_t li = 0; li < surfaces.size(); ++li) {
            SDL_Surface* s = surfaces[li];
            if (!s) continue;
            int ox = alignment == 1 ? (bmp.width - s->w) / 2 : (alignment == 2 ? bmp.width - s->w : 0);
            int oy = static_cast<int>(li) * skip;
            SDL_LockSurface(s);
            // A surface can be taller than the line skip, so rows of the last line that pass the
            // bottom are cut.
            for (int y = 0; y < s->h && oy + y < bmp.height; ++y) {
                // Rows are stepped by pitch because they may be padded beyond four bytes per
                // pixel.
                const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
                uint8_t* dst = bmp.mask.data() + static_cast<size_t>(oy + y) * bmp.width + ox;
                for (int x = 0; x < s->w; ++x) dst[x] = src[x * 4 + 3];
            }
            SDL_UnlockSurface(s);
        }
    }
    for (auto* s : surfaces)
        if (s) SDL_FreeSurface(s);
    // Keep the cache within budget, dropping the least recently drawn texts.
    while (cacheBytes_ + bmp.mask.size() > kCacheBudget && !lru_.empty()) {
        auto old = cache_.find(lru_.back());
        cacheBytes_ -= old->second.bitmap->mask.size();
        cache_.erase(old);
        lru_.pop_back();
    }
    // The size must be read before bmp is moved into the entry below. A mask larger than the whole
    // budget is still stored, once everything else has been dropped.
    cacheBytes_ += bmp.mask.size();
    lru_.push_front(key);
    auto& e = cache_[key];
    e.bitmap = std::make_shared<const TextBitmap>(std::move(bmp));
    e.lru = lru_.begin();
    return e.bitmap;
}

void TextRenderer::InstallMeasurer() {
    // With no font the measurer already in place is left alone.
    if (!Shared().Available()) return;
    TextMeasurer::Install([](const std::string& text, int fontSize, float maxWidth) {
        return Shared().Measure(text, fontSize, maxWidth);
    });
}

}  // namespace engine
