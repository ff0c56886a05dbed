#include "content/courses/RoundScene.h"
#include "content/courses/MatchRoundScreens.h"

#include <cmath>
#include <functional>
#include <memory>

#include "content/courses/HudEquipment.h"
#include "content/courses/SinglePopups.h"
#include "content/scenes/MatchArt.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/network/BallNetwork.h"
#include "game/network/AIPlayer.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/AIGolfer.h"
#include "game/rounds/MultiplayMode.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/Mode.h"
#include "game/rounds/Rules.h"
#include "game/ui/GameHUD.h"
#include "game/ui/ScreenGroup.h"
#include "game/ui/UIPopup.h"

namespace golf::content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
namespace u = golf::content::ui;

// The ball image sits at 45 % of the screen's height: a full pull (about 462 layout units down)
// then ends well above the bottom on a 450x800 window and a 1080x1920 screen alike.
constexpr float kCameraPitch = 17.0f;
constexpr Vector2 kBallPos{540, 864};
// The avatar's picture out of sight at the right edge (it shows at the mirrored x).
constexpr Vector2 kAvatarOut{140, 1160};
// A player panel's picture and the timer ring round it (the ring's inside just clears the
// picture's 120-unit frame).
constexpr Vector2 kTimerAt{-172, 30};
constexpr float kTimerRingSize = 150;

// A sprite from a shader over the sprite's unit square (0..1 across and down).
std::shared_ptr<engine::Sprite> Draw(const char* name, int w, int h, const std::function<Color(float, float)>& px) {
    return engine::Sprite::Paint(name, w, h, [&](float x, float y) { return px(x / w, y / h); });
}

float Cover(float inside, float px) { return std::clamp(inside / px + 0.5f, 0.0f, 1.0f); }

GameObject* At(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    return u::Rect(name, parent, {0, 0}, pos, size);
}

}  // namespace

void RegisterRoundSprites() {
    if (engine::SpriteLibrary::Find("Round/Ball")) return;
    engine::SpriteLibrary::Add(Draw("Round/Ball", 64, 64, [](float x, float y) {
        const float d = std::hypot(x - 0.5f, y - 0.5f);
        const float shade = 1.0f - 0.35f * std::hypot(x - 0.35f, y - 0.35f);
        return Color{shade, shade, shade, Cover(0.46f - d, 1.0f / 64)};
    }));
    engine::SpriteLibrary::Add(Draw("Round/Ring", 128, 128, [](float x, float y) {
        const float d = std::hypot(x - 0.5f, y - 0.5f);
        return Color{1, 1, 1, Cover(0.03f - std::fabs(d - 0.45f), 1.0f / 128)};
    }));
    // The turn timer's ring: a band round a player's picture frame (its inside is 0.80 of the
    // sprite's width across).
    engine::SpriteLibrary::Add(Draw("Round/TimerRing", 128, 128, [](float x, float y) {
        const float d = std::hypot(x - 0.5f, y - 0.5f);
        return Color{1, 1, 1, Cover(std::min(d - 0.40f, 0.49f - d), 1.0f / 128)};
    }));
    engine::SpriteLibrary::Add(Draw("Round/Disc", 64, 64, [](float x, float y) {
        return Color{1, 1, 1, Cover(0.46f - std::hypot(x - 0.5f, y - 0.5f), 1.0f / 64)};
    }));
    // Points right (+x) at rest; the controller turns it by its rest angle of 90 degrees.
    engine::SpriteLibrary::Add(Draw("Round/Arrow", 128, 32, [](float x, float y) {
        const float shaft = (x < 0.72f && std::fabs(y - 0.5f) < 0.16f) ? 1.0f : 0.0f;
        const float head = (x >= 0.72f && std::fabs(y - 0.5f) < (1.0f - x) / 0.28f * 0.5f) ? 1.0f : 0.0f;
        return Color{1.0f, 0.85f, 0.2f, std::max(shaft, head)};
    }));
    engine::SpriteLibrary::Add(Draw("Round/Band", 16, 64, [](float x, float) {
        return Color{1, 1, 1, 0.55f * (1.0f - std::fabs(x - 0.5f) * 2.0f)};
    }));
    engine::SpriteLibrary::Add(engine::Sprite::Solid("Round/Panel", 4, 4, Color{0.08f, 0.12f, 0.18f, 0.72f}));
}

void RegisterRoundNetworkClasses() {
    Golfer::RegisterClass();
    InputControl::RegisterClass();
    Player::RegisterClass();
    GameManager::RegisterClass();
    GolfBallNetwork::RegisterClass();
}

namespace {

UIController* BuildController(GameObject* group) {
    GameObject* screen = u::Stretch("controller", group);
    auto* c = screen->AddComponent<UIController>();
    c->id = "controller";
    GameObject* circle = At("CenterCircle", screen, kBallPos, {700, 700});
    u::AddImage(circle, "Round/Ring", Color{1, 1, 1, 0.35f})->raycastTarget = false;
    for (int i = 0; i < 2; ++i) {
        // Children of the middle circle, so that hiding it after a shot hides them too.
        GameObject* ring = u::Rect(i == 0 ? "PowerCircle0" : "PowerCircle1", circle, {0.5f, 0.5f}, {0, 0}, {300, 300});
        ring->GetTransform()->SetLocalScale(Vector3{i == 0 ? 1.3f : 1.7f, i == 0 ? 1.3f : 1.7f, 1});
        auto* img = u::AddImage(ring, "Round/Ring", Color{1, 1, 1, 0});
        img->raycastTarget = false;
        c->circleImages[static_cast<size_t>(i)] = Ref<engine::Image>(img);
    }
    GameObject* band = At("PullEffect", screen, kBallPos, {0, 0});
    band->SetTag("PullingEffect");
    band->GetComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
    u::AddImage(band, "Round/Band")->raycastTarget = false;
    GameObject* ball = At("BallImage", screen, kBallPos, {110, 110});
    ball->SetTag("Ball");
    c->ballImage = Ref<engine::Image>(u::AddImage(ball, "Round/Ball"));
    GameObject* pulled = At("PulledBall", screen, kBallPos, {110, 110});
    auto* pulledImg = u::AddImage(pulled, "Round/Ball");
    pulledImg->raycastTarget = false;
    c->pullingBallImage = Ref<engine::Image>(pulledImg);
    GameObject* arrow = At("Arrow", screen, kBallPos + Vector2{0, 70}, {300, 60});
    arrow->GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.5f};
    arrow->GetTransform()->SetLocalEulerAngles(Vector3{0, 0, 90});
    u::AddImage(arrow, "Round/Arrow")->raycastTarget = false;
    c->arrowRectTr = Ref<engine::RectTransform>(arrow->GetComponent<engine::RectTransform>());
    // Under the turn's banner (which ends 625 units down from the top), not behind it.
    GameObject* drive = At("DriveImage", screen, {540, 1240}, {420, 90});
    u::AddImage(drive, "Round/Panel")->raycastTarget = false;
    u::AddText(u::Stretch("Label", drive), "RELEASE ON THE MIDDLE", 40, Color{1, 0.9f, 0.3f});
    c->driveImgRectTr = Ref<engine::RectTransform>(drive->GetComponent<engine::RectTransform>());
    c->centerCircleRectTr = Ref<engine::RectTransform>(circle->GetComponent<engine::RectTransform>());
    c->pullEffectRectTr = Ref<engine::RectTransform>(band->GetComponent<engine::RectTransform>());
    for (GameObject* go : {circle, band, pulled, arrow, drive}) go->SetActive(false);
    ball->SetActive(false);
    return c;
}

GameHUD* BuildHud(GameObject* group) {
    GameObject* screen = u::Stretch("gameInfo", group);
    auto* hud = screen->AddComponent<GameHUD>();
    hud->id = "gameInfo";
    const Color ink = Color::white();
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 270.0f : 810.0f;
        GameObject* frame = u::Rect(i == 0 ? "Profile0" : "Profile1", screen, {0, 1}, {x, -130}, {500, 220});
        u::AddImage(frame, "Round/Panel");
        auto& p = hud->profileList[static_cast<size_t>(i)];
        p.profileFrame = Ref<GameObject>(frame);
        // The distances right of the picture, clear of the timer ring round it.
        p.textDistance1 = Ref<engine::Text>(u::AddText(u::Rect("Label1", frame, {0.5f, 0.5f}, {-45, 60}, {170, 50}), "BEST", 34, ink));
        p.textDistanceValue1 = Ref<engine::Text>(u::AddText(u::Rect("Value1", frame, {0.5f, 0.5f}, {-45, 10}, {170, 60}), "0", 48, ink));
        p.textDistance2 = Ref<engine::Text>(u::AddText(u::Rect("Label2", frame, {0.5f, 0.5f}, {140, 60}, {200, 50}), "TOTAL", 34, ink));
        p.textDistanceValue2 = Ref<engine::Text>(u::AddText(u::Rect("Value2", frame, {0.5f, 0.5f}, {140, 10}, {200, 60}), "0", 48, ink));
        // The player's picture in its grade frame; the turn timer runs as a ring round the frame
        // (drawn over it, from the top, clockwise), its seconds under it.
        p.pictureImage = Ref<engine::Image>(MatchRoundPicture(frame, "Picture", "", kTimerAt, {100, 100}));
        p.pictureFrame = Ref<engine::Image>(MatchPicture(frame, "PictureFrame", "", kTimerAt, {120, 120}));
        GameObject* timer = u::Rect("Timer", frame, {0.5f, 0.5f}, kTimerAt, {kTimerRingSize, kTimerRingSize});
        auto* ring = u::AddImage(timer, "Round/TimerRing", Color{0.3f, 0.8f, 1.0f, 0.95f});
        ring->raycastTarget = false;
        ring->type = engine::Image::Type::Filled;
        ring->fillMethod = engine::Image::FillMethod::Radial360;
        ring->fillOrigin = engine::Image::Top;
        p.timerImage = Ref<engine::Image>(ring);
        p.timerText = Ref<engine::Text>(
            u::AddText(u::Rect("TimerText", frame, {0.5f, 0.5f}, kTimerAt + Vector2{0, -108}, {130, 50}), "", 44, ink));
        for (int k = 0; k < 4; ++k) {
            GameObject* pip = u::Rect("Pip" + std::to_string(k), frame, {0.5f, 0.5f}, {-70.0f + 60.0f * k, -65}, {44, 44});
            p.ballCountImages.emplace_back(u::AddImage(pip, "Round/Disc", hud->countColors[0]));
        }
    }
    hud->showProfilePicture = ShowSeatPicture;
    for (size_t i = 0; i < 4; ++i) hud->countColorImage[i] = engine::SpriteLibrary::Find("Round/Disc");
    auto* wind = screen->AddComponent<UIWind>();
    // Under the right end of the opponent's panel (x 800 to 1040, y 255 to 445 from the top left),
    // above the turn's banner, clear of the opponent's emoticon bubble on its left.
    GameObject* windBox = u::Rect("Wind", screen, {1, 1}, {-160, -350}, {240, 190});
    u::AddImage(windBox, "Round/Panel");
    u::AddText(u::Rect("WindLabel", windBox, {0.5f, 1}, {0, -25}, {220, 40}), "WIND", 30, ink);
    GameObject* arrow = u::Rect("WindArrow", windBox, {0.5f, 0.5f}, {-58, -15}, {110, 110});
    arrow->SetTag("WindArrow");
    // The arrow art points right; its wind angles count from up.
    GameObject* art = u::Rect("Art", arrow, {0.5f, 0.5f}, {0, 0}, {110, 36});
    art->GetTransform()->SetLocalEulerAngles(Vector3{0, 0, 90});
    u::AddImage(art, "Round/Arrow");
    wind->windArrow = Ref<GameObject>(arrow);
    wind->windText = Ref<engine::Text>(u::AddText(u::Rect("WindText", windBox, {0.5f, 0.5f}, {55, -15}, {130, 60}), "", 40, ink));
    arrow->SetActive(false);
    return hud;
}

UIPopup* BuildPopup(GameObject* parent, const std::string& id, const std::string& text) {
    GameObject* root = u::Rect(id, parent, {0.5f, 0.5f}, {0, 420}, {760, 170});
    u::AddImage(root, "Round/Panel");
    auto* p = root->AddComponent<UIPopup>();
    p->id = id;
    p->animType = UIPopup::EAnimType::Scale;
    p->messageText = Ref<engine::Text>(u::AddText(u::Stretch("Message", root), text, 72, Color{1, 0.9f, 0.3f}));
    root->SetActive(false);
    return p;
}

GameObject* BuildGolferTemplate(bool tutorial, bool computer) {
    GameObject* golfer = GameObject::Create(tutorial ? "TutorialGolfer" : "Golfer");
    golfer->SetActive(false);
    auto* id = golfer->AddComponent<engine::NetworkIdentity>();
    id->SetAssetId(tutorial ? "TutorialGolfer" : "Golfer");
    id->SetLocalPlayerAuthority(true);
    if (tutorial) golfer->AddComponent<TutorialGolfer>();
    else if (computer) golfer->AddComponent<AIGolfer>();
    else golfer->AddComponent<Golfer>();
    golfer->AddComponent<InputControl>();
    // A simple figure: legs and body, head, and a club held towards the ball.
    auto part = [&](const char* name, Vector3 pos, Vector3 euler, std::function<void(engine::MeshRenderer&)> mesh, Color c) {
        GameObject* go = GameObject::Create(name, golfer->GetTransform());
        go->GetTransform()->SetLocalPosition(pos);
        go->GetTransform()->SetLocalEulerAngles(euler);
        auto* mr = go->AddComponent<engine::MeshRenderer>();
        mesh(*mr);
        mr->color = c;
    };
    part("Body", {0, 0, 0}, {}, [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 0.22f, 1.5f, 10); },
         Color::FromBytes(220, 60, 60));
    part("Head", {0, 1.72f, 0}, {}, [](engine::MeshRenderer& m) { engine::mesh::Sphere(m, 0.22f, 10); },
         Color::FromBytes(240, 200, 160));
    part("Cap", {0, 1.86f, 0}, {}, [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 0.23f, 0.12f, 10); },
         Color::FromBytes(40, 60, 160));
    // From the hands down towards the ball on the golfer's right.
    part("Club", {0.25f, 0.95f, 0}, {0, 0, -120}, [](engine::MeshRenderer& m) { engine::mesh::Cylinder(m, 0.03f, 1.3f, 6); },
         Color::FromBytes(200, 200, 210));
    return golfer;
}

}  // namespace

void SetupRoundScene() {
    RegisterRoundSprites();
    RegisterRoundNetworkClasses();
    if (!engine::FindObjectOfType<engine::EventSystem>()) GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    // Rules by name and the test mode's template.
    GameSetting* gs = GameSetting::Instance();
    if (!gs->GetRule(ERuleType::LongHit)) {
        GameObject* longHit = GameObject::Create("LongHit");
        gs->ruleList.emplace_back(longHit->AddComponent<BrennickRule>());
        GameObject* addOn = GameObject::Create("AddOn");
        gs->ruleList.emplace_back(addOn->AddComponent<TotalDriveRule>());
    }
    if (!gs->GetMode(EModeType::Test)) {
        GameObject* modeTemplate = GameObject::Create("TestMode");
        modeTemplate->SetActive(false);
        gs->modeList.push_back(ModeDetaile{EModeType::Test, Ref<ModeBase>(modeTemplate->AddComponent<TestMode>()), ""});
    }
    if (!gs->GetMode(EModeType::Multiplay)) {
        GameObject* modeTemplate = GameObject::Create("MultiplayMode");
        modeTemplate->SetActive(false);
        gs->modeList.push_back(
            ModeDetaile{EModeType::Multiplay, Ref<ModeBase>(modeTemplate->AddComponent<MultiplayMode>()), ""});
    }

    if (engine::Camera* cam = engine::Camera::Main()) {
        const Vector3 e = cam->GetTransform()->EulerAngles();
        cam->GetTransform()->SetEulerAngles(Vector3{kCameraPitch, e.y, 0});
        if (!cam->GetComponent<CameraController>()) cam->GetGameObject()->AddComponent<CameraController>();
    }

    GameObject* ball = nullptr;
    for (GameObject* go : engine::Engine::Current()->AllObjects())
        if (go->Name() == "GolfBall" && !go->ActiveSelf() && go->GetComponent<GolfBall>()) ball = go;
    if (ball && !ball->GetComponent<engine::NetworkIdentity>()) {
        ball->AddComponent<engine::NetworkIdentity>()->SetAssetId("GolfBall");
        ball->AddComponent<GolfBallNetwork>();
    }
    engine::Engine* engine = engine::Engine::Current();
    const bool computer = engine && engine->GetOrAddSystem<RoundSeatOptions>()->computerGolfer;
    GameObject* golferTemplate = BuildGolferTemplate(false, computer);
    GameObject* tutorialTemplate = BuildGolferTemplate(true, false);
    // The computer opponent's golfer in a game against the computer.
    GameObject* computerTemplate = BuildGolferTemplate(false, true);
    computerTemplate->SetName("AIGolfer");
    computerTemplate->GetComponent<engine::NetworkIdentity>()->SetAssetId(kComputerGolferAsset);
    GameObject* playerTemplate = GameObject::Create("Player");
    playerTemplate->SetActive(false);
    auto* pid = playerTemplate->AddComponent<engine::NetworkIdentity>();
    pid->SetAssetId("Player");
    pid->SetLocalPlayerAuthority(true);
    auto* player = playerTemplate->AddComponent<Player>();
    player->ballTemplate = Ref<GameObject>(ball);
    player->golferTemplate = Ref<GameObject>(golferTemplate);
    player->tutorialGolferTemplate = Ref<GameObject>(tutorialTemplate);

    // The in-game UI group.
    GameObject* group = u::MakeCanvas("GameScreenGroup", 0);
    auto* screens = group->AddComponent<ScreenGroup>();
    UIController* controller = BuildController(group);
    GameHUD* hud = BuildHud(group);
    GameObject* avatarScreen = u::Stretch("avatar", group);
    auto* avatar = avatarScreen->AddComponent<UIAvatar>();
    avatar->id = "avatar";
    // Laid out just past the right edge, it slides in to the mirrored x: between the wind box and
    // the ball's circle, clear of the turn popups and of the ball list's button below.
    GameObject* avatarPicture = u::Rect("Picture", avatarScreen, {1, 0}, kAvatarOut, {240, 240});
    u::AddImage(avatarPicture, "Round/Disc")->raycastTarget = false;
    hud->avatarComp = Ref<UIAvatar>(avatar);
    AddHudEquipment(hud->GetGameObject(), hud, avatar);
    GameObject* loadingScreen = u::Stretch("loading", group);
    auto* loading = loadingScreen->AddComponent<UILoading>();
    loading->id = "loading";
    u::AddImage(loadingScreen, "Round/Panel");
    u::AddText(u::Rect("Label", loadingScreen, {0.5f, 0.5f}, {0, 0}, {600, 80}), "LOADING", 48);
    screens->arrScreen = {Ref<UIBase>(controller), Ref<UIBase>(hud), Ref<UIBase>(avatar), Ref<UIBase>(loading)};
    screens->arrPopup = {Ref<UIPopup>(BuildPopup(group, "distance", "")), Ref<UIPopup>(BuildPopup(group, "timeOut", "TIME OUT")),
                         Ref<UIPopup>(BuildPopup(group, "turn", "YOUR TURN"))};
    // The round's screens fade as one layer (a game's end hides them); the popups stay apart.
    for (GameObject* s : {controller->GetGameObject(), hud->GetGameObject(), avatarScreen})
        screens->canvasGroups.emplace_back(s->AddComponent<engine::CanvasGroup>());
    AddCourseErrorPopup(screens, group);
    AddMatchRoundScreens(screens, group);

    // The round controller is a scene object of the network; the manager hosts the test game.
    GameObject* gmObject = GameObject::Create("GameManager");
    gmObject->SetActive(false);
    gmObject->AddComponent<engine::NetworkIdentity>()->SetSceneId(engine::NetworkSceneId{1});
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->controllerCanvasObj = Ref<GameObject>(group);
    gm->screenGroupComp = Ref<ScreenGroup>(screens);
    gm->gameHUD = Ref<GameHUD>(hud);
    gmObject->SetActive(true);

    GameObject* nmObject = GameObject::Create("NetworkManager");
    nmObject->SetActive(false);
    auto* nm = nmObject->AddComponent<NetworkManager>();
    nm->playerPrefab = Ref<GameObject>(playerTemplate);
    nm->spawnPrefabs = {Ref<GameObject>(ball), Ref<GameObject>(golferTemplate), Ref<GameObject>(tutorialTemplate),
                        Ref<GameObject>(computerTemplate)};
    nmObject->SetActive(true);
}

}  // namespace golf::content
