#include "content/courses/SingleCourse.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/ContentDir.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameSetting.h"
#include "game/core/Json.h"
#include "game/rounds/GoalArea.h"
#include "game/rounds/SingleplayMode.h"

namespace golf::content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

struct Fault {
    std::string what;
};

Vector3 Triple(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw Fault{where + " must be [x, y, z]"};
    Vector3 v;
    float* out[3] = {&v.x, &v.y, &v.z};
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) throw Fault{where + " must hold three numbers"};
        *out[i] = j[i].get<float>();
    }
    return v;
}

std::string Text(const Json& o, const char* key, const std::string& where, bool required) {
    if (!o.contains(key)) {
        if (required) throw Fault{where + "." + key + " is missing"};
        return {};
    }
    if (!o[key].is_string()) throw Fault{where + "." + key + " must be text"};
    return o[key].get<std::string>();
}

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

void BuildGoalArea(const GoalAreaData& g) {
    GameObject* root = GameObject::Create(g.name);
    root->SetLayer(g.layer);
    root->GetTransform()->SetPosition(g.center);
    root->GetTransform()->SetRotation(engine::Quaternion::Euler(0, g.yaw, 0));
    engine::Transform* tr = root->GetTransform();
    const float halfX = g.size.x * 0.5f, halfZ = g.size.z * 0.5f, floor = -g.size.y * 0.5f;

    // What stays on the course: the painted area, a striped border and a gate of two posts and a
    // banner at its far edge, seen from the tee.
    const Color paint = Color::FromBytes(255, 140, 30);
    Part("Paint", tr, {0, floor + 0.04f, 0}, Color{paint.r, paint.g, paint.b, 0.85f},
         [&](engine::MeshRenderer& m) { engine::mesh::Plane(m, g.size.x, g.size.z); });
    Part("Inner", tr, {0, floor + 0.06f, 0}, Color::FromBytes(255, 230, 90),
         [&](engine::MeshRenderer& m) { engine::mesh::Plane(m, g.size.x * 0.5f, g.size.z * 0.5f); });
    for (int side = -1; side <= 1; side += 2) {
        Part(side < 0 ? "PostLeft" : "PostRight", tr, {side * halfX, floor, halfZ}, Color::FromBytes(240, 40, 40),
             [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 1.2f, 24.0f, 10); });
        Part(side < 0 ? "BorderLeft" : "BorderRight", tr, {side * halfX, floor + 0.3f, 0}, Color::white(),
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {0.8f, 0.6f, g.size.z}); });
    }
    Part("Banner", tr, {0, floor + 21.0f, halfZ}, Color::FromBytes(250, 250, 250),
         [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 6.0f, 0.8f}); });
    Part("BannerStripe", tr, {0, floor + 21.0f, halfZ - 0.5f}, Color::FromBytes(240, 40, 40),
         [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 2.0f, 0.3f}); });

    auto* goal = root->AddComponent<GoalArea>();
    goal->isPlayEffectSound = g.playEffectSound;

    // Shown while a ball is inside: a glowing frame around the area.
    GameObject* around = GameObject::Create("FieldAroundEffect", tr);
    const Color glow = Color::FromBytes(120, 255, 140);
    for (int side = -1; side <= 1; side += 2) {
        Part("Glow", around->GetTransform(), {side * halfX, floor + 1.0f, 0}, glow,
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {0.6f, 2.0f, g.size.z}); });
        Part("Glow", around->GetTransform(), {0, floor + 1.0f, side * halfZ}, glow,
             [&](engine::MeshRenderer& m) { engine::mesh::Box(m, {g.size.x, 2.0f, 0.6f}); });
    }
    around->SetActive(false);
    goal->fieldAroundEffect = Ref<GameObject>(around);

    // Coins floating over the area until a ball comes in.
    GameObject* coins = GameObject::Create("FloatingCoinEffect", tr);
    for (int i = 0; i < 5; ++i)
        Part("Coin", coins->GetTransform(), {(i - 2) * halfX * 0.4f, floor + 4.0f + (i % 2), 0}, Color::FromBytes(255, 205, 40),
             [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 1.2f, 0.3f, 14); }, {90, 0, 0});
    goal->floatingCoinEffect = Ref<GameObject>(coins);

    // The confetti at a goal: a burst of coloured stars.
    GameObject* confetti = GameObject::Create("ConfettiEffect");
    confetti->GetTransform()->SetPosition(g.center);
    auto* ps = confetti->AddComponent<engine::ParticleSystem>();
    ps->startLifetime = 2.5f;
    ps->duration = 0.2f;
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
    box->size = g.size;
    box->isTrigger = true;
}

ModeBase* MakeModeTemplate(const SingleModeRow& row) {
    GameObject* go = GameObject::Create(row.type + "Mode_" + row.tee);
    go->SetActive(false);
    GameObject::DontDestroyOnLoad(go);
    SingleplayMode* mode = nullptr;
    if (row.type == "EasyWarmUp") mode = go->AddComponent<EasyWarmUpMode>();
    else if (row.type == "DesertHighway") mode = go->AddComponent<DesertHighwayMode>();
    if (!mode) return nullptr;
    mode->maxTurnCount = row.maxTurnCount;
    mode->ruleContext = row.ruleContext;
    return mode;
}

}  // namespace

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
                const std::string where = "single.maps[" + std::to_string(i) + "]";
                const Json& m = s["maps"][i];
                if (!m.is_object() || !m.contains("mapName")) throw Fault{where + ".mapName is missing"};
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
                if (row.type != "EasyWarmUp" && row.type != "DesertHighway")
                    throw Fault{where + ".type '" + row.type + "' is no single-play mode"};
                if (m.contains("maxTurnCount")) {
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
                if (d.name.empty()) d.name = "GoalArea";
                if (!g.contains("center")) throw Fault{where + ".center is missing"};
                d.center = Triple(g["center"], where + ".center");
                if (g.contains("size")) d.size = Triple(g["size"], where + ".size");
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
    } catch (const Fault& f) {
        error = f.what;
        return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("the course file does not read: ") + e.what();
        return std::nullopt;
    }
    return out;
}

void BuildSingleCourse(const SingleCourseData& data) {
    for (const auto& g : data.goalAreas) BuildGoalArea(g);
    GameSetting* gs = GameSetting::Instance();
    for (const auto& m : data.maps) {
        bool known = false;
        for (const auto& row : gs->singleMapInfoList)
            if (row && row->mapName == m.mapName) known = true;
        if (!known) gs->singleMapInfoList.push_back(std::make_shared<MapDetaile>(m));
    }
    // Rows whose template went with an earlier scene are made again.
    std::erase_if(gs->modeList, [](const ModeDetaile& d) { return d.modeType == EModeType::Singleplay && !d.mode; });
    for (const auto& row : data.modes) {
        bool known = false;
        for (const auto& d : gs->modeList)
            if (d.modeType == EModeType::Singleplay && d.teeName == row.tee && d.mode) known = true;
        if (known) continue;
        if (ModeBase* templ = MakeModeTemplate(row))
            gs->modeList.push_back(ModeDetaile{EModeType::Singleplay, Ref<ModeBase>(templ), row.tee});
    }
}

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
