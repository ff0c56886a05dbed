#pragma once
// Canvases (a root of UI drawn over the 3D view), their scaler, group alpha and clipping masks,
// and the UI ray cast of a screen point against one canvas.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;

// The screen the UI lays out for. The renderer sets it (Screen::SetSize forwards here); headless
// default is a 1080x1920 portrait phone at 440 dpi.
class UIScreen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

class Canvas : public CloneableComponent<Canvas> {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // Screen pixels per canvas unit (from the scaler when there is one).
    float ScaleFactor() const;
    // Size of the canvas in canvas units.
    Vector2 CanvasSize() const;
    bool IsRootCanvas() const;
    // Active, enabled root canvases by sorting order (creation order breaks ties).
    static std::vector<Canvas*> RootCanvases();

    void Awake() override;
};

class CanvasScaler : public CloneableComponent<CanvasScaler> {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0 width, 1 height, log-interpolated between
    float scaleFactor = 1;         // ConstantPixelSize only
    float ComputeScale(int screenW, int screenH) const;
};

// Multiplies the alpha of everything below it; can stop input to it.
class CanvasGroup : public CloneableComponent<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips its descendants to its own rectangle (axis-aligned in screen space), or to the ellipse
// inside that rectangle (a round picture frame). Inside a round mask a nested mask clips to its
// rectangle as well, and to the innermost ellipse.
class Mask : public CloneableComponent<Mask> {
public:
    enum class Shape { Rectangle, Ellipse };
    bool showMaskGraphic = true;
    Shape shape = Shape::Rectangle;
};

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    std::string tag;
    int depth = 0;          // draw order: higher is nearer the viewer
    int sortingOrder = 0;   // of the canvas
    Vector2 screenPosition;
};

// Lets input hit the graphics of the canvas on its object.
class GraphicRaycaster : public CloneableComponent<GraphicRaycaster> {
public:
    bool ignoreReversedGraphics = true;
    // Every raycast target under the point, topmost first. Screen pixels, origin bottom-left.
    std::vector<RaycastResult> Raycast(Vector2 screenPos) const;
};

namespace ui {
// Every hit of all active root canvases that carry a raycaster, topmost first (higher sorting
// order first, then draw order).
std::vector<RaycastResult> RaycastAll(Vector2 screenPos);
}  // namespace ui

}  // namespace engine
