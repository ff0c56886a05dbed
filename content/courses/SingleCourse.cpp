/*
 * Turns the "single" block of a course's JSON file into objects for single play. ParseSingleCourse
 * first checks the block and copies it into plain data without touching the scene;
 * BuildSingleCourse then creates the goal areas, balloons and rafts and enters the maps and modes
 * into GameSetting. SetupSingleCourse does both for a named course file. The builders trust the
 * ranges and indices the parser has checked, so a new field needs its check there. Scene objects
 * are made on each build, while the GameSetting rows and mode templates outlive a scene and are
 * therefore searched for before being added.
 */
#include "content/courses/SingleCourse.h"

#include <cmath>

#include "content/courses/SinglePopups.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/ContentDir.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameSetting.h"
#include "game/account/PlayerData.h"
#include "game/core/Json.h"
#include "game/rounds/Balloon.h"
#include "game/rounds/GoalArea.h"
#include "game/rounds/Raft.h"
#include "game/rounds/SingleplayMode.h"

namespace golf::content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Thrown by the checks below and caught in ParseSingleCourse, which hands `what` to its caller as
// the error. It is not a std::exception, so it needs a catch of its own.
struct Fault {
    std::string what;
};

// Reads [1, 2.5, -3] as x, y, z; [1, 2] or [1, "2", 3] throws a Fault that begins with `where`,
// the path of the value in the file.
Vector3 Triple(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw Fault{where + " must be [x, y, z]"};
    Vector3 v;
    // Pointers to the three fields let the loop write them by index.
    float* out[3] = {&v.x, &v.y, &v.z};
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) throw Fault{where + " must hold three numbers"};
        *out[i] = j[i].get<float>();
    }
    return v;
}

// An absent optional key gives empty text, but a key that is present with another type is a fault
// even when optional. The presence test must come first, as reading an absent key from a const
// object is not allowed.
std::string Text(const Json& o, const char* key, const std::string& where, bool required) {
    if (!o.contains(key)) {
        if (required) throw Fault{where + "." + key + " is missing"};
        return {};
    }
    if (!o[key].is_string()) throw Fault{where + "." + key + " must be text"};
    return o[key].get<std::string>();
}

// Makes one coloured piece of scenery, placed and turned relative to its parent. `mesh` fills the
// renderer's geometry, and the colour is set after it so that this colour is the one that stays.
// No collider is added, so a part is only seen and never hit.
GameObject* Part(const std::string& name, engine::Transform* parent, Vector3 pos, Color c,
                 const std::function<void(engine::MeshRenderer&)>& mesh, Vector3 euler = {}) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(pos);
    go->GetTransform()->SetLocalEulerAngles(euler);
    auto* mr = go->AddComponent<engine::MeshRenderer>();
    mesh(*mr);
    mr->color = c;
    return go;
}

// The root sits at the middle of the trigger box and carries the yaw, so the parts below are
// placed in the area's own axes and turn with it.
void BuildGoalArea(const GoalAreaData& g) {
    GameObject* root = GameObject::Create(g.name);
    root->SetLayer(g.layer);
    root->GetTransform()->SetPosition(g.center);
    root->GetTransform()->SetRotation(engine::Quaternion::Euler(0, g.yaw, 0));
    engine::Transform* tr = root->GetTransform();
    // The bottom of the box in local height: a size.y of 10 gives -5. Visible parts are stacked up
    // from here, so the area must be centred half its height above the ground to look right.
    const float halfX = g.size.x * 0.5f, halfZ = g.size.z * 0.5f, floor = -g.size.y * 0.5f;

    // What stays on the course: the painted area, a striped border and a gate of two posts and a
    // banner at its far edge, seen from the tee.
    const Color paint = Color::FromBytes(255, 140, 30);
    // The two painted planes lie 0.04 and 0.06 above the floor; the small gap keeps them from
    // flickering against the ground and each other.
    Part("Paint", tr, {0, floor + 0.04f, 0}, Color{paint.r, paint.g, paint.b, 0.85f},
         [&](engine::MeshRenderer& m) { engine::mesh::Plane(m, g.size.x, g.size.z); });
    Part("Inner", tr, {0, floor + 0.06f, 0}, Color::FromBytes(255, 230, 90),
         [&](engine::MeshRenderer& m) { engine::mesh::Plane(m, g.size.x * 0.5f, g.size.z * 0.5f); });
    // Runs for -1 and 1 to mirror the posts and borders: an area 40 wide has them at x = -20 and x
    // = 20.
    for (int side = -1; side <= 1; side += 2) {
        Part(side < 0 ? "PostLeft" : "PostRight", tr, {side * halfX, floor, halfZ}, Color::FromBytes(240, 40, 40),
             [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 1.2f, 24.0f, 10); });
        Part(side < 0 ? "BorderLeft" : "BorderRight", tr, {side * halfX, floor + 0.3f, 0}, Color::white(),
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {0.8f, 0.6f, g.size.z}); });
    }
    Part("Banner", tr, {0, floor + 21.0f, halfZ}, Color::FromBytes(250, 250, 250),
         [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 6.0f, 0.8f}); });
    // Centred 0.5 in front of the banner so that the thinner stripe stands out of its face and is
    // not buried inside it.
    Part("BannerStripe", tr, {0, floor + 21.0f, halfZ - 0.5f}, Color::FromBytes(240, 40, 40),
         [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 2.0f, 0.3f}); });

    auto* goal = root->AddComponent<GoalArea>();
    goal->isPlayEffectSound = g.playEffectSound;

    // Shown while a ball is inside: a glowing frame around the area.
    GameObject* around = GameObject::Create("FieldAroundEffect", tr);
    const Color glow = Color::FromBytes(120, 255, 140);
    // Each pass adds one long side and one end, so two passes close the frame with four bars.
    for (int side = -1; side <= 1; side += 2) {
        Part("Glow", around->GetTransform(), {side * halfX, floor + 1.0f, 0}, glow,
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {0.6f, 2.0f, g.size.z}); });
        Part("Glow", around->GetTransform(), {0, floor + 1.0f, side * halfZ}, glow,
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 2.0f, 0.6f}); });
    }
    // Built hidden; the goal area gets the reference so that it can show the frame when needed.
    around->SetActive(false);
    goal->fieldAroundEffect = Ref<GameObject>(around);

    // Coins floating over the area until a ball comes in.
    GameObject* coins = GameObject::Create("FloatingCoinEffect", tr);
    // Spreads five coins evenly across the width: with halfX at 10 they stand at x = -8, -4, 0, 4
    // and 8, the odd ones one unit higher. The turn by 90 degrees stands the flat cylinders on
    // edge.
    for (int i = 0; i < 5; ++i)
        Part("Coin", coins->GetTransform(), {(i - 2) * halfX * 0.4f, floor + 4.0f + (i % 2), 0}, Color::FromBytes(255, 205, 40),
             [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 1.2f, 0.3f, 14); }, {90, 0, 0});
    goal->floatingCoinEffect = Ref<GameObject>(coins);

    // The confetti at a goal: a burst of coloured stars.
    GameObject* confetti = GameObject::Create("ConfettiEffect");
    // This object has no parent, so it takes the world centre directly and ignores the area's yaw.
    confetti->GetTransform()->SetPosition(g.center);
    auto* ps = confetti->AddComponent<engine::ParticleSystem>();
    ps->startLifetime = 2.5f;
    ps->duration = 0.2f;
    // With no steady emission the 60 particles come as a single burst. The object stays inactive
    // until it is wanted, so the burst does not go off while the course is being built.
    ps->emissionRate = 0;
    ps->burstCount = 60;
    ps->startSpeed = 8.0f;
    ps->startSize = 0.8f;
    ps->coneAngle = 70;
    ps->gravityModifier = 0.3f;
    ps->startColor = Color::FromBytes(255, 90, 200);
    ps->sprite = engine::SpriteLibrary::Find("FX/Star");
    confetti->SetActive(false);
    goal->confettiEffect = Ref<GameObject>(confetti);

    // The trigger on the ball's layer check: only colliders tagged "Ball" count.
    auto* box = root->AddComponent<engine::BoxCollider>();
    // The same size that the floor and borders were worked out from, so the visible area and the
    // tested area agree. As a trigger it lets the ball pass through.
    box->size = g.size;
    box->isTrigger = true;
}

// Builds a balloon whose parts scale with its radius, together with its paths and confetti. For a
// radius of 5 the band sits 0.75 below the centre, the rope 9.5 and the basket 11. The tag and
// layer 17 are fixed here and cannot be set from the course file.
void BuildBalloon(const BalloonData& d) {
    GameObject* root = GameObject::Create(d.name);
    root->SetTag("Balloon");
    root->SetLayer(17);
    root->GetTransform()->SetPosition(d.position);
    engine::Transform* tr = root->GetTransform();
    Part("Envelope", tr, {0, 0, 0}, Color::FromBytes(235, 40, 60),
         [&](engine::MeshRenderer& m) { engine::mesh::Sphere(m, d.radius, 16); });
    // One percent wider than the envelope, so that the band shows outside the sphere.
    Part("Band", tr, {0, -d.radius * 0.15f, 0}, Color::FromBytes(255, 220, 60),
         [&](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, d.radius * 1.01f, d.radius * 0.3f, 16); });
    Part("Rope", tr, {0, -d.radius * 1.9f, 0}, Color::FromBytes(90, 70, 50),
         [&](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 0.08f, d.radius, 6); });
    Part("Basket", tr, {0, -d.radius * 2.2f, 0}, Color::FromBytes(150, 100, 50),
         [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {d.radius * 0.5f, d.radius * 0.4f, d.radius * 0.5f}); });
    auto* ctrl = root->AddComponent<BalloonControl>();
    ctrl->speed = d.speed;
    ctrl->duration = d.duration;
    // Each path is an object of its own and not a child of the balloon; as a child it would move
    // along with the balloon it is meant to guide. The index in the name, such as Path0, tells a
    // balloon's paths apart.
    for (size_t i = 0; i < d.paths.size(); ++i) {
        GameObject* p = GameObject::Create(d.name + "Path" + std::to_string(i));
        p->GetTransform()->SetPosition(d.paths[i].position);
        auto* path = p->AddComponent<BalloonPath>();
        path->points = d.paths[i].points;
        path->moveDirection = d.paths[i].moveDirection;
        ctrl->pathList.emplace_back(path);
    }
    GameObject* confetti = GameObject::Create(d.name + "Confetti");
    auto* ps = confetti->AddComponent<engine::ParticleSystem>();
    ps->startLifetime = 2.5f;
    ps->duration = 0.2f;
    // A burst only, as at the goal area, and held inactive until the balloon's control shows it.
    ps->emissionRate = 0;
    ps->burstCount = 60;
    ps->startSpeed = 8.0f;
    ps->startSize = 0.8f;
    ps->coneAngle = 70;
    ps->gravityModifier = 0.3f;
    ps->startColor = Color::FromBytes(255, 200, 60);
    ps->sprite = engine::SpriteLibrary::Find("FX/Star");
    confetti->SetActive(false);
    ctrl->confettiEffect = Ref<GameObject>(confetti);
    // Covers the envelope only: a ball that meets the rope or basket does not count as touching
    // the balloon. Being a trigger, it does not turn the ball aside.
    auto* sphere = root->AddComponent<engine::SphereCollider>();
    sphere->radius = d.radius;
    sphere->isTrigger = true;
}

// Sets up a manager with one template for each raft kind and one entry for each lane. The
// templates are made first because the lanes refer to them by their position in the list.
void BuildRafts(const RaftsData& d) {
    GameObject* root = GameObject::Create("RaftManager");
    auto* manager = root->AddComponent<RaftManager>();
    manager->spawnRaftNum = d.spawnRaftNum;
    // Makes an empty object that serves as a marker for a position.
    auto point = [](const std::string& name, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        return Ref<engine::Transform>(go->GetTransform());
    };
    // Only x is given for the finish points; y and z stay 0, so they mark limits along x and not
    // full positions.
    manager->leftFinishPoint = point("LeftFinishPoint", {d.leftFinishX, 0, 0});
    manager->rightFinishPoint = point("RightFinishPoint", {d.rightFinishX, 0, 0});
    // Kept in the same order as d.kinds, so a lane's kind number is also the index into this list.
    std::vector<Raft*> templates;
    for (size_t i = 0; i < d.kinds.size(); ++i) {
        const RaftKindData& k = d.kinds[i];
        GameObject* go = GameObject::Create("Raft" + std::to_string(i));
        go->SetTag("Raft");
        go->SetLayer(k.layer);
        // Logs side by side with a lighter deck stripe, so a raft reads as one from afar.
        Part("Deck", go->GetTransform(), {0, 0, 0}, k.color, [&](engine::MeshRenderer& m) { engine::mesh::Box(m, k.size); });
        Part("Stripe", go->GetTransform(), {0, k.size.y * 0.5f + 0.02f, 0}, Color::FromBytes(225, 180, 110),
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {k.size.x * 0.9f, 0.04f, k.size.z * 0.3f}); });
        Part("Flag", go->GetTransform(), {k.size.x * 0.4f, k.size.y * 0.5f, 0}, Color::FromBytes(250, 250, 250),
             [&](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 0.15f, 4.0f, 6); });
        Part("Pennant", go->GetTransform(), {k.size.x * 0.4f + 0.8f, k.size.y * 0.5f + 3.4f, 0}, Color::FromBytes(240, 60, 40),
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {1.6f, 1.0f, 0.1f}); });
        auto* raft = go->AddComponent<Raft>();
        // The raft logic, the collider below and the visible deck all take the same size; change
        // one and the raft would be hit where it is not seen.
        raft->size = k.size;
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = k.size;
        // Templates stay inactive, so they neither show nor move on the course themselves.
        go->SetActive(false);
        templates.push_back(raft);
    }
    for (size_t i = 0; i < d.lanes.size(); ++i) {
        const RaftLaneData& l = d.lanes[i];
        RaftManager::SpawnInfo lane;
        lane.spawnPoint = point("RaftSpawn" + std::to_string(i), l.spawnPoint);
        // The index is used without a check here: ParseSingleCourse has made sure that it names an
        // existing kind. Data put together in code must keep to the same rule.
        for (const auto& [kind, weight] : l.kinds) lane.raftInfoList.push_back({Ref<Raft>(templates[static_cast<size_t>(kind)]), weight});
        lane.minSpeed = l.minSpeed;
        lane.maxSpeed = l.maxSpeed;
        lane.movementDirection = l.direction;
        lane.minDistanceInterval = l.minDistanceInterval;
        lane.maxDistanceInterval = l.maxDistanceInterval;
        lane.spawnTimeInterval = l.spawnTimeInterval;
        manager->spawnInfoList.push_back(std::move(lane));
    }
}

// Makes the object that holds a mode's settings, to be listed in GameSetting. It is switched off
// before the mode component is added, so the template does not start playing, and it is kept
// across scene loads. A tee "River" of type DesertHighway gives the name
// "DesertHighwayMode_River".
ModeBase* MakeModeTemplate(const SingleModeRow& row) {
    GameObject* go = GameObject::Create(row.type + "Mode_" + row.tee);
    go->SetActive(false);
    GameObject::DontDestroyOnLoad(go);
    SingleplayMode* mode = nullptr;
    // The type names must match the list that ParseSingleCourse accepts; a new mode has to be
    // added in both places.
    if (row.type == "EasyWarmUp") mode = go->AddComponent<EasyWarmUpMode>();
    else if (row.type == "DesertHighway") mode = go->AddComponent<DesertHighwayMode>();
    else if (row.type == "MovingBalloon") mode = go->AddComponent<MovingBalloonMode>();
    if (!mode) return nullptr;
    mode->maxTurnCount = row.maxTurnCount;
    mode->ruleContext = row.ruleContext;
    return mode;
}

// The reward calls through the signed-in player's store. Without one (a course started directly,
// no backend) nothing is asked and the game's reward wait runs out.
class StoreSingleRewards final : public ISingleRewards {
public:
    // Without a signed-in player the callback is dropped and never called, so the caller must not
    // depend on an answer.
    void GetSingleRewardCoin(const std::string& label, int count, CoinCallback cb) override {
        if (PlayerData* s = Store()) s->GetSingleRewardCoin(label, count, std::move(cb));
    }
    // Picks the box call by the exact tee name. A tee without a box only leaves a warning, and its
    // callback is not called either.
    void GetMapBox(const std::string& tee, int count, BoxCallback cb) override {
        PlayerData* s = Store();
        if (!s) return;
        if (tee == "MovingBalloon") s->GetMovingBalloonBox(count, std::move(cb));
        else if (tee == "CrossTheRiver") s->GetCrossingRiverBox(count, std::move(cb));
        else if (tee == "DesertHighway") s->GetDesertHighwayBox(count, std::move(cb));
        else engine::Log::Warning("[SingleCourse] the tee '" + tee + "' has no box");
    }

private:
    // Looked up at each call and not stored, because the player may sign in after this object was
    // installed. A store with an empty BackendID counts as not signed in.
    static PlayerData* Store() {
        PlayerData* s = PlayerData::Existing();
        if (!s || s->BackendID.empty()) {
            engine::Log::Warning("[SingleCourse] no signed-in player: the reward is not asked for");
            return nullptr;
        }
        return s;
    }
};

}  // namespace

// A file without a "single" block is valid and gives empty data; no value means a fault, with
// `error` set. Lists that are absent stay empty and absent optional fields keep the defaults of
// their structs. The first fault stops the reading, and what was read so far is thrown away.
std::optional<SingleCourseData> ParseSingleCourse(const std::string& jsonText, std::string& error) {
    SingleCourseData out;
    try {
        Json doc = Json::parse(jsonText);
        if (!doc.is_object() || !doc.contains("single")) return out;
        const Json& s = doc["single"];
        if (!s.is_object()) throw Fault{"single must be an object"};
        if (s.contains("maps")) {
            if (!s["maps"].is_array()) throw Fault{"single.maps must be a list"};
            for (size_t i = 0; i < s["maps"].size(); ++i) {
                // Names the entry in messages, counted from 0: the third map is "single.maps[2]".
                const std::string where = "single.maps[" + std::to_string(i) + "]";
                const Json& m = s["maps"][i];
                if (!m.is_object() || !m.contains("mapName")) throw Fault{where + ".mapName is missing"};
                // The map's own conversion throws without saying which entry it was in, so its
                // message is caught here and thrown again with the position in front.
                try {
                    out.maps.push_back(m.get<MapDetaile>());
                } catch (const std::exception& e) {
                    throw Fault{where + ": " + e.what()};
                }
            }
        }
        if (s.contains("modes")) {
            if (!s["modes"].is_array()) throw Fault{"single.modes must be a list"};
            for (size_t i = 0; i < s["modes"].size(); ++i) {
                const std::string where = "single.modes[" + std::to_string(i) + "]";
                const Json& m = s["modes"][i];
                if (!m.is_object()) throw Fault{where + " must be an object"};
                SingleModeRow row;
                row.tee = Text(m, "tee", where, true);
                row.type = Text(m, "type", where, true);
                // Refused here, since MakeModeTemplate would give no mode for an unknown type and
                // the tee would silently lack its row.
                if (row.type != "EasyWarmUp" && row.type != "DesertHighway" && row.type != "MovingBalloon")
                    throw Fault{where + ".type '" + row.type + "' is no single-play mode"};
                if (m.contains("maxTurnCount")) {
                    // Only whole numbers count: 3 passes, while 3.0, 0 and 11 are faults.
                    if (!m["maxTurnCount"].is_number_integer() || m["maxTurnCount"].get<int>() < 1 || m["maxTurnCount"].get<int>() > 10)
                        throw Fault{where + ".maxTurnCount must be a whole number from 1 to 10"};
                    row.maxTurnCount = m["maxTurnCount"].get<int>();
                }
                row.ruleContext = Text(m, "ruleContext", where, false);
                out.modes.push_back(row);
            }
        }
        if (s.contains("goalAreas")) {
            if (!s["goalAreas"].is_array()) throw Fault{"single.goalAreas must be a list"};
            for (size_t i = 0; i < s["goalAreas"].size(); ++i) {
                const std::string where = "single.goalAreas[" + std::to_string(i) + "]";
                const Json& g = s["goalAreas"][i];
                if (!g.is_object()) throw Fault{where + " must be an object"};
                GoalAreaData d;
                d.name = Text(g, "name", where, false);
                // An absent name and an empty one both end up as the default.
                if (d.name.empty()) d.name = "GoalArea";
                if (!g.contains("center")) throw Fault{where + ".center is missing"};
                d.center = Triple(g["center"], where + ".center");
                if (g.contains("size")) d.size = Triple(g["size"], where + ".size");
                // Checked after the optional read, so the default size goes through the same test.
                // A flat box would have no inside for a ball to be in.
                if (d.size.x <= 0 || d.size.y <= 0 || d.size.z <= 0) throw Fault{where + ".size must be above 0"};
                if (g.contains("yaw")) {
                    if (!g["yaw"].is_number()) throw Fault{where + ".yaw must be a number"};
                    d.yaw = g["yaw"].get<float>();
                }
                if (g.contains("layer")) {
                    if (!g["layer"].is_number_integer() || g["layer"].get<int>() < 0 || g["layer"].get<int>() > 31)
                        throw Fault{where + ".layer must be 0 to 31"};
                    d.layer = g["layer"].get<int>();
                }
                if (g.contains("playEffectSound")) {
                    if (!g["playEffectSound"].is_boolean()) throw Fault{where + ".playEffectSound must be true or false"};
                    d.playEffectSound = g["playEffectSound"].get<bool>();
                }
                out.goalAreas.push_back(d);
            }
        }
        if (s.contains("balloons")) {
            if (!s["balloons"].is_array()) throw Fault{"single.balloons must be a list"};
            for (size_t i = 0; i < s["balloons"].size(); ++i) {
                const std::string where = "single.balloons[" + std::to_string(i) + "]";
                const Json& b = s["balloons"][i];
                if (!b.is_object()) throw Fault{where + " must be an object"};
                BalloonData d;
                if (b.contains("name")) d.name = Text(b, "name", where, true);
                if (b.contains("position")) d.position = Triple(b["position"], where + ".position");
                // Reads an optional number that must be above 0 and leaves the default when the
                // key is absent. The test is written as !(x > 0) so that a value that compares
                // false with everything is refused too.
                auto positive = [&](const char* key, float& out) {
                    if (!b.contains(key)) return;
                    if (!b[key].is_number() || !(b[key].get<double>() > 0) || !std::isfinite(b[key].get<double>()))
                        throw Fault{where + "." + key + " must be above 0"};
                    out = b[key].get<float>();
                };
                positive("radius", d.radius);
                positive("speed", d.speed);
                positive("duration", d.duration);
                // Unlike the other keys of a balloon, the paths have no default: a balloon without
                // one has nowhere to go.
                if (!b.contains("paths") || !b["paths"].is_array() || b["paths"].empty())
                    throw Fault{where + ".paths must list at least one path"};
                for (size_t k = 0; k < b["paths"].size(); ++k) {
                    const std::string pw = where + ".paths[" + std::to_string(k) + "]";
                    const Json& p = b["paths"][k];
                    if (!p.is_object()) throw Fault{pw + " must be an object"};
                    BalloonPathData path;
                    if (p.contains("position")) path.position = Triple(p["position"], pw + ".position");
                    if (!p.contains("points") || !p["points"].is_array()) throw Fault{pw + ".points is missing"};
                    for (size_t n = 0; n < p["points"].size(); ++n)
                        path.points.push_back(Triple(p["points"][n], pw + ".points[" + std::to_string(n) + "]"));
                    // Neighbouring curves share an end point, so each one after the first adds
                    // three: 4 points make one curve, 7 make two, and 5 are refused because (5 -
                    // 1) % 3 is 1.
                    if (path.points.size() < 4 || (path.points.size() - 1) % 3 != 0)
                        throw Fault{pw + ".points must hold 3k + 1 points (k curves, at least one)"};
                    if (p.contains("moveDirection")) {
                        if (!p["moveDirection"].is_number_integer() ||
                            (p["moveDirection"].get<int>() != 1 && p["moveDirection"].get<int>() != -1))
                            throw Fault{pw + ".moveDirection must be 1 or -1"};
                        path.moveDirection = p["moveDirection"].get<int>();
                    }
                    d.paths.push_back(path);
                }
                out.balloons.push_back(d);
            }
        }
        // One object and not a list, so a course has a single raft setup at most.
        if (s.contains("rafts")) {
            const Json& r = s["rafts"];
            if (!r.is_object()) throw Fault{"single.rafts must be an object"};
            RaftsData d;
            // Reads an optional number into a target of any number type. The conversion follows
            // the target: a whole-number field given 2.7 receives 2 and is not refused.
            auto number = [&](const Json& o, const char* key, const std::string& where, auto& out) {
                if (!o.contains(key)) return;
                if (!o[key].is_number() || !std::isfinite(o[key].get<double>())) throw Fault{where + "." + key + " must be a number"};
                out = o[key].get<std::decay_t<decltype(out)>>();
            };
            number(r, "leftFinishX", "single.rafts", d.leftFinishX);
            number(r, "rightFinishX", "single.rafts", d.rightFinishX);
            number(r, "spawnRaftNum", "single.rafts", d.spawnRaftNum);
            // Written so that equal values are refused as well; the rafts need a stretch of water
            // between the two points.
            if (!(d.leftFinishX < d.rightFinishX)) throw Fault{"single.rafts.leftFinishX must lie left of rightFinishX"};
            if (d.spawnRaftNum < 0 || d.spawnRaftNum > 50) throw Fault{"single.rafts.spawnRaftNum must be 0 to 50"};
            if (!r.contains("kinds") || !r["kinds"].is_array() || r["kinds"].empty())
                throw Fault{"single.rafts.kinds must list at least one raft kind"};
            // The kinds must be read before the lanes, whose kind numbers are checked against how
            // many there are.
            for (size_t i = 0; i < r["kinds"].size(); ++i) {
                const std::string where = "single.rafts.kinds[" + std::to_string(i) + "]";
                const Json& k = r["kinds"][i];
                if (!k.is_object()) throw Fault{where + " must be an object"};
                RaftKindData kind;
                if (k.contains("size")) kind.size = Triple(k["size"], where + ".size");
                if (kind.size.x <= 0 || kind.size.y <= 0 || kind.size.z <= 0) throw Fault{where + ".size must be above 0"};
                if (k.contains("color")) {
                    const Vector3 c = Triple(k["color"], where + ".color");
                    // The three numbers are taken as colour parts just as they stand, not as bytes
                    // from 0 to 255, and the raft is always opaque.
                    kind.color = Color{c.x, c.y, c.z, 1};
                }
                number(k, "layer", where, kind.layer);
                d.kinds.push_back(kind);
            }
            // The list itself is required but may be empty, which gives a raft manager that has no
            // lanes.
            if (!r.contains("lanes") || !r["lanes"].is_array()) throw Fault{"single.rafts.lanes must be a list"};
            for (size_t i = 0; i < r["lanes"].size(); ++i) {
                const std::string where = "single.rafts.lanes[" + std::to_string(i) + "]";
                const Json& l = r["lanes"][i];
                if (!l.is_object()) throw Fault{where + " must be an object"};
                RaftLaneData lane;
                if (!l.contains("spawnPoint")) throw Fault{where + ".spawnPoint is missing"};
                lane.spawnPoint = Triple(l["spawnPoint"], where + ".spawnPoint");
                number(l, "minSpeed", where, lane.minSpeed);
                number(l, "maxSpeed", where, lane.maxSpeed);
                number(l, "direction", where, lane.direction);
                number(l, "minDistanceInterval", where, lane.minDistanceInterval);
                number(l, "maxDistanceInterval", where, lane.maxDistanceInterval);
                number(l, "spawnTimeInterval", where, lane.spawnTimeInterval);
                // Equal bounds are allowed and give a lane one fixed speed; the same holds for the
                // distance intervals below.
                if (lane.minSpeed < 0 || lane.maxSpeed < lane.minSpeed) throw Fault{where + ": the speeds must be 0 <= minSpeed <= maxSpeed"};
                if (lane.direction != 1 && lane.direction != -1) throw Fault{where + ".direction must be 1 or -1"};
                if (lane.minDistanceInterval < 0 || lane.maxDistanceInterval < lane.minDistanceInterval)
                    throw Fault{where + ": the intervals must be 0 <= minDistanceInterval <= maxDistanceInterval"};
                // A zero here would leave no time between two spawns, so it is refused, unlike the
                // distances, which may be 0.
                if (!(lane.spawnTimeInterval > 0)) throw Fault{where + ".spawnTimeInterval must be above 0"};
                if (!l.contains("kinds") || !l["kinds"].is_array() || l["kinds"].empty())
                    throw Fault{where + ".kinds must list at least one raft kind"};
                for (size_t k = 0; k < l["kinds"].size(); ++k) {
                    const Json& e = l["kinds"][k];
                    const std::string kw = where + ".kinds[" + std::to_string(k) + "]";
                    // With two kinds, 0 and 1 are accepted and 2 is a fault. BuildRafts depends on
                    // this check when it indexes its templates.
                    if (!e.is_object() || !e.contains("kind") || !e["kind"].is_number_integer() || e["kind"].get<int>() < 0 ||
                        e["kind"].get<int>() >= static_cast<int>(d.kinds.size()))
                        throw Fault{kw + ".kind must name one of the raft kinds"};
                    // A kind without a probability weighs 1, and 0 is allowed. The weights are not
                    // required to add up to 1.
                    float w = 1;
                    number(e, "probability", kw, w);
                    if (w < 0) throw Fault{kw + ".probability may not be negative"};
                    lane.kinds.emplace_back(e["kind"].get<int>(), w);
                }
                d.lanes.push_back(lane);
            }
            // Handed over only after all lanes have passed, so `rafts` is either complete or
            // empty.
            out.rafts = d;
        }
    } catch (const Fault& f) {
        // The text already names the bad value. Errors of the JSON library, such as broken syntax,
        // carry no such path and get a general opening in the branch below.
        error = f.what;
        return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("the course file does not read: ") + e.what();
        return std::nullopt;
    }
    return out;
}

// Must run with the course's scene active, as the objects are created there. It can run again for
// the next scene: maps and modes already listed are not added twice.
void BuildSingleCourse(const SingleCourseData& data) {
    // Static, so the pointer handed over stays valid after this call. It is installed only when no
    // other rewards are in place, which lets a caller put in its own beforehand.
    static StoreSingleRewards storeRewards;
    if (!SingleRewards()) InstallSingleRewards(&storeRewards);
    for (const auto& g : data.goalAreas) BuildGoalArea(g);
    for (const auto& b : data.balloons) BuildBalloon(b);
    if (data.rafts) BuildRafts(*data.rafts);
    // The single-play screens are added only for courses that have a mode to play.
    if (!data.modes.empty()) AddSinglePlayScreens();
    GameSetting* gs = GameSetting::Instance();
    // Maps are told apart by name alone. The row already listed wins, so changed data under the
    // same name does not replace it, and a name repeated within this course is added once.
    for (const auto& m : data.maps) {
        bool known = false;
        for (const auto& row : gs->singleMapInfoList)
            if (row && row->mapName == m.mapName) known = true;
        if (!known) gs->singleMapInfoList.push_back(std::make_shared<MapDetaile>(m));
    }
    // Rows whose template went with an earlier scene are made again.
    std::erase_if(gs->modeList, [](const ModeDetaile& d) { return d.modeType == EModeType::Singleplay && !d.mode; });
    // A tee counts as known only if its row still has a live mode. This is why the dead rows are
    // removed first; otherwise they would pile up beside the new ones.
    for (const auto& row : data.modes) {
        bool known = false;
        for (const auto& d : gs->modeList)
            if (d.modeType == EModeType::Singleplay && d.teeName == row.tee && d.mode) known = true;
        if (known) continue;
        // The row is added only when a template was made, so the list gets no entry without a mode
        // from here.
        if (ModeBase* templ = MakeModeTemplate(row))
            gs->modeList.push_back(ModeDetaile{EModeType::Singleplay, Ref<ModeBase>(templ), row.tee});
    }
}

// Reads courses/<name>.json from the content folder. A file that cannot be read gives false
// without a message, a faulty one gives false with a logged error. Building starts only after the
// whole block has passed, so a bad file leaves the scene as it was.
bool SetupSingleCourse(const std::string& courseName) {
    auto text = engine::File::ReadAllText(engine::ContentPath("courses") + "/" + courseName + ".json");
    if (!text) return false;
    std::string error;
    auto data = ParseSingleCourse(*text, error);
    if (!data) {
        engine::Log::Error("[Courses] " + courseName + ": " + error);
        return false;
    }
    BuildSingleCourse(*data);
    return true;
}

}  // namespace golf::content
