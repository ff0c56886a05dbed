#include "content/courses/TutorialCourse.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/scenes/UiBuild.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/ContentDir.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "game/account/PlayerData.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/ShotController.h"
#include "game/rounds/TutorialController.h"
#include "game/ui/GameHUD.h"

namespace golf::content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Json = nlohmann::json;
namespace u = golf::content::ui;

constexpr int kMinBubbles = 7;
// Where the round's screen shows the ball, from the screen's centre (1080 x 1920 layout).
constexpr Vector2 kBall{0, -96};
// The caddie out of sight at the right edge (anchored there, from the bottom), shown at the
// mirrored x; its bubbles to its left, under the ball.
constexpr Vector2 kCaddieOut{140, 660};
constexpr Vector2 kCaddieSize{240, 300};
constexpr Vector2 kBubble{-130, -320};

// The tutorial box of the signed-in player's store; without a signed-in player there is no box
// to ask for.
class StoreTutorialRewards final : public ITutorialRewards {
public:
    bool IsTutorialBox() const override {
        PlayerData* s = Store();
        return s && s->IsTutorialBox();
    }
    void GetTutorialBox(BoxCallback cb) override {
        if (PlayerData* s = Store()) s->GetTutorialBox(std::move(cb));
        else if (cb) cb("nostore", nullptr);
    }

private:
    static PlayerData* Store() {
        PlayerData* s = PlayerData::Existing();
        return s && !s->BackendID.empty() ? s : nullptr;
    }
};

float Cover(float inside, float px) { return std::clamp(inside / px + 0.5f, 0.0f, 1.0f); }

// The caddie in a green cap and shirt, from the chest up, in one of its three poses: resting
// (a smile), after a hooked or sliced shot (a frown), after a good shot (an open, laughing mouth).
enum class CaddieFace { Rest, Frown, Cheer };

std::shared_ptr<engine::Sprite> PaintCaddie(const std::string& name, CaddieFace face) {
    return engine::Sprite::Paint(name, 128, 160, [face](float px, float py) {
        const float x = px / 128, y = py / 160;
        const float head = 0.2f - std::hypot(x - 0.5f, y - 0.36f);
        const float cap = std::min(0.24f - std::hypot(x - 0.5f, y - 0.26f), y < 0.28f ? 1.0f : -1.0f);
        const float brim = std::min(0.03f - std::fabs(y - 0.27f), 0.3f - std::fabs(x - 0.56f));
        const float body = std::min(0.34f - std::hypot((x - 0.5f) * 0.9f, y - 1.0f), 1.0f);
        if (Cover(std::max(cap, brim), 1.0f / 128) > 0.5f) return Color::FromBytes(30, 130, 70);
        if (head > 0) {
            const bool eye = std::hypot(x - 0.42f, y - 0.38f) < 0.025f || std::hypot(x - 0.58f, y - 0.38f) < 0.025f;
            bool mouth = false;
            switch (face) {
                case CaddieFace::Rest:
                    mouth = std::fabs(std::hypot(x - 0.5f, y - 0.4f) - 0.09f) < 0.012f && y > 0.44f;
                    break;
                case CaddieFace::Frown:
                    mouth = std::fabs(std::hypot(x - 0.5f, y - 0.54f) - 0.07f) < 0.012f && y < 0.5f;
                    break;
                case CaddieFace::Cheer:
                    mouth = std::hypot(x - 0.5f, y - 0.42f) < 0.1f && y > 0.45f;
                    break;
            }
            if (eye || mouth) return Color::FromBytes(60, 40, 30);
            return Color{0.96f, 0.8f, 0.65f, Cover(head, 1.0f / 128)};
        }
        if (body > 0 && y > 0.56f) return Color{0.2f, 0.62f, 0.36f, Cover(body, 1.0f / 128)};
        return Color{0, 0, 0, 0};
    });
}

void RegisterTutorialSprites() {
    if (engine::SpriteLibrary::Find("Tutorial/Caddie")) return;
    engine::SpriteLibrary::Add(PaintCaddie("Tutorial/Caddie", CaddieFace::Rest));
    engine::SpriteLibrary::Add(PaintCaddie("Tutorial/CaddieFrown", CaddieFace::Frown));
    engine::SpriteLibrary::Add(PaintCaddie("Tutorial/CaddieCheer", CaddieFace::Cheer));
    // A speech bubble with its tail at the lower right, toward the caddie.
    engine::SpriteLibrary::Add(engine::Sprite::Paint("Tutorial/Bubble", 192, 96, [](float px, float py) {
        const float x = px / 192, y = py / 96;
        const float dx = std::max(std::fabs(x - 0.47f) - 0.38f, 0.0f), dy = std::max(std::fabs(y - 0.42f) - 0.28f, 0.0f);
        const float box = 0.07f - std::hypot(dx, dy * 0.5f);
        // From the box's lower edge out to a point at the lower right corner.
        const float tail = std::min({y - 0.6f, x - 0.74f - (y - 0.6f) * 0.55f, 0.86f + (y - 0.6f) * 0.35f - x});
        const float a = std::max(Cover(box, 1.0f / 192), Cover(tail, 1.0f / 192));
        return Color{1, 1, 1, a};
    }));
    // A pointing finger (upward), drawn as a rounded fingertip over a fist.
    engine::SpriteLibrary::Add(engine::Sprite::Paint("Tutorial/Finger", 64, 96, [](float px, float py) {
        const float x = px / 64, y = py / 96;
        const float finger = std::min(0.12f - std::fabs(x - 0.42f), std::min(y - 0.05f, 0.62f - y) + 0.0f);
        const float tip = 0.12f - std::hypot(x - 0.42f, y - 0.12f);
        const float fist = 0.3f - std::hypot((x - 0.5f) * 1.1f, (y - 0.75f) * 1.3f);
        const float inside = std::max({finger, tip, fist});
        return Color{1.0f, 0.86f, 0.7f, Cover(inside, 1.0f / 64)};
    }));
}

GameObject* At(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    return u::Rect(name, parent, {0.5f, 0.5f}, pos, size);
}

GameObject* Picture(const std::string& name, GameObject* parent, const std::string& sprite, Vector2 pos, Vector2 size,
                    float angle = 0, Color color = Color::white()) {
    GameObject* go = At(name, parent, pos, size);
    u::AddImage(go, sprite, color)->raycastTarget = false;
    if (angle != 0) go->GetTransform()->SetLocalEulerAngles(Vector3{0, 0, angle});
    go->SetActive(false);
    return go;
}

// The round's avatar panel as the tutorial's caddie: BRIAN's entry in the caddie's three poses,
// and a taller picture at the right edge beside the bubbles (laid out out of sight, as the panel
// slides it in from there).
UIAvatar* TutorialCaddie() {
    UIAvatar* avatar = engine::FindObjectOfType<UIAvatar>();
    if (!avatar) {
        engine::Log::Error("[Courses] the tutorial's course has no avatar panel");
        return nullptr;
    }
    UIAvatar::AvatarInfo caddie{UIAvatar::kTutorialAvatar,
                                {engine::SpriteLibrary::Find("Tutorial/Caddie"), engine::SpriteLibrary::Find("Tutorial/CaddieFrown"),
                                 engine::SpriteLibrary::Find("Tutorial/CaddieCheer")}};
    const int known = avatar->GetAvatarIndex(UIAvatar::kTutorialAvatar);
    if (known >= 0) avatar->infos[static_cast<size_t>(known)] = std::move(caddie);
    else avatar->infos.push_back(std::move(caddie));
    engine::Image* picture = avatar->avatarImage ? avatar->avatarImage.Get()
                                                 : avatar->GetGameObject()->GetComponentInChildren<engine::Image>(true);
    if (engine::RectTransform* rt = picture ? picture->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr) {
        rt->anchorMin = rt->anchorMax = {1, 0};
        rt->anchoredPosition = kCaddieOut;
        rt->sizeDelta = kCaddieSize;
    }
    return avatar;
}

ModeBase* TutorialModeTemplate() {
    GameSetting* gs = GameSetting::Instance();
    std::erase_if(gs->modeList, [](const ModeDetaile& d) { return d.modeType == EModeType::Tutorial && !d.mode; });
    if (ModeBase* known = gs->GetMode(EModeType::Tutorial)) return known;
    GameObject* go = GameObject::Create("TutorialMode");
    go->SetActive(false);
    GameObject::DontDestroyOnLoad(go);
    auto* mode = go->AddComponent<TutorialMode>();
    gs->modeList.push_back(ModeDetaile{EModeType::Tutorial, Ref<ModeBase>(mode), ""});
    return mode;
}

}  // namespace

std::optional<TutorialCourseData> ParseTutorialCourse(const std::string& jsonText, std::string& error) {
    TutorialCourseData out;
    Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the course file does not read";
        return std::nullopt;
    }
    if (!doc.contains("tutorial")) return out;
    const Json& t = doc["tutorial"];
    if (!t.is_object()) {
        error = "tutorial must be an object";
        return std::nullopt;
    }
    out.present = true;
    if (!t.contains("bubbles") || !t["bubbles"].is_array() || t["bubbles"].size() < static_cast<size_t>(kMinBubbles)) {
        error = "tutorial.bubbles must list at least " + std::to_string(kMinBubbles) + " texts";
        return std::nullopt;
    }
    for (size_t i = 0; i < t["bubbles"].size(); ++i) {
        if (!t["bubbles"][i].is_string()) {
            error = "tutorial.bubbles[" + std::to_string(i) + "] must be a text";
            return std::nullopt;
        }
        out.bubbles.push_back(t["bubbles"][i].get<std::string>());
    }
    if (t.contains("balls")) {
        if (!t["balls"].is_array() || t["balls"].size() != 2 || !t["balls"][0].is_string() || !t["balls"][1].is_string()) {
            error = "tutorial.balls must list two ball ids: the ball in use, then the FOCUS ball";
            return std::nullopt;
        }
        out.balls = {t["balls"][0].get<std::string>(), t["balls"][1].get<std::string>()};
    }
    return out;
}

void BuildTutorialCourse(const TutorialCourseData& data) {
    if (!data.present) return;
    static StoreTutorialRewards storeRewards;
    if (!TutorialRewards()) InstallTutorialRewards(&storeRewards);
    RegisterTutorialSprites();
    TutorialModeTemplate();

    const Color ink = Color::FromBytes(40, 40, 50);
    GameObject* canvas = u::MakeCanvas("TutorialScreen", 10);
    auto* c = canvas->AddComponent<TutorialController>();
    if (data.balls.size() == 2) c->listItemId = data.balls;
    if (engine::Camera* cam = engine::Camera::Main())
        c->cameraCtrl = Ref<CameraController>(cam->GetComponent<CameraController>());
    c->controllerUI = Ref<UIController>(engine::FindObjectOfType<UIController>());

    // The touch area first, so that everything else lies over it.
    GameObject* touch = u::Stretch("TouchRect", canvas);
    auto* touchImage = u::AddImage(touch, "", Color{0, 0, 0, 0});
    auto* touchButton = touch->AddComponent<engine::Button>();
    touchButton->targetGraphic = Ref<engine::Graphic>(touchImage);
    touchButton->onClick.Add([c] { c->OnTouch(); });
    c->touchRect = Ref<GameObject>(touch);
    touch->SetActive(false);

    // The caddie is the round's avatar panel showing BRIAN; its bubbles open beside it, below the
    // ball and clear of the golfer.
    c->avatar = Ref<UIAvatar>(TutorialCaddie());
    for (size_t i = 0; i < data.bubbles.size(); ++i) {
        GameObject* bubble = At("Bubble" + std::to_string(i), canvas, kBubble, {760, 320});
        u::AddImage(bubble, "Tutorial/Bubble")->raycastTarget = false;
        engine::Text* text = u::AddText(u::Rect("Text", bubble, {0.5f, 0.5f}, {-22, 22}, {640, 240}), data.bubbles[i], 46, ink);
        bubble->GetTransform()->SetLocalScale(Vector3{0, 0, 1});
        c->listScriptes.emplace_back(bubble);
        if (i == static_cast<size_t>(kMinBubbles - 1)) c->lastScriptText = Ref<engine::Text>(text);
    }

    // The hint popup below the ball, left of the ball list's button and of the caddie.
    GameObject* hint = At("HintPopup", canvas, {-125, -560}, {750, 150});
    u::AddImage(hint, "Round/Panel");
    auto* popup = hint->AddComponent<UIPopup>();
    popup->id = "tutorialHint";
    popup->animType = UIPopup::EAnimType::Scale;
    popup->messageText = Ref<engine::Text>(u::AddText(u::Stretch("Message", hint), "", 56, Color{1, 0.9f, 0.3f}));
    hint->SetActive(false);
    c->messagePopup = Ref<UIPopup>(popup);

    // The swipe: a finger in the middle of a two-way arrow across the screen.
    c->swipeArrow = Ref<GameObject>(Picture("SwipeArrowRight", canvas, "Round/Arrow", {200, 120}, {320, 80}));
    GameObject* left = Picture("SwipeArrowLeft", c->swipeArrow.Get(), "Round/Arrow", {-400, 0}, {320, 80}, 180);
    left->SetActive(true);
    c->animSwipeFinger = Ref<GameObject>(Picture("SwipeFinger", canvas, "Tutorial/Finger", {0, 60}, {120, 180}));
    // The pull: a finger on the ball and an arrow down from it.
    c->pullArrow = Ref<GameObject>(Picture("PullArrow", canvas, "Round/Arrow", kBall + Vector2{0, -230}, {300, 80}, -90));
    c->animPullFinger = Ref<GameObject>(Picture("PullFinger", canvas, "Tutorial/Finger", kBall + Vector2{40, -120}, {120, 180}));

    // The ball list: a button at the lower right and the cards of the tutorial's balls.
    GameObject* listRoot = At("BallList", canvas, {0, 0}, {1080, 1920});
    auto* list = listRoot->AddComponent<TutorialBallList>();
    list->id = "ballList";
    engine::Button* button = u::MakeButton("BallListButton", listRoot, "BALLS", {390, -620}, {240, 150},
                                           Color::FromBytes(40, 120, 200), [list] { list->OnButtonClick(); });
    list->button = Ref<GameObject>(button->GetGameObject());
    c->ballListFX = Ref<GameObject>(Picture("BallListFX", listRoot, "Round/Ring", {390, -620}, {330, 330}, 0,
                                            Color::FromBytes(255, 220, 60)));
    c->animBallButtonFinger = Ref<GameObject>(Picture("BallButtonFinger", listRoot, "Tutorial/Finger", {390, -790}, {120, 180}));
    GameObject* panel = At("Cards", listRoot, {0, -330}, {900, 380});
    u::AddImage(panel, "Round/Panel");
    const char* names[2] = {"BALL", "FOCUS"};
    for (int i = 0; i < 2; ++i) {
        engine::Button* card = u::MakeButton("Card" + std::to_string(i), panel, names[i], {i == 0 ? -220.0f : 220.0f, 0},
                                             {380, 300}, i == 0 ? Color::FromBytes(120, 120, 130) : Color::FromBytes(200, 90, 40),
                                             [list, i] { list->OnSelectCard(i); });
        list->cards.emplace_back(card->GetGameObject());
    }
    list->panel = Ref<GameObject>(panel);
    c->animBallItemFinger = Ref<GameObject>(Picture("BallCardFinger", listRoot, "Tutorial/Finger", {260, -470}, {120, 180}));
    panel->SetActive(false);
    button->GetGameObject()->SetActive(false);
    c->ballList = Ref<TutorialBallList>(list);
}

bool SetupTutorialCourse(const std::string& courseName) {
    auto text = engine::File::ReadAllText(engine::ContentPath("courses") + "/" + courseName + ".json");
    if (!text) return false;
    std::string error;
    auto data = ParseTutorialCourse(*text, error);
    if (!data) {
        engine::Log::Error("[Courses] " + courseName + ": " + error);
        return false;
    }
    BuildTutorialCourse(*data);
    return true;
}

}  // namespace golf::content
