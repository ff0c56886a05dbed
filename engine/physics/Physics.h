#pragma once
// The physics queries and settings game code uses: gravity, ray casts, box overlap, the layer matrix.
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// How a query treats trigger colliders. UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;                   // world point where the ray meets the collider
    Vector3 normal;                  // surface normal there (unit length, facing the ray)
    float distance = 0;              // from the ray origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    GameObject* gameObject = nullptr;  // the collider's object
    int layer = 0;                   // the collider's object's layer
    std::string tag;                 // the collider's object's tag
    int triangleIndex = -1;          // index of the triangle hit on a MeshCollider, else -1
};

class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kAllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);  // default (0, -9.81, 0)

    // Whether queries hit triggers when asked with UseGlobal (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Relative speeds below this do not bounce (default 2). Keeps resting bodies from jittering.
    static float bounceThreshold();
    static void SetBounceThreshold(float speed);

    // First hit along the ray. `direction` need not be unit length; a zero or non-finite ray hits
    // nothing. A ray that starts inside a sphere or box does not hit it; triangle meshes are hit
    // from either side.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kAllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first (one hit per collider).
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the box, in creation order, each once.
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& rotation = Quaternion::identity(),
                                             int layerMask = kAllLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // The collision matrix of the 32 layers (symmetric). Ignored pairs neither touch nor trigger.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace engine
