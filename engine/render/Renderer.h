#pragma once
// The three renderers, each a frame system that draws in OnRender: none (headless), into an
// image (screenshots, benchmarks), or into an SDL window. The last two draw the same frame.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Frame.h"
#include "engine/render/Raster.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class NullRenderer : public System {
public:
    void OnRender() override { ++frames_; }
    uint64_t Frames() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

class SoftwareRenderer : public System {
public:
    SoftwareRenderer();
    // Sets the image and engine::Screen to this size (at least 1x1).
    void SetSize(int width, int height);
    // Off: OnRender does nothing and the caller draws with RenderNow (a screenshot of one moment).
    void SetAutoRender(bool on) { autoRender_ = on; }
    void OnRender() override;
    void RenderNow();
    bool SavePng(const std::string& path) const;
    const RenderImage& Image() const { return image_; }
    FrameRenderer& Frame() { return frame_; }

private:
    RenderImage image_;
    FrameRenderer frame_;
    bool autoRender_ = true;
};

class WindowRenderer : public System {
public:
    ~WindowRenderer() override;
    // The usable desktop size, when a display can be reached.
    static bool DesktopSize(int& width, int& height);
    // Opens a resizable window of that size; false (with a log line) when there is no display.
    bool Open(const std::string& title, int width, int height);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    // Feeds SDL's pointer and key events to engine::Input; false once the window was closed.
    bool PollEvents();
    bool CloseRequested() const { return closeRequested_; }
    void OnRender() override;
    const RenderImage& Image() const { return image_; }
    FrameRenderer& Frame() { return frame_; }

private:
    void Resize(int width, int height);
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    RenderImage image_;
    FrameRenderer frame_;
    bool closeRequested_ = false;
    bool mouseDown_ = false;
};

}  // namespace engine
