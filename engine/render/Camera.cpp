/*
 * Maps points between the world, camera space and the screen, and finds the cameras to draw with.
 * World points are first turned into camera space, then scaled by the focal length and divided by
 * depth; the screen-to-world methods undo those steps. Pixel sizes come from SetPixelSize or, when
 * unset, from Screen.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
float FocalY(const Camera& c) {
    // The clamp keeps the tangent finite and above zero. A field of view of 90 gives 1, and 60
    // gives about 1.73.
    float fov = Mathf::Clamp(c.fieldOfView, 1.0f, 179.0f);
    return 1.0f / std::tan(fov * 0.5f * Mathf::Deg2Rad);
}
}  // namespace

std::vector<Camera*> Camera::AllActive() {
    std::vector<Camera*> out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->Enabled()) out.push_back(c);
    return out;
}

Camera* Camera::Main() {
    auto all = AllActive();
    for (Camera* c : all)
        if (c->GetGameObject()->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

int Camera::PixelWidth() const { return pixelWidth_ > 0 ? pixelWidth_ : Screen::Width(); }
int Camera::PixelHeight() const { return pixelHeight_ > 0 ? pixelHeight_ : Screen::Height(); }

Vector3 Camera::WorldToCamera(const Vector3& world) const {
    const Transform* t = GetTransform();
    return Quaternion::Inverse(t->Rotation()) * (world - t->Position());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 v = WorldToCamera(world);
    float f = FocalY(*this);
    // Points on the eye plane have no projection; keep them finite and far off screen.
    float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    float nx = f / Aspect() * v.x / z;
    float ny = f * v.y / z;
    // x and y go from -1..1 to 0..1, while z keeps the true depth, so a caller can tell points
    // behind the camera by its sign.
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * PixelWidth(), vp.y * PixelHeight(), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    float f = FocalY(*this);
    float nx = screen.x / PixelWidth() * 2 - 1;
    float ny = screen.y / PixelHeight() * 2 - 1;
    Vector3 v{nx * Aspect() / f * screen.z, ny / f * screen.z, screen.z};
    const Transform* t = GetTransform();
    return t->Position() + t->Rotation() * v;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    float f = FocalY(*this);
    float nx = screen.x / PixelWidth() * 2 - 1;
    float ny = screen.y / PixelHeight() * 2 - 1;
    Vector3 dirView{nx * Aspect() / f, ny / f, 1.0f};
    const Transform* t = GetTransform();
    Vector3 dir = t->Rotation() * dirView;
    // dir has a depth of 1 before rotation, so this start lies on the near plane for every pixel,
    // not just the centre one.
    return Ray(t->Position() + dir * nearClipPlane, dir);
}

}  // namespace engine
