/*
 * Keeps a Bullet world in step with the engine's Rigidbody and Collider components and reports
 * contacts back to game objects. Components register records, and Sync compares these with what
 * was last built and rebuilds the shapes, objects and bodies that differ. Step runs Sync, applies
 * the gathered forces, takes one Bullet step, writes poses back and sends contact messages. Solid
 * colliders under a rigid body become parts of its shape; triggers and colliders without a body
 * get objects of their own, or share a merged static mesh. A Bullet object has to leave the world
 * before the shape or record it points to is freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {
namespace physics_detail {
namespace {

// A contact point this close (or closer) counts as touching; a pair that touched stays in
// contact until Bullet drops its last point, so a rolling or resting body never flickers.
constexpr btScalar kTouchDistance = 1e-3f;

}  // namespace

// Bullet looks for a body's triangles within the mesh's margin of the body's bounds. With no
// margin a sphere resting exactly on a mesh (as the solver leaves it) loses its contact whenever
// rounding lifts it by a hair, and drops for a step. Spheres touch the triangles themselves
// whatever the margin; other shapes rest this much above the surface.
const btScalar kMeshMargin = 0.005f;

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Replaces NaN and infinity, but lets negative numbers through, so callers clamp the range
// themselves.
float SafeScalar(float v, float fallback) { return Finite(v) ? v : fallback; }

// The values a material gives a Bullet object (see WorldImpl::ApplyMaterial).
struct MaterialValues {
    btScalar friction, restitution;
    // Held as plain ints because they travel in the two user index slots of a Bullet object.
    int frictionCombine, bounceCombine;
};

// Cleans the values of a material: a friction of -1 becomes 0, a NaN friction becomes 0.6, a
// bounciness of 1.5 becomes 1 and a NaN bounciness becomes 0.
MaterialValues ValuesOf(const PhysicsMaterial& m) {
    return {std::max(0.0f, SafeScalar(m.friction, 0.6f)), std::clamp(SafeScalar(m.bounciness, 0.0f), 0.0f, 1.0f),
            static_cast<int>(m.frictionCombine), static_cast<int>(m.bounceCombine)};
}

// Reads back what ApplyMaterial stored: the first user index is the friction mode, the second the
// bounce mode.
MaterialValues ValuesOf(const btCollisionObject* o) {
    return {o->getFriction(), o->getRestitution(), o->getUserIndex(), o->getUserIndex2()};
}

// When the two sides ask for different modes, the one with the higher enum value wins, whichever
// side it is on. Clamping to 0..3 first also covers an object that was given no material, whose
// user index is Bullet's default of -1. With 0.4 and 0.8, Average gives 0.6 and Multiply gives
// 0.32.
btScalar Combine(btScalar a, btScalar b, int modeA, int modeB) {
    int mode = std::max(std::clamp(modeA, 0, 3), std::clamp(modeB, 0, 3));
    switch (static_cast<PhysicsMaterialCombine>(mode)) {
        case PhysicsMaterialCombine::Minimum: return std::min(a, b);
        case PhysicsMaterialCombine::Multiply: return a * b;
        case PhysicsMaterialCombine::Maximum: return std::max(a, b);
        case PhysicsMaterialCombine::Average: break;
    }
    return (a + b) * 0.5f;
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    btScalar f = Combine(a->getFriction(), b->getFriction(), a->getUserIndex(), b->getUserIndex());
    // Inputs have no upper limit, so the result needs one: 5 and 5 under Multiply make 25, which
    // is cut to 10.
    return std::clamp(f, btScalar(0), btScalar(10));
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    btScalar r = Combine(a->getRestitution(), b->getRestitution(), a->getUserIndex2(), b->getUserIndex2());
    return std::clamp(r, btScalar(0), btScalar(1));
}

// A point on a batch of static meshes combines the materials of the part it touches, as it would
// have with that mesh as an object of its own.
void CombinePartMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0,
                          const btCollisionObjectWrapper* w1, int part1) {
    const ObjectInfo* i0 = InfoOf(w0->getCollisionObject());
    const ObjectInfo* i1 = InfoOf(w1->getCollisionObject());
    const bool b0 = i0 && i0->batch, b1 = i1 && i1->batch;
    // With no batch on either side, the values Bullet worked out through the two combine hooks
    // before this call are already right.
    if (!b0 && !b1) return;
    auto values = [](const btCollisionObjectWrapper* w, const ObjectInfo* info, bool batch, int part) {
        // A part with no member falls back to the material on the batch object, which BuildBatch
        // takes from the first member.
        if (batch)
            if (const ColliderRecord* m = info->batch->Member(part)) return ValuesOf(m->material);
        return ValuesOf(w->getCollisionObject());
    };
    const MaterialValues a = values(w0, i0, b0, part0), b = values(w1, i1, b1, part1);
    cp.m_combinedFriction =
        std::clamp(Combine(a.friction, b.friction, a.frictionCombine, b.frictionCombine), btScalar(0), btScalar(10));
    cp.m_combinedRestitution = std::clamp(
        Combine(a.restitution, b.restitution, a.bounceCombine, b.bounceCombine), btScalar(0), btScalar(1));
}

// While Bullet tests a mesh, the wrapper's shape is one triangle and the mesh is the shape of the
// object behind it. The type test on that root shape has to come before the cast, and a mesh
// without an info map has no edge data to smooth with.
bool IsSmoothedMesh(const btCollisionObjectWrapper* w) {
    if (w->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return false;
    const btCollisionShape* root = w->getCollisionObject()->getCollisionShape();
    return root->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
           static_cast<const btBvhTriangleMeshShape*>(root)->getTriangleInfoMap() != nullptr;
}

// Once Bullet has turned a seam contact's normal into the triangle's own, a sphere's contact point
// still sits where the edge touched it, off the line through its centre; with the ball spinning,
// that lever arm turns its spin into a kick off the ground. The point is put back under the centre,
// on the triangle's plane.
void ProjectSphereOnPlane(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh,
                          const btCollisionObjectWrapper* sphere, bool meshIsB) {
    if (sphere->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;
    // The cast holds because the caller has passed IsSmoothedMesh, which accepts a triangle shape
    // and nothing else.
    const auto* tri = static_cast<const btTriangleShape*>(mesh->getCollisionShape());
    btScalar r = static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
    btVector3 c = sphere->getWorldTransform().getOrigin();
    btVector3 p0 = mesh->getWorldTransform() * tri->m_vertices1[0];
    btVector3 n = meshIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;  // from the mesh to the sphere
    // Signed height of the sphere's centre over the triangle's plane. With a radius of 0.5 and a
    // height of 0.49 the distance becomes -0.01, a slight overlap, and the two points lie 0.5 and
    // 0.49 below the centre along the normal.
    btScalar h = (c - p0).dot(n);
    btVector3 onSphere = c - n * r;
    btVector3 onMesh = c - n * h;
    cp.m_distance1 = h - r;
    const btCollisionObjectWrapper* a = meshIsB ? sphere : mesh;
    const btCollisionObjectWrapper* b = meshIsB ? mesh : sphere;
    cp.m_positionWorldOnA = meshIsB ? onSphere : onMesh;
    cp.m_positionWorldOnB = meshIsB ? onMesh : onSphere;
    // Bullet works out the world positions of a kept point again from its local ones, so these
    // must change as well or the old point would come back. They are relative to the whole object,
    // not to a child of a compound, hence the object's transform and not the wrapper's.
    cp.m_localPointA = a->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = b->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

// Bullet's edge fix expects the mesh to be the second body of the point; when it is the first,
// the point is mirrored for the call and mirrored back.
bool SmoothInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                         const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Done ahead of the edge work and for any mesh that raises this callback, smoothed or not.
    CombinePartMaterials(cp, w0, part0, w1, part1);
    // Remembered to tell whether Bullet changed the normal. A contact inside a triangle keeps its
    // normal, and its point is then left where it is.
    const btVector3 before = cp.m_normalWorldOnB;
    if (IsSmoothedMesh(w1)) {
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
        if (cp.m_normalWorldOnB != before) ProjectSphereOnPlane(cp, w1, w0, true);
    } else if (IsSmoothedMesh(w0)) {
        btManifoldPoint t = cp;
        std::swap(t.m_localPointA, t.m_localPointB);
        std::swap(t.m_positionWorldOnA, t.m_positionWorldOnB);
        t.m_normalWorldOnB = -cp.m_normalWorldOnB;
        btAdjustInternalEdgeContacts(t, w0, w1, part0, index0);
        cp.m_normalWorldOnB = -t.m_normalWorldOnB;
        // Bullet's fix rewrites the normal and the point on the second body. In the mirrored copy
        // that is the mesh, so those results go back to side A here, and the point on the other
        // body is left alone.
        cp.m_positionWorldOnA = t.m_positionWorldOnB;
        cp.m_localPointA = t.m_localPointB;
        if (cp.m_normalWorldOnB != before) ProjectSphereOnPlane(cp, w0, w1, false);
    }
    return true;
}

}  // namespace

void WorldImpl::InstallCallbacks() {
    // process-wide hooks of Bullet; they only read the two objects, so every world can share them
    gContactAddedCallback = SmoothInternalEdges;
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
}

// ---------------------------------------------------------------- world

WorldImpl::WorldImpl() {
    InstallCallbacks();
    // Bullet keeps plain pointers to these four members, so they must outlive the world. The
    // destructor therefore resets the world itself, before the members go.
    world = std::make_unique<GameDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, 0, 0));  // gravity is applied with the other forces, per body
    world->setForceUpdateAllAabbs(false);   // static objects update their bounds when they move
    // The filter asks its owner about a pair, so the owner is set before the filter is installed.
    filter.owner = this;
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
    world->getDispatchInfo().m_useContinuous = true;
}

WorldImpl::~WorldImpl() {
    // Bodies go first, as their Bullet shapes belong to the collider records freed further down.
    // Clearing record_ keeps a component that outlives this world from reaching a freed record.
    // Motion is not copied back, since nothing will be rebuilt from it.
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b, false);
        b->component->record_ = nullptr;
    }
    for (auto& c : colliders) {
        RemoveStandalone(*c);
        c->component->record_ = nullptr;
    }
    for (auto& b : batches) TakeOutBatch(*b);
    // The Bullet objects have been taken out of the world by now, so freeing the records that own
    // them leaves no dangling pointer in it.
    bodies.clear();
    colliders.clear();
    batches.clear();
    world.reset();
}

// Bullet asks this when the bounds of two objects start to overlap and then keeps the answer with
// the pair. A change of layer, trigger flag or motion therefore takes effect by removing the
// object and adding it again, which Sync does.
bool WorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const ObjectInfo* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Objects that carry no ObjectInfo are judged by Bullet's own group and mask bits.
    if (!a || !b)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    return owner->Collides(*a, *b);
}

bool WorldImpl::Collides(const ObjectInfo& a, const ObjectInfo& b) const {
    // A body without any collider is neither solid nor trigger, so its placeholder shape meets
    // nothing.
    if ((!a.solid && !a.trigger) || (!b.solid && !b.trigger)) return false;
    // A body and the triggers that ride on it share a group and must not report each other. Static
    // objects have a null group, which is not counted as a match.
    if (a.group && a.group == b.group) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    if (a.motion == Motion::Dynamic || b.motion == Motion::Dynamic) return true;
    // two bodies that nothing pushes only meet through a trigger, and only when one of them moves
    return (a.trigger || b.trigger) && (a.motion == Motion::Kinematic || b.motion == Motion::Kinematic);
}

// Registers a record without building anything. Its chain is still empty, so the next Sync sees it
// as reparented, looks for its body and builds the shape.
ColliderRecord* WorldImpl::AddCollider(Collider* c) {
    auto r = std::make_unique<ColliderRecord>();
    r->component = c;
    r->world = this;
    // Bodies, colliders and batches draw on one counter, so an id names one object in a contact
    // pair key and fixes the order of the pair.
    r->info.id = nextId++;
    r->info.collider = r.get();
    r->info.gameObject = c->GetGameObject();
    r->transform = r->info.gameObject->GetTransform();
    // The record sits behind a unique_ptr, so this address stays valid when the vector grows. The
    // info struct and Bullet's user pointers rely on that.
    ColliderRecord* raw = r.get();
    colliders.push_back(std::move(r));
    return raw;
}

void WorldImpl::RemoveCollider(ColliderRecord* r) {
    if (!r) return;
    RemoveStandalone(*r);
    if (r->owner) {
        // the body still points at this collider's shape
        RemoveBodyFromWorld(*r->owner, true);
        // The next Sync rebuilds the body from the colliders that are left, with the velocity and
        // sleep state saved just above.
        r->owner->dirty = true;
        auto& parts = r->owner->parts;
        parts.erase(std::remove(parts.begin(), parts.end(), r), parts.end());
    }
    r->component->record_ = nullptr;
    // Frees the record, so r must not be used after this.
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [r](auto& p) { return p.get() == r; }),
                    colliders.end());
}

BodyRecord* WorldImpl::AddBody(Rigidbody* rb) {
    auto b = std::make_unique<BodyRecord>();
    b->component = rb;
    b->world = this;
    b->info.id = nextId++;
    b->info.body = b.get();
    // The body is its own group; a trigger below it gets the same pointer in Sync, which is how
    // Collides knows that they belong together.
    b->info.group = b.get();
    b->info.gameObject = rb->GetGameObject();
    BodyRecord* raw = b.get();
    bodies.push_back(std::move(b));
    // A new body may be nearer to some collider than the one found before. The new epoch makes
    // Sync search again for every collider.
    ++bodyEpoch;
    return raw;
}

void WorldImpl::RemoveBody(BodyRecord* b) {
    if (!b) return;
    RemoveBodyFromWorld(*b, false);
    // A record can point to the body in three ways: as a part of its shape, as the nearest body
    // above it, and as its group. All three are cleared before the body is freed.
    for (auto& c : colliders) {
        if (c->owner == b) c->owner = nullptr;
        if (c->ownerBody == b) {
            c->ownerBody = nullptr;
            c->ownerLink = -1;
        }
        if (c->info.group == b) {
            // a trigger that moved with this body becomes static
            RemoveStandalone(*c);
            c->info.group = nullptr;
        }
    }
    Rigidbody* rb = b->component;
    rb->record_ = nullptr;
    // Set on the component because RemoveBodyFromWorld was told not to save the motion. If the
    // component registers again, it starts from rest.
    rb->velocity_ = rb->angularVelocity_ = Vector3::zero();
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [b](auto& p) { return p.get() == b; }), bodies.end());
    ++bodyEpoch;
}

// The offset is turned but not scaled, because BuildShape has already put the scale into
// localCenter. An object at (5, 0, 0) turned by 180 degrees about z, with an offset of (0, 1, 0),
// gives a pose at (5, -1, 0).
btTransform WorldImpl::ObjectPose(const Transform* t, const Vector3& localOffset) const {
    Quaternion q = t->Rotation();
    Vector3 p = t->Position() + q * localOffset;
    return btTransform(ToBt(q), ToBt(p));
}

void WorldImpl::ApplyMaterial(btCollisionObject& o, const PhysicsMaterial& m) const {
    const MaterialValues v = ValuesOf(m);
    o.setFriction(v.friction);
    o.setRestitution(v.restitution);
    o.setUserIndex(v.frictionCombine);
    o.setUserIndex2(v.bounceCombine);
}

// ---------------------------------------------------------------- shapes

void WorldImpl::BuildShape(ColliderRecord& r) {
    // Freed from the outside in: the mesh shape points to the array, and the array points into the
    // vertex and index vectors. The caller must already have removed any Bullet object that uses
    // the old shape.
    r.shape.reset();
    r.edgeInfo.reset();
    r.meshArray.reset();
    r.meshVertices.clear();
    r.meshIndices.clear();
    r.triangleMap.clear();
    r.isMesh = false;
    r.localCenter = Vector3::zero();
    Collider* c = r.component;
    GameObject* go = c->GetGameObject();
    Vector3 scale = go->GetTransform()->LossyScale();
    // Sizes need a scale without sign, while centres and mesh vertices below use the signed one,
    // so that a mirrored object mirrors them too.
    Vector3 absScale{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (!absScale.IsFinite()) absScale = Vector3::one();

    if (auto* s = dynamic_cast<SphereCollider*>(c)) {
        float radius = s->radius;
        if (!Finite(radius) || radius < 0) {
            Log::Warning("[Physics] the sphere collider of '" + go->Name() + "' has a bad radius; using 0");
            radius = 0;
        }
        // A Bullet sphere cannot be stretched, so the largest axis counts: radius 0.5 under a
        // scale of (1, 2, 3) becomes 1.5.
        radius *= std::max({absScale.x, absScale.y, absScale.z});
        r.shape = std::make_unique<btSphereShape>(std::max(radius, 1e-6f));
        if (s->center.IsFinite()) r.localCenter = Vector3::Scale(s->center, scale);
    } else if (auto* b = dynamic_cast<BoxCollider*>(c)) {
        Vector3 size = b->size;
        if (!size.IsFinite() || size.x < 0 || size.y < 0 || size.z < 0) {
            Log::Warning("[Physics] the box collider of '" + go->Name() + "' has a bad size; using 0");
            size = Vector3::zero();
        }
        Vector3 half = Vector3::Scale(size, absScale) * 0.5f;
        half = {std::max(half.x, 1e-6f), std::max(half.y, 1e-6f), std::max(half.z, 1e-6f)};
        // The margin set next is a fifth of the smallest half extent, up to 0.04: a half extent of
        // 0.1 gives 0.02, and one of 0.5 gives 0.04.
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // the default margin rounds the corners of small boxes away
        box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x, half.y, half.z})));
        r.shape = std::move(box);
        if (b->center.IsFinite()) r.localCenter = Vector3::Scale(b->center, scale);
    } else if (auto* m = dynamic_cast<MeshCollider*>(c)) {
        r.isMesh = true;
        const auto& verts = m->vertices();
        const auto& tris = m->triangles();
        r.meshVertices.reserve(verts.size() * 3);
        // The scale is baked into the vertices, so a change of scale means a new shape. That is
        // why Sync makes the scale part of the key.
        for (const Vector3& v : verts) {
            Vector3 sv = Vector3::Scale(v, scale);
            r.meshVertices.push_back(sv.x);
            r.meshVertices.push_back(sv.y);
            r.meshVertices.push_back(sv.z);
        }
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The test that follows uses the squared length of the cross product, which is twice
            // the area. A limit of 1e-16 thus drops triangles whose doubled area is below 1e-8.
            Vector3 a = Vector3::Scale(verts[tris[t]], scale), bb = Vector3::Scale(verts[tris[t + 1]], scale),
                    cc = Vector3::Scale(verts[tris[t + 2]], scale);
            // a triangle without area has no normal and would spoil the seam smoothing
            if (Vector3::Cross(bb - a, cc - a).SqrMagnitude() < 1e-16f) continue;
            r.meshIndices.insert(r.meshIndices.end(), {tris[t], tris[t + 1], tris[t + 2]});
            // Maps a triangle as Bullet numbers it to its number in the source mesh. If the second
            // of three triangles is dropped, the map is {0, 2}.
            r.triangleMap.push_back(static_cast<int>(t / 3));
        }
        // A mesh with no usable triangle keeps a null shape; AddStandalone and BuildBody both pass
        // over it.
        if (!r.meshIndices.empty()) {
            // Bullet does not copy these arrays, so meshIndices and meshVertices must stay
            // unchanged for as long as the shape lives.
            r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(verts.size()), r.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            auto bvh = std::make_unique<btBvhTriangleMeshShape>(r.meshArray.get(), true, true);
            bvh->setMargin(kMeshMargin);
            // btGenerateInternalEdgeInfo also attaches the map to the shape. That is what
            // IsSmoothedMesh looks for, and the record has to keep the map alive along with the
            // shape.
            r.edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(bvh.get(), r.edgeInfo.get());
            r.shape = std::move(bvh);
        }
    }
    // Set even when no shape came out, so that a bad mesh is not built again at each Sync, but
    // only once its key changes.
    r.hasShape = true;
}

void WorldImpl::AddStandalone(ColliderRecord& r) {
    // Harmless to call twice: a record that already has an object or a batch is left as it is.
    if (!r.shape || r.object || r.batch) return;
    Collider* c = r.component;
    // an object placed at a non-finite position joins the world once it has a real place
    if (!c->GetGameObject()->GetTransform()->Position().IsFinite()) return;
    // A batched mesh gets no object of its own. It reaches the world when BuildBatches runs at the
    // end of the collider pass.
    if (Batchable(r)) {
        JoinBatch(r);
        return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(r.shape.get());
    o->setUserPointer(&r.info);
    int flags = 0;
    if (r.info.motion == Motion::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    } else {
        // A collider that moves but still gets its own object is a trigger riding on a body. It is
        // kinematic even when the body is dynamic, because PlaceStandalone moves it and forces
        // must not.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Bullet calls the contact-added hook for a pair only if one of its objects has this flag.
    // Without it the seams of the mesh would not be smoothed.
    if (r.isMesh && !c->isTrigger) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    o->setCollisionFlags(flags);
    ApplyMaterial(*o, c->material);
    btTransform pose = ObjectPose(c->GetGameObject()->GetTransform(), r.localCenter);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    // A static object may sleep for good. One that moves is kept awake, so that its bounds and
    // overlaps go on being updated.
    if (r.info.motion == Motion::Static)
        o->forceActivationState(ISLAND_SLEEPING);
    else
        o->forceActivationState(DISABLE_DEACTIVATION);
    r.lastPos = c->GetGameObject()->GetTransform()->Position();
    r.lastRot = c->GetGameObject()->GetTransform()->Rotation();
    r.poseKnown = true;
    world->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    r.object = std::move(o);
    // World bounds, kept on the record so that ParkFarTriggers can test a trigger even while it is
    // out of the world.
    r.object->getCollisionShape()->getAabb(r.object->getWorldTransform(), r.boundsMin, r.boundsMax);
    r.inWorld = true;
    standalonesChanged = true;
}

void WorldImpl::RemoveStandalone(ColliderRecord& r) {
    if (r.batch) LeaveBatch(r);
    if (r.object) {
        // A parked trigger still has its object but is not registered in the world, so it must not
        // be removed a second time.
        if (r.inWorld) world->removeCollisionObject(r.object.get());
        r.object.reset();
        // staticTriggers and movingStandalones hold plain pointers to records. This flag makes
        // ParkFarTriggers rebuild both lists before it uses them again.
        standalonesChanged = true;
    }
    r.inWorld = false;
}

void WorldImpl::PlaceStandalone(ColliderRecord& r, bool force) {
    if (r.batch) {
        const Transform* t = r.transform;
        // A changed version on the transform does not prove a move; an exact match with the pose
        // the batch was built from lets the mesh stay.
        if (!force && r.poseKnown && t->Position() == r.lastPos && t->Rotation() == r.lastRot) return;
        // a static mesh that moves becomes an object of its own, so that the shared mesh is not
        // built again each time it moves (its batch is built again without it)
        LeaveBatch(r);
        // Must be set before AddStandalone, because Batchable reads it; otherwise the mesh would
        // go straight back into a batch.
        r.movesByItself = true;
        AddStandalone(r);
        return;
    }
    if (!r.object) return;
    Transform* t = r.component->GetGameObject()->GetTransform();
    Vector3 p = t->Position();
    Quaternion q = t->Rotation();
    if (!force && r.poseKnown && p == r.lastPos && q == r.lastRot) return;
    // A position that is not finite leaves the object at its last good place. lastPos is not
    // touched, so a real position later still counts as a move.
    if (!p.IsFinite()) return;
    r.lastPos = p;
    r.lastRot = q;
    r.poseKnown = true;
    btTransform pose = ObjectPose(t, r.localCenter);
    r.object->setWorldTransform(pose);
    r.object->setInterpolationWorldTransform(pose);
    // Brought up to date for a parked trigger as well, since these bounds decide whether it comes
    // back.
    r.object->getCollisionShape()->getAabb(pose, r.boundsMin, r.boundsMax);
    // The world does not refresh the bounds of sleeping objects by itself, so a moved static
    // object has to be updated here.
    if (r.inWorld) world->updateSingleAabb(r.object.get());
}

// ---------------------------------------------------------------- parked triggers

namespace {
// Boxes that merely share a face count as overlapping.
bool Overlaps(const btVector3& mnA, const btVector3& mxA, const btVector3& mnB, const btVector3& mxB) {
    return mnA.x() <= mxB.x() && mxA.x() >= mnB.x() && mnA.y() <= mxB.y() && mxA.y() >= mnB.y() &&
           mnA.z() <= mxB.z() && mxA.z() >= mnB.z();
}

void BoundsOf(const btCollisionObject& o, btVector3& mn, btVector3& mx) {
    // An object in the world already has its bounds in the broadphase; otherwise they are worked
    // out from shape and pose.
    if (const btBroadphaseProxy* h = o.getBroadphaseHandle()) {
        mn = h->m_aabbMin;
        mx = h->m_aabbMax;
        return;
    }
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
}
}  // namespace

// Keeps a static trigger in the Bullet world only while something that moves could reach it in the
// coming step. Each trigger's bounds are tested against the grown bounds of all movers, and it is
// added or removed when the answer changes.
void WorldImpl::ParkFarTriggers(float dt) {
    // The two lists change only when a standalone object is created or destroyed, so most steps
    // reuse them.
    if (standalonesChanged) {
        standalonesChanged = false;
        staticTriggers.clear();
        movingStandalones.clear();
        for (auto& c : colliders) {
            if (!c->object) continue;
            if (c->info.motion != Motion::Static) movingStandalones.push_back(c.get());
            else if (c->info.trigger) staticTriggers.push_back(c.get());
        }
    }
    if (staticTriggers.empty()) return;
    // where anything that moves may get to in this step: its bounds, grown by twice its motion and
    // two units more
    auto& movers = moversScratch;
    movers.clear();
    auto add = [&](const btCollisionObject& o, const btVector3& v) {
        btVector3 mn, mx;
        BoundsOf(o, mn, mx);
        // At speed 10 and a step of 0.02 the pad is 2 * 10 * 0.02 + 2 = 2.4 units on each side.
        const btScalar pad = 2 * v.length() * std::max(dt, 0.0f) + 2;
        movers.emplace_back(mn - btVector3(pad, pad, pad), mx + btVector3(pad, pad, pad));
    };
    // (a sleeping body counts too: its contacts with the triggers it rests in are kept)
    for (auto& b : bodies)
        if (b->body && b->inWorld) add(*b->body, b->body->getLinearVelocity());
    // A trigger riding on a body has no velocity of its own in Bullet, so the body's is used.
    // Without a body it counts as standing still.
    for (ColliderRecord* c : movingStandalones)
        if (c->inWorld)
            add(*c->object, c->info.group && c->info.group->body ? c->info.group->body->getLinearVelocity()
                                                                 : btVector3(0, 0, 0));
    anyParked = false;
    for (ColliderRecord* r : staticTriggers) {
        bool near = false;
        for (const auto& [a, b] : movers)
            if (Overlaps(r->boundsMin, r->boundsMax, a, b)) {
                near = true;
                break;
            }
        if (near && !r->inWorld) {
            world->addCollisionObject(r->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            r->inWorld = true;
        } else if (!near && r->inWorld) {
            world->removeCollisionObject(r->object.get());
            r->inWorld = false;
        }
        anyParked = anyParked || !r->inWorld;
    }
}

// Puts all parked triggers back at once, without waiting for something to come near. The next
// ParkFarTriggers takes the far ones out again.
void WorldImpl::UnparkTriggers() {
    if (!anyParked) return;
    for (auto& r : colliders)
        if (r->object && !r->inWorld) {
            world->addCollisionObject(r->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            r->inWorld = true;
        }
    anyParked = false;
}

// ---------------------------------------------------------------- static batches

bool WorldImpl::Batchable(const ColliderRecord& r) {
    // Bullet numbers the triangles of a part of a mesh with 21 bits; a bigger mesh stays on its own
    return r.isMesh && r.shape && r.edgeInfo && !r.component->isTrigger && r.info.motion == Motion::Static &&
           !r.info.group && !r.owner && !r.movesByItself && r.meshIndices.size() / 3 < (size_t(1) << 21);
}

// Members share one Bullet object, so Bullet can filter them only as a whole. Batches are
// therefore chosen by the ignore row of the layer: meshes on different layers may share one as
// long as those layers ignore the same others.
void WorldImpl::JoinBatch(ColliderRecord& r) {
    // Bullet numbers the parts of a mesh with 10 bits
    constexpr size_t kMaxParts = 1000;
    const uint32_t row = ignore[static_cast<size_t>(r.info.layer & 31)];
    StaticBatch* into = nullptr;
    for (auto& b : batches)
        if (b->ignoreRow == row && b->members.size() < kMaxParts) into = b.get();
    if (!into) {
        auto b = std::make_unique<StaticBatch>();
        b->ignoreRow = row;
        b->info.id = nextId++;
        b->info.batch = b.get();
        b->info.layer = r.info.layer;  // every member collides with the same layers as this one
        b->info.motion = Motion::Static;
        into = b.get();
        batches.push_back(std::move(b));
    }
    // The object leaves the world before the member list changes and comes back, rebuilt, in
    // BuildBatches.
    TakeOutBatch(*into);
    into->dirty = true;
    r.batch = into;
    r.lastPos = r.transform->Position();
    r.lastRot = r.transform->Rotation();
    r.poseKnown = true;
    // The position in members is also the part number Bullet reports in a contact, so the two have
    // to stay equal.
    r.batchPart = static_cast<int>(into->members.size());
    into->members.push_back(&r);
    // Set early: the batch object itself is added at the end of this Sync.
    r.inWorld = true;
}

void WorldImpl::LeaveBatch(ColliderRecord& r) {
    StaticBatch* b = r.batch;
    if (!b) return;
    TakeOutBatch(*b);
    b->dirty = true;
    b->members.erase(std::remove(b->members.begin(), b->members.end(), &r), b->members.end());
    // Part numbers are positions, so the ones behind the removed member move down: without A, the
    // batch {A, B, C} numbers B as 0 and C as 1.
    for (size_t i = 0; i < b->members.size(); ++i) b->members[i]->batchPart = static_cast<int>(i);
    r.batch = nullptr;
    r.batchPart = -1;
    r.inWorld = false;
}

// The Bullet object is kept, not freed. If the batch is not dirty, BuildBatches adds the same
// object again.
void WorldImpl::TakeOutBatch(StaticBatch& b) {
    // out of the world at once: its mesh points into records that may be changing
    if (b.object && b.inWorld) world->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

void WorldImpl::BuildBatch(StaticBatch& b) {
    TakeOutBatch(b);
    // Same order as in BuildShape: object, shape, edge map, array, and last the vectors the array
    // points into.
    b.object.reset();
    b.shape.reset();
    b.edgeInfo.reset();
    b.array.reset();
    // Sized once, ahead of the loop. Bullet gets raw pointers to the inner arrays, so these may
    // not change until the next build.
    b.vertices.assign(b.members.size(), {});
    b.indices.assign(b.members.size(), {});
    b.dirty = false;
    b.layerBits = 0;
    // An emptied batch stays in the list without an object, and JoinBatch can fill it again.
    if (b.members.empty()) return;
    b.array = std::make_unique<btTriangleIndexVertexArray>();
    b.edgeInfo = std::make_unique<btTriangleInfoMap>();
    // BuildShape leaves the thresholds of each member's map at Bullet's defaults, so those of the
    // first member hold for all.
    const btTriangleInfoMap& firstMap = *b.members.front()->edgeInfo;
    b.edgeInfo->m_convexEpsilon = firstMap.m_convexEpsilon;
    b.edgeInfo->m_planarEpsilon = firstMap.m_planarEpsilon;
    b.edgeInfo->m_equalVertexThreshold = firstMap.m_equalVertexThreshold;
    b.edgeInfo->m_edgeDistanceThreshold = firstMap.m_edgeDistanceThreshold;
    b.edgeInfo->m_maxEdgeAngleThreshold = firstMap.m_maxEdgeAngleThreshold;
    b.edgeInfo->m_zeroAreaThreshold = firstMap.m_zeroAreaThreshold;
    for (size_t part = 0; part < b.members.size(); ++part) {
        ColliderRecord& m = *b.members[part];
        b.layerBits |= 1u << (m.info.layer & 31);
        std::vector<btScalar>& verts = b.vertices[part];
        const btTransform pose = ObjectPose(m.transform, m.localCenter);
        const bool identity = pose.getBasis() == btMatrix3x3::getIdentity() && pose.getOrigin().isZero();
        verts = m.meshVertices;
        if (!identity)
            for (size_t i = 0; i + 2 < verts.size(); i += 3) {
                // The batch object sits at the identity pose, so vertices are stored in world
                // space. A member that moves therefore cannot just be given a new pose.
                const btVector3 w = pose * btVector3(verts[i], verts[i + 1], verts[i + 2]);
                verts[i] = w.x();
                verts[i + 1] = w.y();
                verts[i + 2] = w.z();
            }
        b.indices[part] = m.meshIndices;
        btIndexedMesh im;
        im.m_numTriangles = static_cast<int>(b.indices[part].size() / 3);
        im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(b.indices[part].data());
        im.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int));
        im.m_numVertices = static_cast<int>(verts.size() / 3);
        im.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
        im.m_vertexStride = 3 * static_cast<int>(sizeof(btScalar));
        // Bullet numbers the parts in the order they are added, which makes this one number
        // `part`, the same as batchPart.
        b.array->addIndexedMesh(im, PHY_INTEGER);
        // the part's own seam smoothing (worked out on its own mesh, so seams between parts stay
        // edges, as between separate objects), filed under the part's number; edge angles do not
        // change when a mesh is moved or turned
        const btTriangleInfoMap& own = *m.edgeInfo;
        for (int i = 0; i < own.size(); ++i) {
            // In a member's own mesh the part is 0, so the low 21 bits are the triangle. Triangle
            // 5 of part 3 gets the key (3 << 21) | 5 = 6291461, the number Bullet forms when it
            // looks up the edges of that contact.
            const int triangle = own.getKeyAtIndex(i).getUid1() & ((1 << 21) - 1);
            b.edgeInfo->insert(btHashInt((static_cast<int>(part) << 21) | triangle), *own.getAtIndex(i));
        }
    }
    b.shape = std::make_unique<btBvhTriangleMeshShape>(b.array.get(), true, true);
    b.shape->setMargin(kMeshMargin);
    // Attached by hand, as the edge data was copied and not generated for this shape.
    b.shape->setTriangleInfoMap(b.edgeInfo.get());
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(b.shape.get());
    o->setUserPointer(&b.info);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Stands in where a contact has no member to ask. Otherwise CombinePartMaterials reads the
    // member's current material, so a changed material needs no new batch.
    ApplyMaterial(*o, b.members.front()->material);
    o->setWorldTransform(btTransform::getIdentity());
    o->setInterpolationWorldTransform(btTransform::getIdentity());
    o->forceActivationState(ISLAND_SLEEPING);
    b.object = std::move(o);
}

// Runs once per Sync, after all colliders have joined or left, so a scene that adds a hundred
// meshes builds each batch once and not a hundred times.
void WorldImpl::BuildBatches() {
    for (auto& b : batches) {
        if (b->dirty) BuildBatch(*b);
        if (b->object && !b->inWorld) {
            world->addCollisionObject(b->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            b->inWorld = true;
        }
    }
}

// Swaps the info of a batch for that of the member a contact touched; other infos pass through.
// Null means that the part has no member, and the caller skips the point.
const ObjectInfo* WorldImpl::PartInfo(const ObjectInfo* info, int part) {
    if (!info || !info->batch) return info;
    const ColliderRecord* m = info->batch->Member(part);
    return m ? &m->info : nullptr;
}

// ---------------------------------------------------------------- bodies

void WorldImpl::RemoveBodyFromWorld(BodyRecord& b, bool keepMotion) {
    Rigidbody* rb = b.component;
    if (b.body) {
        // Hands velocity and sleep state to the component, from which BuildBody starts the new
        // body. With no Bullet body present nothing is copied, so a second call does not overwrite
        // what the first one saved.
        if (keepMotion) {
            // Bullet derives the velocity of a kinematic body from its movement, so it is not
            // written over the one the component holds.
            if (!b.builtKinematic) {
                rb->velocity_ = FromBt(b.body->getLinearVelocity());
                rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
            }
            rb->sleepRequested_ = b.body->getActivationState() == ISLAND_SLEEPING;
        }
        if (b.inWorld) world->removeRigidBody(b.body.get());
        b.body.reset();
    }
    // Freed after the body that used it as its shape.
    b.compound.reset();
    b.inWorld = false;
}

void WorldImpl::BuildBody(BodyRecord& b) {
    RemoveBodyFromWorld(b, true);
    Rigidbody* rb = b.component;
    GameObject* go = rb->GetGameObject();
    bool kinematic = rb->kinematic_;
    if (!go->GetTransform()->Position().IsFinite() || !rb->velocity_.IsFinite()) {
        // left out (and tried again each step) until the object has a real place
        b.dirty = true;
        return;
    }

    b.parts.clear();
    for (auto& c : colliders) {
        // Sync has settled the owners by now. Triggers have none, so they do not become parts.
        if (c->owner != &b || !c->shape) continue;
        if (c->isMesh && !kinematic) {
            if (!c->warnedDynamicMesh)
                Log::Warning("[Physics] the mesh collider of '" + go->Name() +
                             "' cannot move with a dynamic body; it is left out");
            c->warnedDynamicMesh = true;
            continue;
        }
        b.parts.push_back(c.get());
    }

    btCollisionShape* shape = nullptr;
    b.offset = Vector3::zero();
    // Stays -1 when the body uses a shape directly; otherwise it is the child number in the
    // compound.
    for (ColliderRecord* p : b.parts) p->childIndex = -1;
    if (b.parts.size() == 1 && b.parts[0]->partOwnObject) {
        // one collider on the body's own object: its shape directly, so swept collision works
        shape = b.parts[0]->shape.get();
        // The Bullet body then has its origin at the centre of the collider. ObjectPose adds this
        // offset on the way in and WriteBack takes it off again.
        b.offset = b.parts[0]->localCenter;
    } else if (!b.parts.empty()) {
        b.compound = std::make_unique<btCompoundShape>();
        for (ColliderRecord* p : b.parts) {
            // Children are added in the order of parts, so the child index Bullet reports can be
            // used as an index into parts by ColliderOf.
            p->childIndex = b.compound->getNumChildShapes();
            Vector3 at = p->partPos + p->partRot * p->localCenter;
            b.compound->addChildShape(btTransform(ToBt(p->partRot), ToBt(at)), p->shape.get());
        }
        shape = b.compound.get();
    } else {
        // A body without colliders still needs a shape to get an inertia from. A sphere of radius
        // 0.5 gives 0.4 * m * 0.25 = 0.1 * m about each axis, and since the info is not solid it
        // touches nothing.
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
        shape = b.placeholder.get();
    }

    float mass = rb->mass;
    if (!Finite(mass) || mass <= 0) {
        Log::Warning("[Physics] the rigid body of '" + go->Name() + "' has a bad mass; using 1");
        // Also written back to the component, so the warning does not come again at the next
        // rebuild.
        mass = rb->mass = 1.0f;
    }
    mass = std::max(mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);

    btTransform pose = ObjectPose(go->GetTransform(), b.offset);
    // Set before the body is built, because Bullet's constructor takes the starting pose from the
    // motion state when it is given one, as it is for a kinematic body.
    b.motion.target = pose;
    btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0.0f : mass, kinematic ? &b.motion : nullptr, shape,
                                                inertia);
    ci.m_startWorldTransform = pose;
    // Step applies drag itself, so Bullet's damping would slow the body a second time.
    ci.m_linearDamping = 0;
    ci.m_angularDamping = 0;
    // A Bullet body has one material, so the first part speaks for the whole compound.
    const PhysicsMaterial mat = b.parts.empty() ? PhysicsMaterial{} : b.parts[0]->component->material;
    b.body = std::make_unique<btRigidBody>(ci);
    btRigidBody* body = b.body.get();
    ApplyMaterial(*body, mat);
    b.builtMaterial = mat;
    b.materialKnown = true;
    body->setUserPointer(&b.info);
    // Without this flag addRigidBody would give the body the world's gravity. Step adds gravity
    // itself, for the bodies that use it.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
    if (kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setLinearVelocity(ToBt(rb->velocity_));
        body->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    // The threshold is an energy per unit of mass, v * v / 2, turned into a speed: 0.005 gives
    // sqrt(0.01) = 0.1. Spin is measured against the same number.
    float lin = std::sqrt(2.0f * std::max(0.0f, SafeScalar(rb->sleepThreshold, 0.005f)));
    body->setSleepingThresholds(lin, lin);
    b.builtSleep = rb->sleepThreshold;

    // Filled in before addRigidBody, since adding the body can already make Bullet ask the filter
    // about new pairs.
    b.info.gameObject = go;
    b.info.layer = go->Layer();
    b.info.motion = kinematic ? Motion::Kinematic : Motion::Dynamic;
    b.info.solid = !b.parts.empty();
    b.info.trigger = false;

    world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // A body that slept before a rebuild goes on sleeping. It gets no leftover velocity, which
    // would break loose once it wakes.
    if (!kinematic && rb->sleepRequested_) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(ISLAND_SLEEPING);
    }
    rb->sleepRequested_ = false;
    body->updateInertiaTensor();
    // Step and Sync compare the component with these values to notice later changes. The pose
    // noted below keeps PlaceBody from taking the first placement for a move by code.
    b.builtMass = rb->mass;
    b.builtKinematic = kinematic;
    b.dirty = false;
    b.writtenPos = go->GetTransform()->Position();
    b.writtenRot = go->GetTransform()->Rotation();
    b.written = true;
    rb->ApplyContinuous();
}

void WorldImpl::PlaceBody(BodyRecord& b) {
    if (!b.body) return;
    Transform* t = b.component->GetGameObject()->GetTransform();
    Vector3 p = t->Position();
    Quaternion q = t->Rotation();
    // Compared exactly with the pose last written or read here, so a body that was moved by Bullet
    // alone is not placed again.
    if (b.written && p == b.writtenPos && q == b.writtenRot) return;
    if (!p.IsFinite()) return;
    // moved by code since the last step: a teleport that keeps the velocity
    btTransform pose = ObjectPose(t, b.offset);
    // Bullet reads a kinematic body's pose from its motion state at each step, so the old target
    // would pull the body back.
    b.motion.target = pose;
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // A sleeping body would otherwise hang at its new place, with no gravity applied to it.
    if (!b.builtKinematic) b.body->activate(true);
    b.body->updateInertiaTensor();
    world->updateSingleAabb(b.body.get());
    b.writtenPos = p;
    b.writtenRot = q;
    b.written = true;
}

void WorldImpl::WriteBack(BodyRecord& b) {
    if (!b.body) return;
    const btTransform& w = b.body->getWorldTransform();
    Quaternion q = FromBt(w.getRotation());
    // The reverse of ObjectPose: a body at (5, 1, 0) without rotation and with an offset of (0, 1,
    // 0) puts the object at (5, 0, 0).
    Vector3 p = FromBt(w.getOrigin()) - q * b.offset;
    Transform* t = b.component->GetGameObject()->GetTransform();
    const uint64_t before = t->Version();
    t->SetPosition(p);
    t->SetRotation(q);
    // the body's own colliders already move with it in Bullet, and nothing worked out from the
    // hierarchy (scale, place in the body) depends on where the body is: what they saw stays true
    const uint64_t after = t->Version();
    // Only links that were up to date just before the write are moved on. A link that was already
    // behind stays behind, so Sync still notices what game code changed.
    for (ColliderRecord* part : b.parts)
        for (ChainLink& l : part->chain)
            if (l.t == t && l.version == before) l.version = after;
    // Read back from the transform instead of using p and q: under a parent the stored pose can
    // differ by rounding, and PlaceBody would take that for a teleport.
    b.writtenPos = t->Position();
    b.writtenRot = t->Rotation();
    b.written = true;
}

// ---------------------------------------------------------------- sync

ChainState WorldImpl::CompareChain(const ColliderRecord& r, const Transform* t) {
    // Walks up from the collider and compares with the recorded links. The walk goes on after a
    // changed version, because a different transform higher up outranks it. If the parent merely
    // moved the answer is Moved; if the object hangs under another parent it is Reparented.
    ChainState state = ChainState::Same;
    size_t i = 0;
    for (const Transform* cur = t; cur; cur = cur->Parent(), ++i) {
        if (i >= r.chain.size()) return ChainState::Reparented;
        const ChainLink& l = r.chain[i];
        if (l.t != cur) return ChainState::Reparented;
        // a link given another parent shows up as another transform at the next link
        if (l.version != cur->Version()) state = ChainState::Moved;
    }
    // A recorded chain longer than the present one means that a parent was taken away.
    return i == r.chain.size() ? state : ChainState::Reparented;
}

// Records what CompareChain checks next time, together with the world scale that goes into the
// shape key.
void WorldImpl::CaptureChain(ColliderRecord& r, const Transform* t) {
    r.chain.clear();
    for (const Transform* cur = t; cur; cur = cur->Parent()) r.chain.push_back({cur, cur->Version()});
    r.scale = t->LossyScale();
}

// Climbs to the nearest body and on the way works out the collider's place in it. An object at (1,
// 0, 0) under an arm at (0, 2, 0) with a scale of 2 lies at (2, 2, 0) below the body, before the
// body's own scale. Pass sameLinks as true only if neither the chain nor the set of bodies has
// changed, because the remembered body is then used without a search.
void WorldImpl::FindOwner(ColliderRecord& r, const Transform* t, bool sameLinks) {
    // the nearest body on the collider's object or above it; when the transforms on the way up and
    // the set of bodies are as before, the one found last time still is
    BodyRecord* const knownBody = r.ownerBody;
    const int knownLink = r.ownerLink;
    r.ownerBody = nullptr;
    r.ownerLink = -1;
    Vector3 relPos;
    Quaternion relRot;
    bool own = true;
    int link = 0;
    for (const Transform* cur = t; cur; cur = cur->Parent(), ++link) {
        BodyRecord* found = nullptr;
        if (!sameLinks) {
            // A Rigidbody that has no record in the world is passed over, and the search goes on
            // above it.
            Rigidbody* cand = cur->GetGameObject()->GetComponent<Rigidbody>();
            if (cand && cand->record_) found = cand->record_;
        } else if (link == knownLink) {
            found = knownBody;
        } else if (knownLink < 0) {
            break;  // no body above: there is no place in one to work out
        }
        if (found) {
            r.ownerBody = found;
            r.ownerLink = link;
            // The Bullet body itself carries no scale, so the place of the part is brought to
            // world size here.
            if (!own) relPos = Vector3::Scale(relPos, cur->LossyScale());
            break;
        }
        relPos = cur->LocalPosition() + cur->LocalRotation() * Vector3::Scale(cur->LocalScale(), relPos);
        relRot = cur->LocalRotation() * relRot;
        own = false;
    }
    // A collider on the body's own object, or one with no body at all, has no relative place. Both
    // are marked as own.
    if (!r.ownerBody || own) {
        relPos = Vector3::zero();
        relRot = Quaternion::identity();
        own = true;
    }
    r.relPos = relPos;
    r.relRot = relRot;
    r.relOwn = own;
}

bool WorldImpl::SameMaterial(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return a.friction == b.friction && a.bounciness == b.bounciness && a.frictionCombine == b.frictionCombine &&
           a.bounceCombine == b.bounceCombine;
}

void WorldImpl::Sync() {
    // A call that arrives while a Sync is running returns at once, as the lists are being changed.
    if (syncing) return;
    syncing = true;

    if (matrixChanged) {
        // pairs already in Bullet's cache are not filtered again; re-adding every object refreshes them
        matrixChanged = false;
        for (auto& b : bodies) {
            RemoveBodyFromWorld(*b, true);
            b->dirty = true;
        }
        // This also takes meshes out of batches that were chosen by the old layer rows. The
        // collider loop below adds them again by the new ones.
        for (auto& c : colliders) RemoveStandalone(*c);
    }

    // bodies whose own settings changed
    for (auto& b : bodies) {
        Rigidbody* rb = b->component;
        GameObject* go = rb->GetGameObject();
        // The kinematic flag and the layer are fixed when the body is built, so a change of either
        // means building it anew.
        if (b->body && (rb->kinematic_ != b->builtKinematic || go->Layer() != b->info.layer)) {
            RemoveBodyFromWorld(*b, true);
            b->dirty = true;
        }
    }

    // colliders: which body they belong to, and whether their shape or setup changed
    ShapeParams& key = scratchKey;
    for (auto& up : colliders) {
        ColliderRecord& r = *up;
        Collider* c = r.component;
        GameObject* go = r.info.gameObject;
        const Transform* tr = r.transform;
        // a course holds many colliders that never move: only the transforms' versions are
        // compared, and the world pose, scale and owning body are worked out again only when one
        // of them changed
        // (most are objects at the top of the scene, whose one link is checked here at once)
        const ChainState chain = r.chain.size() == 1 && r.chain[0].t == tr && !tr->Parent() &&
                                         r.chain[0].version == tr->Version()
                                     ? ChainState::Same
                                     : CompareChain(r, tr);
        const bool moved = chain != ChainState::Same;
        const bool reowned = r.epoch != bodyEpoch;
        if (moved || reowned) {
            // The last body may be reused only if the transforms are the same ones and no body was
            // added or removed; after a removal the remembered link no longer tells which body is
            // nearest.
            FindOwner(r, tr, chain != ChainState::Reparented && !reowned);
            CaptureChain(r, tr);
            r.epoch = bodyEpoch;
        } else if (r.hasShape && (r.object || r.owner || r.batch) && r.info.trigger == c->isTrigger &&
                   r.info.layer == go->Layer() && SameMaterial(r.material, c->material)) {
            // nothing about its place changed: only the shape's own values remain to compare, and
            // values with the same bits as last time are the same values
            if (c->SameShapeBits(r.shapeBits) &&
                (!r.object || r.info.motion == Motion::Static ||
                 r.info.motion == (r.ownerBody->component->kinematic_ ? Motion::Kinematic : Motion::Dynamic)))
                continue;
        }
        r.shapeBits.fill(0);
        c->ShapeBits(r.shapeBits);
        Rigidbody* rb = r.ownerBody ? r.ownerBody->component : nullptr;
        BodyRecord* body = r.ownerBody;
        // A trigger does not become part of the body's shape. It keeps its own object and follows
        // the body through info.group and PlaceStandalone.
        BodyRecord* newOwner = c->isTrigger ? nullptr : body;

        key.Clear();
        // Holds all that the built shape depends on: the collider's own values, the scale and the
        // place in the body. The world pose is left out, so moving an object does not rebuild its
        // shape.
        c->ShapeKey(key);
        const Vector3& sc = r.scale;
        key.Add({sc.x, sc.y, sc.z, r.relPos.x, r.relPos.y, r.relPos.z, r.relRot.x, r.relRot.y, r.relRot.z, r.relRot.w,
                 r.relOwn ? 1.0f : 0.0f});
        bool shapeChanged = !r.hasShape || !(key == r.key);

        if (newOwner != r.owner || (shapeChanged && r.owner)) {
            // The body that loses the collider and the one that gains it are both rebuilt. They
            // leave the world now, before BuildShape frees a shape they may point to. If both are
            // the same body, the second pass finds nothing to remove.
            for (BodyRecord* b : {r.owner, newOwner}) {
                if (!b) continue;
                RemoveBodyFromWorld(*b, true);
                b->dirty = true;
            }
        }
        Motion motion = body ? (rb->kinematic_ ? Motion::Kinematic : Motion::Dynamic) : Motion::Static;
        bool setupChanged = shapeChanged || newOwner != r.owner || r.info.trigger != c->isTrigger ||
                            r.info.layer != go->Layer() || r.info.motion != motion || r.info.group != body;
        // Has to come before BuildShape, as the standalone object still points to the old shape.
        if (setupChanged) RemoveStandalone(r);
        if (shapeChanged) {
            BuildShape(r);
            r.key = key;
        }
        r.owner = newOwner;
        r.partPos = r.relPos;
        r.partRot = r.relRot;
        r.partOwnObject = r.relOwn;
        r.info.gameObject = go;
        r.info.trigger = c->isTrigger;
        r.info.solid = !c->isTrigger;
        r.info.layer = go->Layer();
        r.info.motion = motion;
        r.info.group = body;
        r.material = c->material;
        // Also reached by a collider that was left out earlier, such as one without a finite
        // position, so it is tried again at each Sync.
        if (!r.owner && !r.object && !r.batch) {
            AddStandalone(r);
        } else if (r.batch) {
            if (moved) PlaceStandalone(r, false);
        } else if (r.object) {
            if (moved) PlaceStandalone(r, false);
            ApplyMaterial(*r.object, c->material);
        }
    }
    // Comes after the loop, when the members of each batch are settled.
    BuildBatches();

    // Bodies come after the colliders, because BuildBody collects its parts by the owners set
    // above.
    for (auto& b : bodies) {
        if (b->dirty || !b->body) BuildBody(*b);
        if (b->body && !b->parts.empty()) {
            const PhysicsMaterial& m = b->parts[0]->component->material;
            // A new material needs no rebuild; it is written onto the living body.
            if (!b->materialKnown || !SameMaterial(b->builtMaterial, m)) {
                ApplyMaterial(*b->body, m);
                b->builtMaterial = m;
                b->materialKnown = true;
            }
        }
    }

    // bodies moved by code
    for (auto& b : bodies) PlaceBody(*b);

    syncing = false;
}

// ---------------------------------------------------------------- step

void WorldImpl::Step(float dt) {
    // Brings in what game code changed since the last step, before any velocity is read.
    Sync();
    const btVector3 g = ToBt(gravity);
    for (auto& up : bodies) {
        BodyRecord& b = *up;
        Rigidbody* rb = b.component;
        btRigidBody* body = b.body.get();
        if (!body) continue;
        if (b.builtKinematic) {
            b.preStepVelocity = FromBt(body->getLinearVelocity());
        } else {
            float mass = rb->mass;
            // A changed mass is taken over without a rebuild, and the inertia has to follow it. A
            // mass that is zero, negative or not finite is ignored, and the last good one stays.
            if (mass != b.builtMass && Finite(mass) && mass > 0) {
                btVector3 inertia;
                body->getCollisionShape()->calculateLocalInertia(mass, inertia);
                body->setMassProps(mass, inertia);
                body->updateInertiaTensor();
                b.builtMass = mass;
            }
            if (rb->sleepThreshold != b.builtSleep) {
                float lin = std::sqrt(2.0f * std::max(0.0f, SafeScalar(rb->sleepThreshold, 0.005f)));
                body->setSleepingThresholds(lin, lin);
                b.builtSleep = rb->sleepThreshold;
            }
            bool pushed = rb->force_ != Vector3::zero() || rb->acceleration_ != Vector3::zero() ||
                          rb->impulse_ != Vector3::zero() || rb->velocityChange_ != Vector3::zero() ||
                          rb->torque_ != Vector3::zero() || rb->angularAcceleration_ != Vector3::zero() ||
                          rb->angularImpulse_ != Vector3::zero() || rb->angularVelocityChange_ != Vector3::zero();
            if (pushed) body->activate(true);
            // A sleeping body is skipped, or gravity would build up speed in it step after step
            // while it lies still.
            if (body->getActivationState() != ISLAND_SLEEPING) {
                btScalar invMass = body->getInvMass();
                btVector3 v = body->getLinearVelocity();
                btVector3 w = body->getAngularVelocity();
                // Forces and torques act over the step, impulses at once: on a mass of 2, a force
                // of 10 for 0.02 adds 0.1 to the speed, and an impulse of 10 adds 5. Accelerations
                // and velocity changes take no account of mass.
                btVector3 a = ToBt(rb->force_) * invMass + ToBt(rb->acceleration_);
                if (rb->useGravity) a += g;
                v += a * dt + ToBt(rb->impulse_) * invMass + ToBt(rb->velocityChange_);
                const btMatrix3x3& invI = body->getInvInertiaTensorWorld();
                w += invI * (ToBt(rb->torque_) * dt + ToBt(rb->angularImpulse_)) +
                     ToBt(rb->angularAcceleration_) * dt + ToBt(rb->angularVelocityChange_);
                float drag = std::max(0.0f, SafeScalar(rb->drag, 0.0f));
                float angularDrag = std::max(0.0f, SafeScalar(rb->angularDrag, 0.0f));
                // Dividing by 1 + drag * dt cannot turn the velocity round, however large the
                // drag: 1 at a step of 0.02 leaves about 98 percent, and 1000 leaves about 5
                // percent.
                v *= 1.0f / (1.0f + drag * dt);
                w *= 1.0f / (1.0f + angularDrag * dt);
                float maxW = std::max(0.0f, SafeScalar(rb->maxAngularVelocity, 7.0f));
                btScalar wl = w.length();
                // maxW is at least 0, so wl is above 0 whenever this division runs.
                if (wl > maxW) w *= maxW / wl;
                body->setLinearVelocity(v);
                body->setAngularVelocity(w);
            }
            // Taken after the forces and before the solver, so contact messages report the speed
            // of the approach and not what is left after the hit.
            b.preStepVelocity = FromBt(body->getLinearVelocity());
        }
        // A push lasts for one step. Kinematic bodies ignore it, and theirs is cleared too, so it
        // cannot build up and act later.
        rb->force_ = rb->acceleration_ = rb->impulse_ = rb->velocityChange_ = Vector3::zero();
        rb->torque_ = rb->angularAcceleration_ = rb->angularImpulse_ = rb->angularVelocityChange_ = Vector3::zero();
    }

    // Must follow the loop above, because the reach of a mover is worked out from its new
    // velocity.
    ParkFarTriggers(dt);
    world->getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
    // a zero maximum of sub-steps makes Bullet take exactly one step of dt
    world->stepSimulation(dt, 0, dt);
    ++steps;

    for (auto& up : bodies) {
        BodyRecord& b = *up;
        if (!b.body) continue;
        if (!b.builtKinematic) {
            // contacts may have spun the body past its cap
            float maxW = std::max(0.0f, SafeScalar(b.component->maxAngularVelocity, 7.0f));
            btVector3 w = b.body->getAngularVelocity();
            btScalar wl = w.length();
            if (wl > maxW) b.body->setAngularVelocity(w * (maxW / wl));
            // A sleeping body has not moved, so its transform is left alone and its version does
            // not change.
            if (b.body->getActivationState() == ISLAND_SLEEPING && b.written) continue;
        }
        WriteBack(b);
    }
    // Comes last, as it runs game code, which should find all the poses of this step already
    // written.
    DeliverContacts();
}

namespace {
// The velocity from before the solver. A trigger riding on a body uses the body's, and a static
// object counts as standing still.
Vector3 VelocityOf(const ObjectInfo* info) {
    if (info && info->group) return info->group->preStepVelocity;
    return Vector3::zero();
}

bool KeyLess(const PairKey& a, const PairKey& b) { return a < b; }
}  // namespace

// Compares the pairs Bullet shows now with those of the last step. It gathers and merges the
// contacts, queues the ends and then the beginnings, stores the new state, and only then calls
// game code. The pair lists stay sorted by key, which the binary searches and side by side walks
// depend on.
void WorldImpl::DeliverContacts() {
    // what the manifolds show, one entry per pair (a compound body may have several manifolds
    // with the same object); merged in manifold order so the closest point is the first found
    std::vector<std::pair<PairKey, ContactSeen>>& now = seenScratch;
    now.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        if (!a || !b || a == b) continue;
        // on a batch of static meshes every point is about the part it touches: one entry per
        // point, merged per pair below
        const bool split = a->batch || b->batch;
        const int count = m->getNumContacts();
        // Without a batch this loop runs once and looks at all points together; with one it runs
        // once for each point.
        for (int first = 0; first < count; first = split ? first + 1 : count) {
        const ObjectInfo* pa = a;
        const ObjectInfo* pb = b;
        if (split) {
            const btManifoldPoint& pt = m->getContactPoint(first);
            pa = PartInfo(a, pt.m_partId0);
            pb = PartInfo(b, pt.m_partId1);
            if (!pa || !pb || pa == pb) continue;
        }
        // The lower id goes first, so a pair has the same key whichever order Bullet lists it in:
        // ids 7 and 3 give the key (3, 7), with 3 as the first.
        bool swapped = pb->id < pa->id;
        now.emplace_back(swapped ? PairKey(pb->id, pa->id) : PairKey(pa->id, pb->id), ContactSeen{});
        ContactSeen& s = now.back().second;
        s.first = swapped ? pb : pa;
        s.second = swapped ? pa : pb;
        for (int p = first; p < (split ? first + 1 : count); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            btScalar d = pt.getDistance();
            if (d <= kTouchDistance) s.touching = true;
            // A strict comparison, so of two equally close points the first one stays.
            if (d < s.best) {
                s.best = d;
                s.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                // Bullet's normal points from body 1 towards body 0
                s.normalToFirst = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                // Bullet gives the child of a compound here. The index is swapped along with the
                // objects, so ColliderOf is asked about the right side.
                s.indexFirst = swapped ? pt.m_index1 : pt.m_index0;
                s.indexSecond = swapped ? pt.m_index0 : pt.m_index1;
            }
        }
        }
    }
    // Stable, so entries of the same pair keep the order of the manifolds.
    std::stable_sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return KeyLess(x.first, y.first); });
    if (!now.empty()) {
        // Merges equal neighbours in place, with w at the last entry kept. For the keys [A, A, B],
        // the second A is merged into the first, B moves to position 1 and the list is cut to 2.
        size_t w = 0;
        for (size_t r = 1; r < now.size(); ++r) {
            if (now[r].first == now[w].first) {
                ContactSeen& into = now[w].second;
                const ContactSeen& from = now[r].second;
                into.touching = into.touching || from.touching;
                if (from.best < into.best) {
                    into.best = from.best;
                    into.point = from.point;
                    into.normalToFirst = from.normalToFirst;
                    into.indexFirst = from.indexFirst;
                    into.indexSecond = from.indexSecond;
                }
            } else if (++w != r) {
                now[w] = now[r];
            }
        }
        now.resize(w + 1);
    }
    auto seenNow = [&now](const PairKey& key) {
        auto it = std::lower_bound(now.begin(), now.end(), key,
                                   [](const auto& e, const PairKey& k) { return KeyLess(e.first, k); });
        return it != now.end() && it->first == key ? &it->second : nullptr;
    };

    // taken out of the world while game code runs, in case that code steps the world itself
    std::vector<ContactDelivery> out = std::move(deliveriesScratch);
    out.clear();
    // Messages are queued, not sent, while the pair lists are in use. Layer and tag are copied, so
    // an end message can be filled in even if the other object is gone.
    auto emit = [&](const Ref<GameObject>& to, const Ref<GameObject>& other, int otherLayer, const std::string& otherTag,
                    bool trigger, bool enter, const Vector3& point, const Vector3& normal, const Vector3& relVel) {
        ContactDelivery& d = out.emplace_back();
        d.to = to;
        d.trigger = trigger;
        d.enter = enter;
        d.collision.gameObject = other;
        d.collision.layer = otherLayer;
        d.collision.tag = otherTag;
        d.collision.point = point;
        d.collision.normal = normal;
        d.collision.relativeVelocity = relVel;
    };

    // ends first, in pair order, then beginnings
    for (auto& [key, rec] : pairs) {
        // The pair ends when no manifold shows it any more. Whether it still counts as touching is
        // not asked, so a small gap does not end it.
        if (seenNow(key)) continue;
        emit(rec.a, rec.shownB, rec.layerB, rec.tagB, rec.trigger, false, {}, {}, {});
        emit(rec.b, rec.shownA, rec.layerA, rec.tagA, rec.trigger, false, {}, {}, {});
    }
    std::vector<std::pair<PairKey, PairRecord>>& next = pairsScratch;
    next.clear();
    {
        // Both lists are sorted, so one walk side by side finds the pairs that go on. They move
        // over without a message, and the new list comes out sorted too.
        auto old = pairs.begin();
        for (auto& [key, s] : now) {
            while (old != pairs.end() && KeyLess(old->first, key)) ++old;
            if (old != pairs.end() && old->first == key) {
                next.emplace_back(key, std::move(old->second));
                continue;
            }
            // Near but not touching yet: no message now, and the approach list below remembers the
            // pair.
            if (!s.touching) continue;
            PairRecord rec;
            rec.a = Ref<GameObject>(s.first->gameObject);
            rec.b = Ref<GameObject>(s.second->gameObject);
            Collider* ca = ColliderOf(s.first, s.indexFirst);
            Collider* cb = ColliderOf(s.second, s.indexSecond);
            // Messages go to the object of the body, while the other side is shown the object that
            // holds the collider that was hit, which may be a child of it.
            GameObject* shownA = ca ? ca->GetGameObject() : s.first->gameObject;
            GameObject* shownB = cb ? cb->GetGameObject() : s.second->gameObject;
            rec.shownA = Ref<GameObject>(shownA);
            rec.shownB = Ref<GameObject>(shownB);
            rec.layerA = shownA->Layer();
            rec.layerB = shownB->Layer();
            rec.tagA = shownA->Tag();
            rec.tagB = shownB->Tag();
            rec.trigger = s.first->trigger || s.second->trigger;
            Vector3 point = FromBt(s.point);
            Vector3 normal = FromBt(s.normalToFirst);
            // the approach speed is the one of the step the two first came close, before the
            // solver started to slow them
            Vector3 va = VelocityOf(s.first), vb = VelocityOf(s.second);
            auto a = std::lower_bound(approach.begin(), approach.end(), key,
                                      [](const auto& e, const PairKey& k) { return KeyLess(e.first, k); });
            if (a != approach.end() && a->first == key) {
                va = a->second.first;
                vb = a->second.second;
            }
            // Each side gets the view from its own place. If the first falls at (0, -3, 0) onto a
            // floor that stands still, it is told (0, -3, 0) and the floor (0, 3, 0), with
            // opposite normals.
            emit(rec.a, rec.shownB, rec.layerB, rec.tagB, rec.trigger, true, point, normal, va - vb);
            emit(rec.b, rec.shownA, rec.layerA, rec.tagA, rec.trigger, true, point, -normal, vb - va);
            next.emplace_back(key, std::move(rec));
        }
    }
    // Stored before any message goes out, so game code that steps the world or asks for the
    // contact count finds the finished state.
    pairs.swap(next);
    next.clear();

    // pairs that are near but not (yet) in contact keep the velocities of their first near step
    std::vector<std::pair<PairKey, std::pair<Vector3, Vector3>>>& nextApproach = approachScratch;
    nextApproach.clear();
    {
        auto inPairs = pairs.begin();
        auto old = approach.begin();
        for (auto& [key, s] : now) {
            while (inPairs != pairs.end() && KeyLess(inPairs->first, key)) ++inPairs;
            // A pair in contact drops out of the approach list, so a later meeting measures its
            // speed afresh.
            if (inPairs != pairs.end() && inPairs->first == key) continue;
            while (old != approach.end() && KeyLess(old->first, key)) ++old;
            if (old != approach.end() && old->first == key)
                nextApproach.emplace_back(key, old->second);
            else
                nextApproach.emplace_back(key, std::make_pair(VelocityOf(s.first), VelocityOf(s.second)));
        }
    }
    approach.swap(nextApproach);
    nextApproach.clear();

    // game code runs from here on and may add, move or destroy anything
    for (ContactDelivery& d : out) {
        // An earlier message may have destroyed or switched off the receiver, so this is checked
        // right before each call.
        GameObject* go = d.to.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        if (d.trigger)
            d.enter ? go->SendTriggerEnter(d.collision) : go->SendTriggerExit(d.collision);
        else
            d.enter ? go->SendCollisionEnter(d.collision) : go->SendCollisionExit(d.collision);
    }
    out.clear();
    // Hands the buffer back for reuse. A step taken inside game code may have left one of its own,
    // and the larger of the two is kept.
    if (deliveriesScratch.capacity() < out.capacity()) deliveriesScratch = std::move(out);
}

Collider* WorldImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    return ColliderOf(InfoOf(o), childIndex);
}

// Finds the component behind a contact. For a batch the index is the part, for a standalone object
// it does not matter, and for a body it is the child in the compound.
Collider* WorldImpl::ColliderOf(const ObjectInfo* info, int childIndex) const {
    if (!info) return nullptr;
    if (info->batch) {
        // on a batch the index is the part
        const ColliderRecord* m = info->batch->Member(childIndex);
        return m ? m->component : nullptr;
    }
    if (info->collider) return info->collider->component;
    if (info->body) {
        const auto& parts = info->body->parts;
        if (parts.empty()) return nullptr;
        // With one part the index is not needed; it may not be a child number at all when the
        // shape is used directly.
        if (parts.size() == 1) return parts[0]->component;
        if (childIndex >= 0 && childIndex < static_cast<int>(parts.size())) return parts[childIndex]->component;
        // An index outside the list names no child, so a mesh part is preferred, and failing that
        // the first part.
        for (ColliderRecord* p : parts)
            if (p->isMesh) return p->component;
        return parts[0]->component;
    }
    return nullptr;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- system

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// Adds the system to the current engine at the first call; without a running engine it returns
// null, which callers have to check.
PhysicsWorld* PhysicsWorld::Get() {
    Engine* e = Engine::Current();
    return e ? e->GetOrAddSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::OnFixedStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::OnSceneUnload() {}

void PhysicsWorld::Sync() { impl_->Sync(); }

uint64_t PhysicsWorld::StepCount() const { return impl_->steps; }

// Counts Bullet objects, not Rigidbody components: static colliders are included, a batch counts
// as one, and parked triggers are left out.
int PhysicsWorld::BodyCount() const { return impl_->world->getNumCollisionObjects(); }

// Pairs in contact as of the last step, triggers included. Pairs that are merely near do not
// count.
int PhysicsWorld::ContactCount() const { return static_cast<int>(impl_->pairs.size()); }

}  // namespace engine
