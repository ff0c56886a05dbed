/*
 * Draws the same frame either into an image in memory or into an SDL window. Both renderers own an
 * image that the frame renderer fills, and keep its size equal to Screen, which the rest of the
 * engine reads. The window version then uploads that image to a streaming texture and presents it.
 * It must be opened before events or frames do anything, and polling turns SDL's queue into engine
 * input, resizes and pause signals.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/render/Screen.h"
#include "engine/render/Text.h"

namespace engine {

// ---- software ----

SoftwareRenderer::SoftwareRenderer() {
    image_.Resize(Screen::Width(), Screen::Height());
    TextRenderer::InstallMeasurer();
}

void SoftwareRenderer::SetSize(int width, int height) {
    Screen::SetSize(width, height);
    // Reads the size back from Screen, which raises values below 1, so asking for 0x50 gives a
    // 1x50 image.
    image_.Resize(Screen::Width(), Screen::Height());
}

void SoftwareRenderer::OnRender() {
    if (autoRender_) RenderNow();
}

void SoftwareRenderer::RenderNow() {
    // Screen can be resized without going through SetSize, so the image is matched to it before
    // each draw.
    if (image_.width != Screen::Width() || image_.height != Screen::Height())
        image_.Resize(Screen::Width(), Screen::Height());
    frame_.Render(image_);
}

bool SoftwareRenderer::SavePng(const std::string& path) const { return engine::SavePng(image_, path); }

// ---- window ----

namespace {
// Keys outside this table become None, which PollEvents drops. The Android back button
// (SDLK_AC_BACK) acts as Escape.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_F1: return KeyCode::F1;
        case SDLK_F12: return KeyCode::F12;
        default: return KeyCode::None;
    }
}
}  // namespace

WindowRenderer::~WindowRenderer() { Close(); }

// Leaves width and height untouched on failure. SDL counts subsystem starts, so the start and quit
// pair here does not shut down video for a window that is already open.
bool WindowRenderer::DesktopSize(int& width, int& height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Rect r;
    bool ok = SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0;
    if (ok) width = r.w, height = r.h;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool WindowRenderer::Open(const std::string& title, int width, int height) {
    // A second Open keeps the existing window and ignores the new title and size.
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("[Render] no display: ") + SDL_GetError());
        return false;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        Log::Error(std::string("[Render] cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Falls back to SDL's software renderer when no accelerated one with vsync can be made.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        Log::Error(std::string("[Render] cannot draw to the window: ") + SDL_GetError());
        // Close also undoes the subsystem start, so a failed Open leaves nothing behind and can be
        // tried again.
        Close();
        return false;
    }
    TextRenderer::InstallMeasurer();
    int w = width, h = height;
    // The window manager may grant another size than the one asked for, so the real one is used.
    SDL_GetWindowSize(window_, &w, &h);
    Resize(w, h);
    closeRequested_ = false;
    return true;
}

// Destroys in reverse order of creation, since the texture belongs to the renderer and the
// renderer to the window. Repeated calls are harmless: the pointers are nulled, and the subsystems
// are quit only if a window existed, which keeps their count balanced.
void WindowRenderer::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    bool had = window_ != nullptr;
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr, renderer_ = nullptr, window_ = nullptr;
    if (had) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowRenderer::Resize(int width, int height) {
    width = width < 1 ? 1 : width, height = height < 1 ? 1 : height;
    // The texture test matters after a reopen: the image may still have the right size while its
    // texture is gone.
    if (texture_ && image_.width == width && image_.height == height) return;
    if (texture_) SDL_DestroyTexture(texture_);
    // RGBA32 is the byte order of RenderImage pixels, so frames upload without conversion.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) Log::Error(std::string("[Render] cannot make the frame texture: ") + SDL_GetError());
    image_.Resize(width, height);
    Screen::SetSize(width, height);
    // The window stands for a phone screen: keep gestures the same share of the screen as on a
    // 1080-pixel-wide phone at the default density.
    Screen::SetDpi(Screen::kDefaultDpi * static_cast<float>(width) / Screen::kDefaultWidth);
}

bool WindowRenderer::PollEvents() {
    if (!window_) return false;
    SDL_Event e;
    const float h = static_cast<float>(image_.height);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Closing only sets a flag. The loop still drains the queue, and the flag stays set
            // until the next successful Open.
            case SDL_QUIT: closeRequested_ = true; break;
            // The app going to the background (and back) is a pause; a window losing its focus
            // or being minimised on a desktop is not.
            case SDL_APP_DIDENTERBACKGROUND:
                // Inside this statement `e` is the engine and hides the SDL event.
                if (Engine* e = Engine::Current()) e->SendApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (Engine* e = Engine::Current()) e->SendApplicationPause(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resize(e.window.data1, e.window.data2);
                // The button release may never reach a window that lost focus, so a drag is ended
                // here at the last pointer position. Clearing mouseDown_ makes a late release be
                // ignored instead of ending the touch twice.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                    mouseDown_ = false;
                    Input::InjectTouchUp(Input::PointerPosition());
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    // SDL counts y down from the top, engine input up from the bottom: in a
                    // 720-pixel-high window, y 20 becomes 700.
                    Input::InjectTouchDown({static_cast<float>(e.button.x), h - e.button.y});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    Input::InjectTouchUp({static_cast<float>(e.button.x), h - e.button.y});
                }
                break;
            case SDL_MOUSEMOTION:
                Input::InjectTouchMove({static_cast<float>(e.motion.x), h - e.motion.y});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is skipped, so a held key gives one press and one release.
                if (!e.key.repeat)
                    if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::InjectKey(k, e.type == SDL_KEYDOWN);
                break;
            default: break;
        }
    }
    return !closeRequested_;
}

void WindowRenderer::OnRender() {
    if (!window_ || !texture_) return;
    frame_.Render(image_);
    // The last argument is the length of a row in bytes, four per pixel: 640 pixels make 2560.
    SDL_UpdateTexture(texture_, nullptr, image_.pixels.data(), image_.width * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace engine
