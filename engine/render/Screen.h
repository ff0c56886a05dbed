#pragma once
// Size and density of the screen the frame is drawn for. The active renderer sets it; headless
// runs and tests may set it themselves.
namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
    static constexpr float kDefaultDpi = 440.0f;

    static int Width();
    static int Height();
    static float Dpi();
    // Sizes below 1 pixel are raised to 1; a dpi that is not positive falls back to the default.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void Reset();  // back to 1080x1920 at 440 dpi
};

}  // namespace engine
