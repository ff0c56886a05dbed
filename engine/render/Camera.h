#pragma once
// The eye of the 3D view: a perspective camera on a game object, with world-to-screen mapping.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Ray.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Camera : public CloneableComponent<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor = Color::FromBytes(140, 196, 235);
    float depth = 0;            // cameras draw in increasing depth; the later one draws over
    bool clearBackground = true;

    // The first active, enabled camera tagged "MainCamera", else the first active camera; null if none.
    static Camera* Main();
    static std::vector<Camera*> AllActive();  // in creation order

    // Screen size used by the mappings; the renderer's, unless set (0 = use engine::Screen).
    void SetPixelSize(int width, int height) { pixelWidth_ = width; pixelHeight_ = height; }
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

    // Pixels with x to the right and y up from the bottom-left corner; z is the distance in front of
    // the camera along its view direction (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;  // x,y in 0..1 across the screen
    // The point `screen.z` in front of the camera under a screen pixel (y up).
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the pixel (y up).
    Ray ScreenPointToRay(const Vector3& screen) const;

    // World point -> camera space (x right, y up, z forward).
    Vector3 WorldToCamera(const Vector3& world) const;

private:
    int pixelWidth_ = 0, pixelHeight_ = 0;
};

}  // namespace engine
