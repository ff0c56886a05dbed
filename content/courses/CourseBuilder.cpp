/*
 * Turns the data of a course into the objects of a playable scene. RegisterCourseScenes gives each
 * course name a loader, which reads the data, hands it to BuildCourse and then runs the round,
 * single, match and tutorial set-up on the result. BuildCourse sets gravity and layer colours
 * first, then makes the ground, the volumes, the tees, the ball template and the managers. The
 * tees must come before the managers, since the tee manager refers to the built objects and pairs
 * them by index with the course's tee data.
 */
#include <memory>

#include "content/courses/Courses.h"
#include "content/courses/MatchCourse.h"
#include "content/courses/RoundScene.h"
#include "content/courses/TutorialCourse.h"
#include "content/courses/SingleCourse.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/Surfaces.h"
#include "game/network/NetworkManager.h"
#include "content/sounds/GameSounds.h"

namespace golf::content {
namespace {

using engine::GameObject;
using engine::Vector3;

// The effects shown by id. `lifetime` is each one's start lifetime, which is also how long the
// effect manager keeps it shown; the look is a burst of the named FX sprite.
struct EffectRow {
    const char* id;
    float lifetime;
    const char* sprite;
    engine::Color color;
    // Particles released at once; BuildManagers sets the steady emission rate to zero, so this is
    // the whole effect.
    int burst;
    // A negative gravity, as in the two smoke rows, makes the particles drift against the pull
    // instead of falling.
    float speed, size, cone, gravity;
};
// Each row becomes one child of the effect manager, and its id is what the child's EffectBase
// carries, so ids have to stay distinct.
const EffectRow kEffects[] = {
    {"perfect", 2.0f, "FX/Star", engine::Color::FromBytes(255, 215, 60, 255), 24, 2.5f, 0.5f, 50, 0.3f},
    {"water", 1.5f, "FX/Splash", engine::Color::FromBytes(190, 225, 255, 255), 30, 5.0f, 1.2f, 30, 1.0f},
    {"center", 0.5f, "FX/Ring", engine::Color::white(), 1, 0.0f, 2.0f, 0, 0.0f},
    {"success", 2.0f, "FX/Star", engine::Color::FromBytes(120, 255, 120, 255), 24, 2.5f, 0.5f, 50, 0.3f},
    {"fail", 2.0f, "FX/Smoke", engine::Color::FromBytes(170, 170, 170, 255), 12, 1.5f, 2.0f, 40, -0.05f},
    {"fairway", 2.0f, "FX/Dust", engine::Color::FromBytes(150, 230, 120, 255), 16, 2.0f, 1.0f, 60, 0.3f},
    {"rough", 2.0f, "FX/Dust", engine::Color::FromBytes(70, 150, 60, 255), 16, 2.0f, 1.0f, 60, 0.3f},
    {"bunker", 2.0f, "FX/Dust", engine::Color::FromBytes(235, 215, 160, 255), 24, 3.0f, 1.2f, 45, 0.6f},
    {"hazard", 2.0f, "FX/Splash", engine::Color::FromBytes(120, 180, 255, 255), 24, 4.0f, 1.2f, 30, 1.0f},
    {"ob", 2.0f, "FX/Smoke", engine::Color::FromBytes(255, 120, 110, 255), 12, 1.5f, 2.0f, 40, -0.05f},
};

// The collider and the renderer take the same vertices and triangles, so the ball meets the ground
// where it is drawn. Friction and bounce come from the course and are the same for every surface;
// the layer is what tells one kind of ground from another.
void BuildSurface(const SurfaceData& s, const CourseData& course) {
    GameObject* go = GameObject::Create(s.name);
    go->SetLayer(s.layer);
    auto* mc = go->AddComponent<engine::MeshCollider>();
    mc->material.friction = course.groundFriction;
    mc->material.bounciness = course.groundBounciness;
    mc->SetMesh(s.vertices, s.triangles);
    auto* mr = go->AddComponent<engine::MeshRenderer>();
    mr->SetMesh(s.vertices, s.triangles);
    if (s.color) mr->color = *s.color;
    else mr->useLayerColor = true;
}

void BuildVolume(const VolumeData& v) {
    GameObject* go = GameObject::Create(v.name);
    go->SetTag(v.tag);
    go->SetLayer(v.layer);
    go->GetTransform()->SetPosition(v.center);
    go->GetTransform()->SetRotation(engine::Quaternion::Euler(0, v.yaw, 0));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = v.size;
    box->isTrigger = v.trigger;
    // Only solid volumes are drawn, as a box of the collider's size. Triggers stay invisible.
    if (!v.trigger) {
        auto* mr = go->AddComponent<engine::MeshRenderer>();
        engine::mesh::Box(*mr, v.size);
    }
}

// The tee's position and yaw are set before its children are made, and the children are placed in
// the tee's local space, so the offsets in the data hold for a tee facing any direction.
GameObject* BuildTee(const TeeData& t) {
    GameObject* tee = GameObject::Create("Tee_" + t.name);
    tee->SetTag("GolfTee");
    engine::Transform* tr = tee->GetTransform();
    tr->SetPosition(t.position);
    tr->SetRotation(engine::Quaternion::Euler(0, t.yaw, 0));

    GameObject* peg = GameObject::Create("GolfTee", tr);
    peg->GetTransform()->SetLocalPosition(t.peg);
    // Scales the mesh below it too: the cylinder of 0.03 by 0.1 appears as 0.06 by 0.2.
    peg->GetTransform()->SetLocalScale(Vector3{2, 2, 2});
    GameObject* pegMesh = GameObject::Create("TeeObject", peg->GetTransform());
    auto* pegRenderer = pegMesh->AddComponent<engine::MeshRenderer>();
    engine::mesh::Cylinder(*pegRenderer, 0.03f, 0.1f, 8);
    pegRenderer->color = engine::Color::white();
    auto* golfTee = peg->AddComponent<GolfTee>();
    golfTee->teeObject = engine::Ref<GameObject>(pegMesh);

    GameObject* respawn = GameObject::Create("Respawn", tr);
    respawn->SetTag("Respawn");
    respawn->GetTransform()->SetLocalPosition(t.respawn);

    GameObject* camPoint = GameObject::Create("CameraPoint", tr);
    camPoint->SetTag("CameraPoint");
    camPoint->GetTransform()->SetLocalPosition(t.cameraPoint);
    // Works in world space, so the tee, the respawn point and this point must already be placed.
    // The view aims 60 units beyond the respawn point along the tee's forward.
    camPoint->GetTransform()->LookAt(respawn->GetTransform()->Position() + tr->Forward() * 60.0f);

    if (t.fieldSpot) {
        GameObject* spot = GameObject::Create("FieldSpot", tr);
        spot->GetTransform()->SetLocalPosition(*t.fieldSpot);
        auto* sr = spot->AddComponent<engine::SpriteRenderer>();
        sr->color = engine::Color::FromBytes(255, 230, 60, 255);
        sr->size = {3, 3};
        spot->AddComponent<FieldSpot>();
    }

    // Guide points face down the course: their up axis along the tee's forward, right across it.
    GameObject* guide = GameObject::Create("FieldGuide", tr);
    guide->SetTag("FieldGuide");
    guide->GetTransform()->SetLocalPosition(t.guidePosition);
    for (const auto& p : t.guidePoints) {
        GameObject* point = GameObject::Create(p.name, guide->GetTransform());
        point->GetTransform()->SetLocalPosition(p.position);
        // A quarter turn about X carries the up axis (0, 1, 0) to (0, 0, 1) and leaves the right
        // axis alone.
        point->GetTransform()->SetLocalEulerAngles(Vector3{90, 0, 0});
    }
    // Switched off only after it is complete. It is still returned, so the tee list keeps the same
    // indices as the course data.
    if (!t.active) tee->SetActive(false);
    return tee;
}

GameObject* BuildBallTemplate(const BallTemplateData& b) {
    // Made inactive so that nothing of it runs; balls are copies of it.
    GameObject* ball = GameObject::Create("GolfBall");
    ball->SetActive(false);
    ball->SetTag("Ball");
    ball->SetLayer(b.layer);
    auto* body = ball->AddComponent<engine::Rigidbody>();
    body->mass = b.bodyMass;
    body->drag = b.bodyDrag;
    body->angularDrag = b.bodyAngularDrag;
    body->SetContinuous(true);
    body->SetKinematic(true);  // held on the tee until the launch frees it
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    sphere->radius = b.radius;
    sphere->material.friction = b.friction;
    sphere->material.bounciness = b.bounciness;
    auto* mr = ball->AddComponent<engine::MeshRenderer>();
    // Drawn with the collider's radius, so the ball appears to touch the ground where it really
    // does.
    engine::mesh::Sphere(*mr, b.radius, 10);
    mr->color = engine::Color::white();

    auto* ability = ball->AddComponent<BallAbility>();
    ability->driverDistance = b.driverDistance;
    ability->perfectBonusPercent = b.perfectBonusPercent;
    ability->ballWindResistPercent = b.ballWindResistPercent;
    ability->backspinPercent = b.backspinPercent;
    ability->windHorizontalPower = b.windHorizontalPower;
    ability->prictions = b.prictions;

    GameObject* initFx = GameObject::Create("InitTrail", ball->GetTransform());
    auto* trail = initFx->AddComponent<engine::TrailRenderer>();
    trail->color = engine::Color{1, 1, 1, 0.8f};
    GameObject* perfectFx = GameObject::Create("PerfectTrail", ball->GetTransform());
    auto* perfectTrail = perfectFx->AddComponent<engine::TrailRenderer>();
    perfectTrail->color = engine::Color::FromBytes(255, 210, 60, 220);
    perfectTrail->width = 0.5f;
    // Sparks left behind along a perfect shot's flight (thrown in world space, so they stay).
    GameObject* sparks = GameObject::Create("PerfectSparks", perfectFx->GetTransform());
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->loop = true;
    // At 40 a second and 0.6 seconds of life, about 24 sparks are alive at once.
    ps->emissionRate = 40;
    ps->startLifetime = 0.6f;
    ps->startSpeed = 1.5f;
    ps->startSize = 0.6f;
    ps->coneAngle = 180;
    ps->gravityModifier = 0.3f;
    ps->startColor = engine::Color::FromBytes(255, 220, 90, 255);
    ps->sprite = engine::SpriteLibrary::Find("FX/Spark");
    // Hides the perfect trail and, as its child, the sparks with it. The ordinary trail object
    // stays active within the template.
    perfectFx->SetActive(false);

    // Added last because it refers to the ability component and both trail objects made above.
    auto* gb = ball->AddComponent<GolfBall>();
    gb->abilityComp = engine::Ref<BallAbility>(ability);
    gb->ApplySettings(b.settings);
    gb->initFXObject = engine::Ref<GameObject>(initFx);
    gb->perfectFXObject = engine::Ref<GameObject>(perfectFx);
    return ball;
}

void BuildManagers(const CourseData& course, const std::vector<GameObject*>& tees) {
    // The tee manager's creation step reads its list, so the list is set while it is inactive.
    GameObject* teeManager = GameObject::Create("GolfTeeManager");
    teeManager->SetActive(false);
    auto* gtm = teeManager->AddComponent<GolfTeeManager>();
    // Pairs each built tee with the name at the same index in the course data, so both lists must
    // have the same order and length.
    for (size_t i = 0; i < tees.size(); ++i)
        gtm->golfTeeList.push_back({engine::Ref<GameObject>(tees[i]), course.tees[i].name, false});
    teeManager->SetActive(true);

    // Effects stand on the first tee's ball until whoever shows one moves it.
    GameObject* effects = GameObject::Create("EffectManager");
    if (!course.tees.empty()) {
        const TeeData& t = course.tees.front();
        // The same point as the first tee's Respawn child, worked out from the data. The offset is
        // turned by the yaw before it is added: at a yaw of 90 an offset of {0, 0, 2} becomes {2,
        // 0, 0}.
        effects->GetTransform()->SetPosition(t.position + engine::Quaternion::Euler(0, t.yaw, 0) * t.respawn);
    }
    for (const auto& row : kEffects) {
        GameObject* fx = GameObject::Create(std::string("Effect_") + row.id, effects->GetTransform());
        auto* ps = fx->AddComponent<engine::ParticleSystem>();
        ps->startLifetime = row.lifetime;
        ps->duration = 0.1f;  // one burst
        ps->emissionRate = 0;
        ps->burstCount = row.burst;
        ps->startSpeed = row.speed;
        ps->startSize = row.size;
        ps->coneAngle = row.cone;
        ps->gravityModifier = row.gravity;
        ps->startColor = row.color;
        ps->sprite = engine::SpriteLibrary::Find(row.sprite);
        ps->worldSpace = false;  // placed after it is shown (the water splash at the ball)
        fx->AddComponent<EffectBase>()->id = row.id;
    }
    // Added once the effect children exist, so the manager can find them from its first moment.
    // The path drawer below follows its lines in the same way.
    effects->AddComponent<EffectManager>();

    BuildSoundManager();

    // The end-of-round path replay: one line per shot slot.
    GameObject* paths = GameObject::Create("DrawBallPath");
    for (int i = 0; i < 10; ++i) {
        GameObject* line = GameObject::Create("Path" + std::to_string(i), paths->GetTransform());
        line->AddComponent<engine::LineRenderer>()->width = 0.6f;
        // Each line stays hidden until a path is to be shown.
        line->SetActive(false);
    }
    paths->AddComponent<DrawBallPath>();

    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->farClipPlane = 2000.0f;
    if (!course.tees.empty()) {
        const TeeData& t = course.tees.front();
        engine::Quaternion rot = engine::Quaternion::Euler(0, t.yaw, 0);
        camera->GetTransform()->SetPosition(t.position + rot * t.cameraPoint);
        // Gives the camera the view of the first tee's CameraPoint. The 60 units are added before
        // the turn, which equals going 60 along the tee's forward. A course without tees leaves
        // the camera at its default place.
        camera->GetTransform()->LookAt(t.position + rot * (t.respawn + Vector3{0, 0, 60}));
    }
}

}  // namespace

// Returns the surfaces grouped by layer and colour, in the order in which each group first
// appears. The first surface of a group lends it its name and other properties; later ones add
// only vertices and triangles.
std::vector<SurfaceData> SurfaceMeshes(const CourseData& course) {
    // Regions of one layer become one mesh: fewer bodies for the physics to walk each step, and
    // the seams between them are smoothed like any other edge inside a mesh.
    std::vector<SurfaceData> merged;
    for (const auto& s : course.surfaces) {
        // Looked up anew for each surface, because adding to the merged list may move its elements
        // and leave an older pointer dangling.
        SurfaceData* into = nullptr;
        for (auto& m : merged)
            if (m.layer == s.layer && m.color.has_value() == s.color.has_value() &&
                (!s.color || (m.color->r == s.color->r && m.color->g == s.color->g && m.color->b == s.color->b)))
                into = &m;
        // The first of its group is copied whole, and its indices are already right.
        if (!into) {
            merged.push_back(s);
            continue;
        }
        // Read before the vertices are appended, since it is the shift for the new triangles. If
        // the group holds 4 vertices, the incoming triangle 0, 1, 2 becomes 4, 5, 6.
        const int base = static_cast<int>(into->vertices.size());
        into->vertices.insert(into->vertices.end(), s.vertices.begin(), s.vertices.end());
        for (int t : s.triangles) into->triangles.push_back(base + t);
    }
    return merged;
}

void SetSurfaceColors() {
    for (const SurfaceInfo& surface : Surfaces())
        if (surface.color.a > 0) engine::RenderSettings::SetLayerColor(surface.layer, surface.color);
}

// Returns the inactive ball template, which stays in the scene for balls to be copied from. The
// scene loader below does not use the returned pointer.
GameObject* BuildCourse(const CourseData& course) {
    engine::Physics::SetGravity(course.gravity);
    SetSurfaceColors();
    const std::vector<SurfaceData> merged = SurfaceMeshes(course);
    for (const auto& s : merged) BuildSurface(s, course);
    for (const auto& v : course.volumes) BuildVolume(v);
    std::vector<GameObject*> tees;
    for (const auto& t : course.tees) tees.push_back(BuildTee(t));
    GameObject* ball = BuildBallTemplate(course.ball);
    BuildManagers(course, tees);
    return ball;
}

void RegisterCourseScenes() {
    for (const std::string& name : CourseNames()) {
        // The name is captured by value because the loader runs when the scene is loaded, after
        // this loop has ended.
        engine::SceneManager::Register(name, [name] {
            std::string error;
            auto course = LoadCourse(name, error);
            // A course that cannot be read is logged and the loader stops here, so none of the
            // set-up steps run on a scene without tees or managers.
            if (!course) {
                engine::Log::Error("[Courses] " + error);
                return;
            }
            BuildCourse(*course);
            // These steps follow BuildCourse so that the tees, managers and camera are already
            // there. The single and tutorial steps also get the course name.
            SetupRoundScene();
            SetupSingleCourse(name);
            SetupMatchCourse();
            SetupTutorialCourse(name);
        });
    }
    // The match maps' rows are known from the home scene on, where matches are paired.
    engine::SceneManager::activeSceneChanged().Add([](const std::string&, const std::string& to) {
        if (to == NetworkManager::mainSceneName) LoadMatchMaps();
    });
}

}  // namespace golf::content
