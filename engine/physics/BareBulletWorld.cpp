/*
 * Builds a Bullet scene of one dynamic sphere among static meshes and boxes and steps it on
 * request. The constructor creates the world, adds the statics, then the sphere, and finishes with
 * one warm-up step far below the scene. After that Launch places the ball, Step advances it, and
 * Position and Velocity read the body directly. Bullet holds raw pointers to shapes, buffers and
 * objects, so Impl owns them all and takes the objects out of the world before freeing them.
 */
#include "engine/physics/BareBulletWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics_detail;

struct BareBulletWorld::Impl {
    // Bullet keeps pointers into these
    struct MeshData {
        // Flat x, y, z triples. The index-vertex array points into this buffer and the index
        // buffer without copying, so neither may be resized once `array` exists.
        std::vector<btScalar> vertices;
        std::vector<int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> array;
        std::unique_ptr<btBvhTriangleMeshShape> shape;
        btTriangleInfoMap edgeInfo;
    };
    BareBulletSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<GameDynamicsWorld> world;
    // Held by pointer so that growing the vector leaves each MeshData, and the addresses Bullet
    // has of it, in place.
    std::vector<std::unique_ptr<MeshData>> meshes;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btRigidBody> ball;

    // Removal needs the dispatcher and broadphase, which still exist while this body runs; it
    // releases the objects' proxies and cached pairs.
    ~Impl() {
        if (world) {
            if (ball) world->removeRigidBody(ball.get());
            for (auto& o : statics) world->removeCollisionObject(o.get());
        }
        ball.reset();
        statics.clear();
        world.reset();
    }

    // The pose is set before the object is added because the broadphase box is computed at that
    // moment, and sleeping objects get no later refresh (see setForceUpdateAllAabbs below).
    void AddStatic(btCollisionShape* shape, const btTransform& pose, int flags) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(pose);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
        o->setFriction(settings.friction);
        o->setRestitution(settings.bounciness);
        o->forceActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(o.get());
        statics.push_back(std::move(o));
    }

    void AddMesh(const BareBulletShapes::Mesh& mesh) {
        auto m = std::make_unique<MeshData>();
        const auto& verts = mesh.vertices;
        const auto& tris = mesh.triangles;
        for (const Vector3& v : verts) m->vertices.insert(m->vertices.end(), {v.x, v.y, v.z});
        // Incomplete triples at the end are dropped: 7 indices give i = 0 and 3, so two triangles.
        // A triangle with an index out of range is left out alone and the rest of the mesh stays.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            bool ok = true;
            for (size_t k = 0; k < 3; ++k)
                ok = ok && tris[i + k] >= 0 && static_cast<size_t>(tris[i + k]) < verts.size();
            if (ok) m->indices.insert(m->indices.end(), {tris[i], tris[i + 1], tris[i + 2]});
        }
        // A mesh without a usable triangle adds no object, so ObjectCount does not include it.
        if (m->indices.empty()) return;
        m->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m->indices.size() / 3), m->indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(verts.size()), m->vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        // The flags ask for quantized tree boxes and for the tree to be built now.
        m->shape = std::make_unique<btBvhTriangleMeshShape>(m->array.get(), true, true);
        m->shape->setMargin(kMeshMargin);
        // Needs the finished shape, which keeps a pointer to edgeInfo. The custom material flag
        // below makes Bullet call its global contact-added callback for this mesh.
        btGenerateInternalEdgeInfo(m->shape.get(), &m->edgeInfo);
        AddStatic(m->shape.get(), btTransform::getIdentity(), btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        meshes.push_back(std::move(m));
    }

    void AddBox(const BareBulletShapes::Box& b) {
        // Bullet takes half extents. The margin shrinks with thin boxes: size (1, 1, 0.1) has a
        // smallest half of 0.05, giving 0.01, while a unit cube gets the 0.04 cap.
        btVector3 half = ToBt(b.size * 0.5f);
        auto shape = std::make_unique<btBoxShape>(half);
        // as the physics world makes its boxes
        shape->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x(), half.y(), half.z()})));
        AddStatic(shape.get(), btTransform(ToBt(b.rotation), ToBt(b.center)),
                  b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
        boxes.push_back(std::move(shape));
    }
};

BareBulletWorld::BareBulletWorld(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                 const BareBulletSettings& s)
    : BareBulletWorld(BareBulletShapes{{BareBulletShapes::Mesh{verts, tris}}, {}}, s) {}

BareBulletWorld::BareBulletWorld(const BareBulletShapes& shapes, const BareBulletSettings& s)
    : impl_(std::make_unique<Impl>()) {
    WorldImpl::InstallCallbacks();
    Impl& m = *impl_;
    // Set before any shape is added, since AddStatic reads friction and bounciness from here.
    m.settings = s;
    m.world = std::make_unique<GameDynamicsWorld>(&m.dispatcher, &m.broadphase, &m.solver, &m.config);
    m.world->setGravity(ToBt(s.gravity));
    m.world->setForceUpdateAllAabbs(false);
    // Contacts closing slower than this get no restitution, so a ball landing at 1.5 does not
    // bounce even with bounciness 1.
    m.world->getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
    for (const auto& mesh : shapes.meshes) m.AddMesh(mesh);
    for (const auto& box : shapes.boxes) m.AddBox(box);
    m.sphere = std::make_unique<btSphereShape>(s.radius);
    btVector3 inertia;
    m.sphere->calculateLocalInertia(s.mass, inertia);
    // No motion state is given, so the body's own world transform is the one place its pose lives.
    btRigidBody::btRigidBodyConstructionInfo ci(s.mass, nullptr, m.sphere.get(), inertia);
    ci.m_friction = s.friction;
    ci.m_restitution = s.bounciness;
    ci.m_linearDamping = std::clamp(s.drag, 0.0f, 1.0f);
    ci.m_angularDamping = std::clamp(s.angularDrag, 0.0f, 1.0f);
    m.ball = std::make_unique<btRigidBody>(ci);
    // The threshold is kinetic energy per unit mass, v²/2, turned into a speed: 0.005 gives
    // sqrt(0.01) = 0.1. Negative values count as 0.
    float sleep = std::sqrt(2.0f * std::max(0.0f, s.sleepThreshold));
    m.ball->setSleepingThresholds(sleep, sleep);
    // With radius 0.5, a step that moves the ball more than 0.25 is swept with a sphere of radius
    // 0.4.
    if (s.continuous) {
        m.ball->setCcdMotionThreshold(s.radius * 0.5f);
        m.ball->setCcdSweptSphereRadius(s.radius * 0.8f);
    }
    m.world->addRigidBody(m.ball.get());
    // the first step builds what Bullet builds lazily (pair cache, islands), outside any timing
    Launch({0, -1e4f, 0}, {});
    // Leaves the ball far below and falling, so callers Launch it before they measure.
    Step(0.02f);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
BareBulletWorld::~BareBulletWorld() = default;

// Teleports the ball and replaces both velocities. Activation wakes a ball that had gone to sleep,
// and the broadphase box is moved at once so it matches the new place.
void BareBulletWorld::Launch(const Vector3& position, const Vector3& velocity, const Vector3& angularVelocity) {
    btRigidBody* b = impl_->ball.get();
    btTransform t(btQuaternion::getIdentity(), ToBt(position));
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    b->setLinearVelocity(ToBt(velocity));
    b->setAngularVelocity(ToBt(angularVelocity));
    b->activate(true);
    impl_->world->updateSingleAabb(b);
}

// Zero substeps selects Bullet's variable step: one step of exactly dt, with no leftover time
// carried over. A dt of about zero simulates nothing.
void BareBulletWorld::Step(float dt) { impl_->world->stepSimulation(dt, 0, dt); }

Vector3 BareBulletWorld::Position() const { return FromBt(impl_->ball->getWorldTransform().getOrigin()); }

Vector3 BareBulletWorld::Velocity() const { return FromBt(impl_->ball->getLinearVelocity()); }

int BareBulletWorld::ObjectCount() const { return impl_->world->getNumCollisionObjects(); }

}  // namespace engine
