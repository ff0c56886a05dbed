#pragma once
// What the 3D view draws: coloured triangle meshes, lines, trails and camera-facing sprites.
// Game code sets these as data; the renderers read them each frame.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/Vector.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Colours and light shared by every mesh of the 3D view.
class RenderSettings {
public:
    // Meshes that ask for it take their colour from their object's physics layer (the course's
    // surfaces are told apart by layer).
    static void SetLayerColor(int layer, Color c);
    static std::optional<Color> LayerColor(int layer);
    static void ClearLayerColors();
    static void SetLightDirection(const Vector3& towardsLight);  // normalised; default from above-front
    static Vector3 LightDirection();
    static void SetAmbient(float ambient);  // 0..1 share of light that every face gets
    static float Ambient();
};

// A named surface look shared by renderers (a ball's skin). The 3D view draws its colour; the
// texture and its offset are kept for the game (a scrolling texture moves the offset).
struct Material {
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Sprite> mainTexture;
    Vector2 mainTextureOffset;
};

class MeshRenderer : public CloneableComponent<MeshRenderer> {
public:
    std::shared_ptr<Material> material;  // when set, its colour is drawn instead of `color`
    std::vector<Vector3> vertices;  // local space
    std::vector<int> triangles;     // three indices per triangle, any winding (both sides draw)
    Color color = Color::white();
    bool visible = true;
    bool useLayerColor = false;     // colour from RenderSettings::LayerColor of the object's layer
    bool lit = true;                // shade faces by the light; off: flat colour

    Color EffectiveColor() const;
    void SetMesh(std::vector<Vector3> v, std::vector<int> t) {
        vertices = std::move(v);
        triangles = std::move(t);
    }
};

class LineRenderer : public CloneableComponent<LineRenderer> {
public:
    float width = 0.1f;  // world units
    Color color = Color::white();
    bool useWorldSpace = true;  // false: positions are in the object's local space

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int n) { positions_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    void SetPosition(int i, const Vector3& v) {
        if (i >= 0 && i < PositionCount()) positions_[static_cast<size_t>(i)] = v;
    }
    Vector3 GetPosition(int i) const {
        return i >= 0 && i < PositionCount() ? positions_[static_cast<size_t>(i)] : Vector3{};
    }
    void SetPositions(std::vector<Vector3> p) { positions_ = std::move(p); }
    const std::vector<Vector3>& Positions() const { return positions_; }
    std::vector<Vector3> WorldPositions() const;

private:
    std::vector<Vector3> positions_;
};

// Records where its object has been; points older than `time` fade out and are dropped.
class TrailRenderer : public CloneableComponent<TrailRenderer> {
public:
    struct Point {
        Vector3 position;
        double time;
    };
    float time = 1.5f;  // seconds a point lives
    float width = 0.3f; // at the head; narrows to zero at the tail
    Color color = Color::white();
    bool emitting = true;
    float minVertexDistance = 0.1f;

    void Clear() { points_.clear(); }
    const std::deque<Point>& Points() const { return points_; }
    void LateUpdate() override;
    // A trail shown when its object sets off (a shot's trail) starts where the object stands.
    void OnEnable() override { Record(); }
    void OnDisable() override { Clear(); }

private:
    void Record();
    std::deque<Point> points_;
};

// A sprite standing in the 3D view, always facing the camera (effects, markers).
class SpriteRenderer : public CloneableComponent<SpriteRenderer> {
public:
    std::shared_ptr<Sprite> sprite;  // null: a plain square of `color`
    Color color = Color::white();
    Vector2 size{1, 1};              // world units, times the object's scale
    bool visible = true;

    void SetSprite(const std::string& name);  // from SpriteLibrary; absent names leave it null
};

// A simple emitter of camera-facing sprites (sparks, splashes, dust). Particles fly straight
// from the emitter in random directions within a cone, fall by gravity and fade out.
class ParticleSystem : public CloneableComponent<ParticleSystem> {
public:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 1;
    };
    float duration = 1.0f;          // seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = true;        // starts when its object is shown
    float startLifetime = 1.0f;     // seconds each particle lives
    float startSpeed = 3.0f;        // world units per second
    float startSize = 0.5f;         // world units
    Color startColor = Color::white();
    float emissionRate = 20.0f;     // particles per second while emitting
    int burstCount = 0;             // particles at once when a cycle starts
    float coneAngle = 25.0f;        // degrees around the object's up direction
    float gravityModifier = 0.0f;   // times 9.81 downwards
    int maxParticles = 200;
    std::shared_ptr<Sprite> sprite; // null: plain squares of the colour
    // Off: particles keep their offset from the emitter and move with it, so an effect placed
    // right after it was shown still bursts where it stands.
    bool worldSpace = true;

    void Play();
    void Stop();   // no new particles; the living ones run out
    void Clear();  // removes every particle
    bool IsEmitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    float Time() const { return time_; }
    // Positions are world positions, or offsets from the emitter when not in world space.
    const std::vector<Particle>& Particles() const { return particles_; }
    Vector3 WorldPosition(const Particle& p) const;
    void Simulate(float dt);  // one step; Update calls it with the frame time

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Emit(int count);
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float time_ = 0, pending_ = 0;
    RandomSource random_{12345};
};

// Simple shapes for game objects that need a body (ball, golfer, markers), in local space.
namespace mesh {
void Box(MeshRenderer& r, const Vector3& size, const Vector3& centre = {});
void Sphere(MeshRenderer& r, float radius, int segments = 12, const Vector3& centre = {});
void Cylinder(MeshRenderer& r, float radius, float height, int segments = 12, const Vector3& base = {});
// A flat rectangle on the x-z plane, centred on `centre`.
void Plane(MeshRenderer& r, float sizeX, float sizeZ, const Vector3& centre = {});
}  // namespace mesh

}  // namespace engine
