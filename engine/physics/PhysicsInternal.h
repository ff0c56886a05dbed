#pragma once
// Bullet-side records of the physics world. Only the physics sources include this header, so game
// code never sees Bullet.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct BodyRecord;
struct ColliderRecord;
struct StaticBatch;
struct WorldImpl;

extern const btScalar kMeshMargin;

enum class Motion { Static, Kinematic, Dynamic };

// What the world knows of one Bullet collision object; it is the object's user pointer.
struct ObjectInfo {
    uint64_t id = 0;            // unique per record, names contact pairs
    GameObject* gameObject = nullptr;
    int layer = 0;
    Motion motion = Motion::Static;
    bool trigger = false;
    bool solid = true;          // false for a body with no solid collider: it touches nothing
    BodyRecord* body = nullptr;          // set on a rigid body's object
    BodyRecord* group = nullptr;         // the body an object moves with (itself or its triggers)
    ColliderRecord* collider = nullptr;  // set on a standalone collider's object
    StaticBatch* batch = nullptr;        // set on the object of a batch of static meshes
};

inline ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// Feeds a kinematic body's target pose to Bullet, which derives the body's velocity from it.
class KinematicMotionState final : public btMotionState {
public:
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

// One transform of a collider's hierarchy (its own first, then each parent) as last seen.
struct ChainLink {
    const Transform* t;
    uint64_t version;  // Transform::Version() then
};

// The links of a collider's hierarchy; most are a few deep, so they sit in the record itself and
// the per-step check reads no other memory for them.
class ChainLinks {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        size_ = 0;
        more_.clear();
    }
    void push_back(const ChainLink& l) {
        if (size_ < kInline) {
            inline_[size_++] = l;
            return;
        }
        if (size_ == kInline) more_.assign(inline_.begin(), inline_.end());
        more_.push_back(l);
        ++size_;
    }
    ChainLink* begin() { return size_ <= kInline ? inline_.data() : more_.data(); }
    ChainLink* end() { return begin() + size_; }
    const ChainLink& operator[](size_t i) const { return size_ <= kInline ? inline_[i] : more_[i]; }

private:
    static constexpr size_t kInline = 4;
    std::array<ChainLink, kInline> inline_{};
    std::vector<ChainLink> more_;
    size_t size_ = 0;
};

// How a collider's hierarchy compares with what was last seen of it.
enum class ChainState {
    Same,           // no transform on the way up changed
    Moved,          // the same transforms, but some of their values changed
    Reparented,     // the way up is not the same transforms any more
};

struct ColliderRecord {
    // what the check of every step reads comes first, so that it shares a few cache lines
    Collider* component = nullptr;
    const Transform* transform = nullptr;  // the collider's own (an object keeps its transform)
    ObjectInfo info;
    uint64_t epoch = 0;        // the world's body epoch the owner below was found in
    bool hasShape = false;
    PhysicsMaterial material;  // as last given to Bullet
    std::array<uint32_t, 8> shapeBits{};  // Collider::ShapeBits when `key` was last worked out
    ShapeParams key;           // shape parameters (and place in the body) the shape was built from
    BodyRecord* owner = nullptr;  // the body this solid collider is part of
    std::unique_ptr<btCollisionObject> object;  // a standalone object (static, or a trigger)
    BodyRecord* ownerBody = nullptr;  // nearest body on the object or above, solid or not
    ChainLinks chain;                 // the hierarchy as last seen

    WorldImpl* world = nullptr;
    std::unique_ptr<btCollisionShape> shape;  // centred on the collider's own origin
    Vector3 localCenter;                      // scaled centre, in the object's local space
    // triangle mesh storage (Bullet keeps pointers into it)
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::vector<int> triangleMap;   // Bullet triangle -> triangle of the component's list
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    bool isMesh = false;
    bool warnedDynamicMesh = false;
    StaticBatch* batch = nullptr;  // the batch this static mesh is a part of (it has no object then)
    btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // of `object`, where it was last placed
    int batchPart = -1;            // its part number there
    bool movesByItself = false;    // a static mesh that was moved: kept out of batches from then on

    // where the collider's object sits in the body object's space (identity on the body's object)
    Vector3 partPos;
    Quaternion partRot;
    bool partOwnObject = true;
    int childIndex = -1;  // in the body's compound shape, when it has one
    bool inWorld = false;
    Vector3 lastPos;
    Quaternion lastRot;
    bool poseKnown = false;
    // what was worked out from the hierarchy
    Vector3 scale = Vector3::one();
    int ownerLink = -1;  // the place of `ownerBody`'s object in `chain`
    Vector3 relPos;
    Quaternion relRot;
    bool relOwn = true;
};

// Static triangle meshes that collide with the same layers, as one Bullet object: a ball among them
// meets one mesh tree instead of many. Each mesh is a part of the object's mesh with its own
// triangle numbers, seam smoothing and material; contacts and queries are told the part's collider.
struct StaticBatch {
    std::vector<ColliderRecord*> members;  // by part number
    uint32_t ignoreRow = 0;                // the layers none of the members collides with
    uint32_t layerBits = 0;                // the members' layers
    ObjectInfo info;
    bool dirty = true;
    // Bullet keeps pointers into these
    std::vector<std::vector<btScalar>> vertices;  // per part, in world space
    std::vector<std::vector<int>> indices;        // per part
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;

    ColliderRecord* Member(int part) const {
        return part >= 0 && part < static_cast<int>(members.size()) ? members[static_cast<size_t>(part)] : nullptr;
    }
};

struct BodyRecord {
    Rigidbody* component = nullptr;
    WorldImpl* world = nullptr;
    ObjectInfo info;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    KinematicMotionState motion;
    std::vector<ColliderRecord*> parts;  // solid colliders making up the shape, in creation order
    Vector3 offset;                      // body origin in the object's local space
    bool dirty = true;
    bool inWorld = false;
    // values the body was built with
    float builtMass = 0;
    bool builtKinematic = false;
    bool builtContinuous = false;
    float builtSleep = -1;
    PhysicsMaterial builtMaterial;  // last given to Bullet, when `materialKnown`
    bool materialKnown = false;
    // the transform as the world last wrote it, to tell a teleport from code
    Vector3 writtenPos;
    Quaternion writtenRot;
    bool written = false;
    Vector3 preStepVelocity;
};

// The contact state of one pair of collision objects between steps.
struct PairRecord {
    Ref<GameObject> a, b;            // who is told (a body's object, or a static collider's)
    Ref<GameObject> shownA, shownB;  // what the other side is told it touched (the collider's object)
    int layerA = 0, layerB = 0;      // of shownA and shownB
    std::string tagA, tagB;
    bool trigger = false;
};

// Bullet's dynamics world with swept collision done only by clamping the motion at the time of
// impact. Bullet would also add a speculative contact ahead of a fast body, but that contact has no
// bounce: a ball landing at speed would keep anything from all to none of its rebound depending on
// where the step boundary fell. Clamped, the ball meets the ground in the next step with its full
// speed, so the bounce is the same whatever the phase.
class GameDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }
};

// What one step's contact manifolds show of a pair of objects.
struct ContactSeen {
    const ObjectInfo* first = nullptr;  // the side with the lower id
    const ObjectInfo* second = nullptr;
    bool touching = false;
    btScalar best = BT_LARGE_FLOAT;
    btVector3 point{0, 0, 0};
    btVector3 normalToFirst{0, 0, 0};
    int indexFirst = -1, indexSecond = -1;  // child (or triangle) index of the closest point
};

// A contact notice waiting to be sent once the world's own bookkeeping is done.
struct ContactDelivery {
    Ref<GameObject> to;
    Collision collision;
    bool trigger = false;
    bool enter = false;
};

using PairKey = std::pair<uint64_t, uint64_t>;  // the two objects' ids, lower first

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<GameDynamicsWorld> world;
    struct Filter : btOverlapFilterCallback {
        WorldImpl* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    float bounceThreshold = 2.0f;
    std::array<uint32_t, 32> ignore{};  // bit b of ignore[a]: layers a and b do not collide
    bool matrixChanged = false;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // creation order
    std::vector<std::unique_ptr<BodyRecord>> bodies;         // creation order
    std::vector<std::unique_ptr<StaticBatch>> batches;
    // pairs in contact after the last step, sorted by key
    std::vector<std::pair<PairKey, PairRecord>> pairs;
    // velocities of both sides when a pair first came near, kept until it touches; sorted by key
    std::vector<std::pair<PairKey, std::pair<Vector3, Vector3>>> approach;
    uint64_t nextId = 1;
    uint64_t bodyEpoch = 1;  // bumped whenever a body comes or goes
    ShapeParams scratchKey;
    // per-step work lists of the contact pass, kept to reuse their storage
    std::vector<std::pair<PairKey, ContactSeen>> seenScratch;
    std::vector<std::pair<PairKey, PairRecord>> pairsScratch;
    std::vector<std::pair<PairKey, std::pair<Vector3, Vector3>>> approachScratch;
    std::vector<ContactDelivery> deliveriesScratch;
    std::vector<std::pair<btVector3, btVector3>> moversScratch;  // padded bounds of what may move
    bool anyParked = false;
    // the standalone objects that are static triggers, and those that move; found again when a
    // standalone object comes or goes
    std::vector<ColliderRecord*> staticTriggers, movingStandalones;
    bool standalonesChanged = true;
    uint64_t steps = 0;
    bool syncing = false;

    bool Collides(const ObjectInfo& a, const ObjectInfo& b) const;
    bool LayersCollide(int a, int b) const { return (ignore[a & 31] & (1u << (b & 31))) == 0; }

    ColliderRecord* AddCollider(Collider* c);
    void RemoveCollider(ColliderRecord* r);
    BodyRecord* AddBody(Rigidbody* rb);
    void RemoveBody(BodyRecord* r);

    void Sync();
    void Step(float dt);
    void DeliverContacts();

    // helpers
    static ChainState CompareChain(const ColliderRecord& r, const Transform* t);
    static void CaptureChain(ColliderRecord& r, const Transform* t);
    static void FindOwner(ColliderRecord& r, const Transform* t, bool sameLinks);
    static bool SameMaterial(const PhysicsMaterial& a, const PhysicsMaterial& b);
    void BuildShape(ColliderRecord& r);
    void AddStandalone(ColliderRecord& r);
    void RemoveStandalone(ColliderRecord& r);
    static bool Batchable(const ColliderRecord& r);
    void JoinBatch(ColliderRecord& r);
    void LeaveBatch(ColliderRecord& r);
    void TakeOutBatch(StaticBatch& b);
    void BuildBatch(StaticBatch& b);
    void BuildBatches();
    // Static triggers that no moving object is near are kept out of Bullet's world, so that they
    // cost nothing in its steps; they come back before anything could reach them.
    void ParkFarTriggers(float dt);
    void UnparkTriggers();
    void BuildBody(BodyRecord& b);
    void RemoveBodyFromWorld(BodyRecord& b, bool keepMotion);
    void PlaceStandalone(ColliderRecord& r, bool force);
    void PlaceBody(BodyRecord& b);
    void WriteBack(BodyRecord& b);
    btTransform ObjectPose(const Transform* t, const Vector3& localOffset) const;
    void ApplyMaterial(btCollisionObject& o, const PhysicsMaterial& m) const;
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    Collider* ColliderOf(const ObjectInfo* info, int childIndex) const;
    // What a contact point or a query hit on `o` is about: the part's own record on a batch.
    static const ObjectInfo* PartInfo(const ObjectInfo* info, int part);
    static const ColliderRecord* RecordOf(const Collider* c) { return c ? c->record_ : nullptr; }
    // the shared Bullet hooks: seam smoothing on meshes, material combination
    static void InstallCallbacks();
};

}  // namespace engine::physics_detail
