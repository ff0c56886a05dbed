/*
 * Holds the logic behind the drawable components: shared lighting and layer colours, recorded
 * trails, simulated particles and generated meshes. Nothing here draws; the components only keep
 * data up to date for a renderer to read. Lighting lives in the current engine's service registry,
 * so every setter and getter works on whichever engine is current. Trails and particles advance
 * through the component callbacks, and disabling a particle system stops and empties it.
 */
#include "engine/render/Renderers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceRegistry.h"

namespace engine {

namespace {
// The current engine's lighting and layer colours.
struct Lighting {
    std::map<int, Color> palette;
    Vector3 light = Vector3(0.3f, 1.0f, -0.5f).Normalized();
    float ambient = 0.45f;
};
Lighting& Settings() { return ServiceRegistry::Current().Get<Lighting>(); }
std::map<int, Color>& Palette() { return Settings().palette; }
}  // namespace

void RenderSettings::SetLayerColor(int layer, Color c) { Palette()[layer] = c; }
std::optional<Color> RenderSettings::LayerColor(int layer) {
    auto it = Palette().find(layer);
    if (it == Palette().end()) return std::nullopt;
    return it->second;
}
void RenderSettings::ClearLayerColors() { Palette().clear(); }
void RenderSettings::SetLightDirection(const Vector3& d) {
    Vector3 n = d.Normalized();
    // A normalised vector has a squared length near 1, so this rejects a zero or NaN direction and
    // keeps the previous light.
    if (n.SqrMagnitude() > 0.5f) Settings().light = n;
}
Vector3 RenderSettings::LightDirection() { return Settings().light; }
// Clamp01 alone is not relied on for NaN or infinity; those give the default 0.45.
void RenderSettings::SetAmbient(float a) { Settings().ambient = Mathf::Clamp01(std::isfinite(a) ? a : 0.45f); }
float RenderSettings::Ambient() { return Settings().ambient; }

// The material wins over the layer colour, which wins over the component's own colour. A layer
// without an entry falls through to that last one.
Color MeshRenderer::EffectiveColor() const {
    if (material) return material->color;
    if (useLayerColor && GetGameObject())
        if (auto c = RenderSettings::LayerColor(GetGameObject()->Layer())) return *c;
    return color;
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    // Without a transform there is nothing to convert by, so the points are returned as stored.
    if (useWorldSpace || !GetTransform()) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (auto& p : positions_) out.push_back(GetTransform()->TransformPoint(p));
    return out;
}

void TrailRenderer::LateUpdate() { Record(); }

// Points are kept oldest first, so expiry only has to look at the front. It runs before the
// emitting test, which lets a trail that stopped emitting go on shrinking.
void TrailRenderer::Record() {
    Engine* e = Engine::Current();
    if (!e || !GetTransform()) return;
    double now = e->TimeSinceStart();
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    if (!emitting) return;
    Vector3 p = GetTransform()->Position();
    if (!p.IsFinite()) return;
    // A new point is added only after enough movement. With the default 0.1, a move of 0.04 just
    // refreshes the newest point's time and leaves its position, so small steps add up until they
    // reach the limit.
    if (points_.empty() || Vector3::Distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
    else
        points_.back().time = now;  // the head stays fresh while the object rests
    // A very long trail is thinned from its tail so a stuck emitter cannot grow it without end.
    while (points_.size() > 2048) points_.pop_front();
}

void SpriteRenderer::SetSprite(const std::string& name) { sprite = SpriteLibrary::Find(name); }

// Does nothing while already emitting, so repeated calls neither restart the cycle nor add a
// burst.
void ParticleSystem::Play() {
    if (!emitting_) {
        time_ = 0;
        pending_ = 0;
        emitting_ = true;
        Emit(burstCount);
    }
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
    Clear();
}

void ParticleSystem::Update() {
    if (Engine* e = Engine::Current()) Simulate(e->DeltaTime());
}

// Adds up to `count` particles and stops at maxParticles; the surplus is dropped, not postponed. A
// zero or negative count adds none.
void ParticleSystem::Emit(int count) {
    if (!GetTransform()) return;
    const Vector3 origin = worldSpace ? GetTransform()->Position() : Vector3{};
    const Quaternion rot = GetTransform()->Rotation();
    // The angle is measured from the axis: 0 sends everything straight up, 90 covers the upper
    // half of a sphere and 180 the whole of it.
    const float cone = Mathf::Clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        // A direction inside the cone around local up, evenly over the cap's area.
        float cosT = 1 - random_.Value() * (1 - std::cos(cone));
        // Rounding can push 1 - cosT * cosT slightly below zero, which would make the square root
        // NaN.
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = random_.Value() * 2 * Mathf::PI;
        Vector3 dir = rot * Vector3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.lifetime = std::max(0.01f, startLifetime);
        p.size = startSize;
        particles_.push_back(p);
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (worldSpace || !GetTransform()) return p.position;
    // Only the emitter's position is added. Its rotation was already applied to the velocity in
    // Emit, so turning the emitter later does not swing living particles.
    return GetTransform()->Position() + p.position;
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0)) return;
    const Vector3 g = Vector3(0, -9.81f, 0) * gravityModifier;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so each step moves with the speed reached at its end.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Living particles have moved and expired by now, so stopping emission lets them run out, and
    // new ones start at age 0 with room freed under the limit.
    if (!emitting_) return;
    time_ += dt;
    pending_ += dt * std::max(0.0f, emissionRate);
    // Whole particles are emitted and the fraction is carried over. At 20 per second and steps of
    // 0.02 s, pending_ grows by 0.4, so the third step reaches 1.2, emits one and keeps about 0.2.
    int n = static_cast<int>(pending_);
    pending_ -= static_cast<float>(n);
    Emit(n);
    if (time_ >= duration) {
        // The time past the end carries into the next cycle: 1.25 with a duration of 1 becomes
        // 0.25. A step spanning several cycles still gives one burst. A duration of 0 ends
        // emission even when looping, which also keeps fmod from dividing by zero.
        if (loop && duration > 0) {
            time_ = std::fmod(time_, duration);
            Emit(burstCount);
        } else {
            emitting_ = false;
        }
    }
}

namespace mesh {

void Box(MeshRenderer& r, const Vector3& s, const Vector3& c) {
    float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    // Corners 0 to 3 go around the low-z face and 4 to 7 around the high-z face in the same order,
    // so corner i + 4 lies opposite corner i. The index list depends on this.
    r.vertices = {{c.x - x, c.y - y, c.z - z}, {c.x + x, c.y - y, c.z - z}, {c.x + x, c.y + y, c.z - z},
                  {c.x - x, c.y + y, c.z - z}, {c.x - x, c.y - y, c.z + z}, {c.x + x, c.y - y, c.z + z},
                  {c.x + x, c.y + y, c.z + z}, {c.x - x, c.y + y, c.z + z}};
    r.triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                   3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
}

void Sphere(MeshRenderer& r, float radius, int segments, const Vector3& c) {
    int seg = segments < 4 ? 4 : (segments > 64 ? 64 : segments);
    // There are rings + 1 rows of vertices from the top pole to the bottom one. With 12 segments
    // that is 7 rings, 8 rows and 96 vertices.
    int rings = seg / 2 + 1;
    r.vertices.clear();
    r.triangles.clear();
    for (int i = 0; i <= rings; ++i) {
        float phi = Mathf::PI * i / rings;
        for (int j = 0; j < seg; ++j) {
            float th = 2 * Mathf::PI * j / seg;
            r.vertices.push_back({c.x + radius * std::sin(phi) * std::cos(th), c.y + radius * std::cos(phi),
                                  c.z + radius * std::sin(phi) * std::sin(th)});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < seg; ++j) {
            // The modulo joins the last column to the first. Each pole is a full row of coinciding
            // points, so one triangle of every quad there has no area.
            int a = i * seg + j, b = i * seg + (j + 1) % seg, d = (i + 1) * seg + j, e = (i + 1) * seg + (j + 1) % seg;
            r.triangles.insert(r.triangles.end(), {a, b, e, a, e, d});
        }
}

void Cylinder(MeshRenderer& r, float radius, float height, int segments, const Vector3& b) {
    int seg = segments < 3 ? 3 : (segments > 64 ? 64 : segments);
    r.vertices.clear();
    r.triangles.clear();
    for (int j = 0; j < seg; ++j) {
        float th = 2 * Mathf::PI * j / seg;
        float x = b.x + radius * std::cos(th), z = b.z + radius * std::sin(th);
        r.vertices.push_back({x, b.y, z});
        r.vertices.push_back({x, b.y + height, z});
    }
    // Side vertices alternate bottom and top, and the two cap centres follow them. With 12
    // segments the sides use 0 to 23, the bottom centre is 24 and the top centre 25.
    int bottom = static_cast<int>(r.vertices.size());
    r.vertices.push_back(b);
    r.vertices.push_back({b.x, b.y + height, b.z});
    for (int j = 0; j < seg; ++j) {
        int a0 = 2 * j, a1 = 2 * j + 1, b0 = 2 * ((j + 1) % seg), b1 = b0 + 1;
        r.triangles.insert(r.triangles.end(), {a0, b0, b1, a0, b1, a1, bottom, b0, a0, bottom + 1, a1, b1});
    }
}

void Plane(MeshRenderer& r, float sx, float sz, const Vector3& c) {
    float x = sx / 2, z = sz / 2;
    r.vertices = {{c.x - x, c.y, c.z - z}, {c.x + x, c.y, c.z - z}, {c.x + x, c.y, c.z + z}, {c.x - x, c.y, c.z + z}};
    r.triangles = {0, 2, 1, 0, 3, 2};
}

}  // namespace mesh

}  // namespace engine
