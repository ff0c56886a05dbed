/*
 * Answers ray and box queries against the Bullet world and gives access to the settings kept in
 * WorldImpl. A query checks its arguments, brings the world up to date through Synced, then hands
 * Bullet a callback that filters objects with Wanted and gathers raw hits. Those hits are turned
 * into colliders through ColliderOf, with each collider reported once. Queries therefore change
 * world state before they read it, whereas the settings go straight to WorldImpl without a sync.
 * With no PhysicsWorld, queries find nothing, getters give defaults and setters have no effect.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics_detail;

namespace {

// Returns null when there is no world, so callers must test the result before using it.
WorldImpl* Synced() {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) return nullptr;
    w->Sync();
    // a query sees every trigger, near a moving object or not
    w->Impl().UnparkTriggers();
    return &w->Impl();
}

// The world's own setting counts only for UseGlobal; Ignore and Collide override it.
bool HitsTriggers(const WorldImpl& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
}

// Decides from an object's record whether a query may report it. The mask is tested by bit: layer
// 3 passes a mask of 8, since 1 << 3 is 8. The & 31 keeps the shift within the width of an int.
bool Wanted(const ObjectInfo* info, int layerMask, bool triggers) {
    if (!info) return false;
    // a batch of static meshes is wanted when one of its parts may be; each hit is checked again
    if (info->batch) return (static_cast<uint32_t>(layerMask) & info->batch->layerBits) != 0;
    if (!info->solid && !info->trigger) return false;
    if (info->trigger && !triggers) return false;
    return (layerMask & (1 << (info->layer & 31))) != 0;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

// Gathers ray hits in one of two ways: the single nearest hit, or with `all` set, every accepted
// hit in whatever order Bullet finds them.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        btScalar fraction;
        btVector3 normal;
        int shapePart;
        int triangleIndex;
    };
    int layerMask = ~0;
    bool triggers = true;
    bool all = false;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask, triggers);
    }
    // The returned fraction tells Bullet how far along the ray it still has to look. Returning
    // m_closestHitFraction unchanged means "carry on as before"; returning a smaller one shortens
    // the search.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{r.m_collisionObject, r.m_hitFraction, n, -1, -1};
        if (r.m_localShapeInfo) {
            h.shapePart = r.m_localShapeInfo->m_shapePart;
            h.triangleIndex = r.m_localShapeInfo->m_triangleIndex;
        }
        if (const ObjectInfo* info = InfoOf(r.m_collisionObject); info && info->batch) {
            const ObjectInfo* part = WorldImpl::PartInfo(info, h.shapePart);
            // A batch passes needsCollision if any member's layer is in the mask, so the part
            // really hit is tested here. A refused part must not shorten the ray, or it would hide
            // a wanted collider behind it.
            if (!part || !Wanted(part, layerMask, triggers)) return m_closestHitFraction;
        }
        m_collisionObject = r.m_collisionObject;
        // The closest fraction is left alone here, since lowering it would make Bullet skip
        // everything farther along the ray.
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        if (hits.empty())
            hits.push_back(h);
        else if (r.m_hitFraction < hits[0].fraction)
            hits[0] = h;
        m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
        return r.m_hitFraction;
    }
};

// Casts the ray and turns Bullet's hits into RaycastHits, nearest first.
std::vector<RaycastHit> Cast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                             QueryTriggerInteraction q, bool all) {
    std::vector<RaycastHit> out;
    // NaN needs its own test because NaN <= 0 is false. An infinite distance is allowed and is cut
    // to a finite length below.
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance) || maxDistance <= 0) return out;
    float len = direction.Magnitude();
    // Guards the division by len that makes the direction a unit vector.
    if (len < 1e-12f) return out;
    WorldImpl* w = Synced();
    if (!w || w->world->getNumCollisionObjects() == 0) return out;
    Vector3 dir = direction / len;

    // an unlimited ray ends just past the farthest corner of everything in the world
    btVector3 mn, mx;
    // Bullet needs a finite end point. For a world box from -10 to 10 on each axis and a ray from
    // its centre, the farthest corner is about 17.3 away, so an infinite ray gets a length of
    // about 18.3.
    w->broadphase.getBroadphaseAabb(mn, mx);
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick min or max per axis: i = 5 gives max x, min y, max z.
        Vector3 corner{(i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z()};
        reach = std::max(reach, Vector3::Distance(origin, corner));
    }
    float length = std::min(maxDistance, reach + 1.0f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    RayCallback cb;
    cb.layerMask = layerMask;
    cb.triggers = HitsTriggers(*w, q);
    cb.all = all;
    w->world->rayTest(from, to, cb);

    // Nearest first is also what makes the duplicate check below keep the closest hit of each
    // collider.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    std::vector<const Collider*> seen;
    for (const auto& h : cb.hits) {
        const ObjectInfo* info = InfoOf(h.object);
        if (!info) continue;
        // on a body of several colliders the child index comes back as the triangle index; on a
        // batch of static meshes the part is the collider
        int child = info->batch ? h.shapePart : h.shapePart == -1 ? h.triangleIndex : -1;
        // A single shape without shape info leaves both numbers at -1, and so does child; a mesh
        // outside a batch has a part number of 0 or more, so its triangle number is not mistaken
        // for a child index.
        Collider* col = w->ColliderOf(h.object, child);
        // One collider can be hit several times, for instance where the ray enters and leaves a
        // mesh.
        if (!col || std::find(seen.begin(), seen.end(), col) != seen.end()) continue;
        seen.push_back(col);
        RaycastHit hit;
        // The fraction is of the cast length, not of maxDistance: 0.25 of a 20 unit ray is 5. As
        // dir has unit length, this holds whatever the length of the caller's direction.
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        Vector3 n = FromBt(h.normal).Normalized();
        // A mesh triangle hit from behind can give a normal pointing along the ray, so it is
        // turned to face the origin.
        if (Vector3::Dot(n, dir) > 0) n = -n;
        hit.normal = n;
        hit.collider = col;
        hit.gameObject = col->GetGameObject();
        hit.rigidbody = info->group ? info->group->component : nullptr;
        hit.layer = hit.gameObject->Layer();
        hit.tag = hit.gameObject->Tag();
        // Bullet numbers the triangles it was given, which need not match the component's list, so
        // the number is translated through triangleMap. Anything that isn't a mesh, or has no
        // entry there, keeps -1.
        if (const ColliderRecord* rec = WorldImpl::RecordOf(col); rec && rec->isMesh && h.shapePart >= 0 && h.triangleIndex >= 0 &&
                                       h.triangleIndex < static_cast<int>(rec->triangleMap.size()))
            hit.triangleIndex = rec->triangleMap[h.triangleIndex];
        out.push_back(std::move(hit));
        if (!all) break;
    }
    return out;
}

// Collects the colliders in contact with the probe object, which must be set as `query` before the
// test so that the two sides of a contact can be told apart.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query = nullptr;
    WorldImpl* w = nullptr;
    int layerMask = ~0;
    bool triggers = true;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int,
                             const btCollisionObjectWrapper* w1, int part1, int) override {
        // A positive distance is a gap. Bullet can report points that are near but not touching,
        // so a gap of 0.00005 counts as touch and one of 0.0002 does not.
        if (cp.getDistance() > 1e-4f) return 0;
        // The probe may come as either side of the contact, and the part number must be taken from
        // the same side as the object.
        const bool otherIs1 = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = otherIs1 ? w1 : w0;
        const btCollisionObject* o = other->getCollisionObject();
        if (const ObjectInfo* info = InfoOf(o); info && info->batch) {
            const int part = otherIs1 ? part1 : part0;
            const ObjectInfo* p = WorldImpl::PartInfo(info, part);
            if (!p || !Wanted(p, layerMask, triggers)) return 0;
            if (Collider* c = w->ColliderOf(o, part))
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
        int child = -1;
        // For a body of several colliders the wrapper carries the child shape, so its pointer is
        // matched against the parts to find which collider was touched. Standalone objects keep
        // -1.
        if (const ObjectInfo* info = InfoOf(o); info && info->body) {
            for (size_t i = 0; i < info->body->parts.size(); ++i)
                if (info->body->parts[i]->shape.get() == other->getCollisionShape()) child = static_cast<int>(i);
        }
        // Bullet reports several contact points per object, so a collider already found is not
        // added again.
        if (Collider* c = w->ColliderOf(o, child))
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

}  // namespace

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->Impl().gravity : Vector3(0, -9.81f, 0);
}

// The value lives in the world, so a call made before a world exists is not remembered.
void Physics::SetGravity(const Vector3& g) {
    if (!g.IsFinite()) {
        Log::Warning("[Physics] gravity must be a finite vector; ignored");
        return;
    }
    if (PhysicsWorld* w = PhysicsWorld::Get()) {
        w->Impl().gravity = g;
        // sleeping bodies would otherwise never notice
        for (auto& b : w->Impl().bodies)
            if (b->body && !b->builtKinematic) b->body->activate(true);
    }
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->Impl().queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Impl().queriesHitTriggers = hit;
}

float Physics::bounceThreshold() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->Impl().bounceThreshold : 2.0f;
}

void Physics::SetBounceThreshold(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        Log::Warning("[Physics] the bounce threshold must be a speed of 0 or more; ignored");
        return;
    }
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Impl().bounceThreshold = speed;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return !Cast(origin, direction, maxDistance, layerMask, q, false).empty();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    auto hits = Cast(origin, direction, maxDistance, layerMask, q, false);
    if (hits.empty()) return false;
    // Reached only on a hit; on a miss the caller's `hit` keeps its old contents.
    hit = std::move(hits[0]);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
    return Cast(origin, direction, maxDistance, layerMask, q, true);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& rotation, int layerMask, QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!center.IsFinite() || !halfExtents.IsFinite()) return out;
    WorldImpl* w = Synced();
    if (!w) return out;
    // Negative extents count by size and zero becomes a very thin box, so a flat query still has a
    // volume to test.
    Vector3 half{std::max(std::fabs(halfExtents.x), 1e-6f), std::max(std::fabs(halfExtents.y), 1e-6f),
                 std::max(std::fabs(halfExtents.z), 1e-6f)};
    btBoxShape box(ToBt(half));
    // Bullet takes the margin out of the box's half extents, so it must stay well below the
    // thinnest one: a half extent of 0.1 gives 0.02, while 1 gives the cap of 0.04.
    box.setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x, half.y, half.z})));
    // The probe is never added to the world. It and its shape live on the stack and are needed
    // only during contactTest.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(ToBt(rotation.Normalized()), ToBt(center)));
    OverlapCallback cb;
    cb.query = &probe;
    cb.w = w;
    cb.layerMask = layerMask;
    cb.triggers = HitsTriggers(*w, q);
    w->world->contactTest(&probe, cb);
    // Bullet's contact order is arbitrary; sorting by id gives callers a repeatable result.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
    return cb.found;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("[Physics] layers are 0 to 31; IgnoreLayerCollision(" + std::to_string(layer1) + ", " +
                   std::to_string(layer2) + ") ignored");
        return;
    }
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) return;
    auto& m = w->Impl().ignore;
    // Both rows are written to keep the matrix symmetric: for layers 3 and 5, row 3 gets bit 5
    // (32) and row 5 gets bit 3 (8). A layer paired with itself just sets the same bit twice.
    uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    bool was = (m[layer1] & b2) != 0;
    // Symmetry makes one row enough to know the old state, and an unchanged pair does not raise
    // matrixChanged.
    if (was == ignore) return;
    if (ignore) {
        m[layer1] |= b2;
        m[layer2] |= b1;
    } else {
        m[layer1] &= ~b2;
        m[layer2] &= ~b1;
    }
    w->Impl().matrixChanged = true;
}

// One row is enough to read. An invalid layer or a missing world reads as "not ignored", without a
// log message.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    PhysicsWorld* w = PhysicsWorld::Get();
    return w && (w->Impl().ignore[layer1] & (1u << layer2)) != 0;
}

}  // namespace engine
