#include "content/scenes/AccountScene.h"

#include "content/scenes/AccountArt.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/Transform.h"
#include "game/account/LoginManager.h"
#include "game/account/PlayerData.h"
#include "game/ui/StockPopups.h"
#include "game/ui/UIBase.h"

namespace golf::content {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;
using Row = PlayerData::MapUIData;
using Check = PlayerData::EEntryfeeCheck;

namespace {
const Color kPanel = Color::FromBytes(250, 250, 245);
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kBlue = Color::FromBytes(60, 100, 200);
const Color kGrey = Color::FromBytes(130, 140, 150);
const Color kDim = Color(0, 0, 0, 0.6f);

std::shared_ptr<engine::Sprite> Sprite(const std::string& name) { return engine::SpriteLibrary::Find(name); }

Row MatchRow(const std::string& name, int fee, int minScore, int reward, Check check, EGameType type) {
    Row r;
    r.name = name;
    r.entryfee = fee;
    r.entryrestrictionspoint = minScore;
    r.reward = reward;
    r.coursemin = 250;
    r.coursemax = 450;
    r.entryfeeCheck = check;
    r.gameType = type;
    r.modeType = EModeType::Multiplay;
    r.enterSceneName = "EasyWarmUp";
    r.enterTeeName = name;  // the map's name at the backend
    return r;
}

Row SingleRow(const std::string& name, Check check, int reward, int min, int max) {
    Row r;
    r.name = name;
    r.entryfeeCheck = check;
    r.reward = reward;
    r.coursemin = min;
    r.coursemax = max;
    r.gameType = EGameType::Singleplay;
    r.modeType = EModeType::Singleplay;
    r.enterSceneName = "EasyWarmUp";
    r.enterTeeName = "EasyWarmUp";
    return r;
}
}  // namespace

GameObject* MakePlayerData() {
    RegisterAccountSprites();
    GameObject* go = GameObject::Create("PlayerData");
    auto* s = go->AddComponent<PlayerData>();
    const float tiers[] = {0, 1100, 1300, 1600, 2000, 2500};
    for (int t = 0; t < 6; ++t) s->rankInfoArr.push_back({Sprite(RankSpriteName(t)), tiers[t]});
    s->defualtProfilePictures = {Sprite("Account/Portrait0"), Sprite("Account/Portrait1")};
    for (int f = 0; f < 4; ++f) s->pictureFrames.push_back(Sprite("Account/Frame" + std::to_string(f)));
    // Match maps: the same names, fees and score limits as the backend's economy.
    s->mapUIDatas = {
        MatchRow("Quick Match", 100, 0, 180, Check::EntryFee, EGameType::QuickMatch),
        MatchRow("Rookie", 200, 0, 360, Check::EntryFee, EGameType::Multiplay),
        MatchRow("Pro", 500, 1200, 900, Check::Score, EGameType::Multiplay),
        MatchRow("Champion", 1000, 1500, 1800, Check::Score, EGameType::Multiplay),
        MatchRow("Grand", 3000, 2000, 5400, Check::Score, EGameType::Multiplay),
        MatchRow("All In", 100, 0, 0, Check::EntryFee, EGameType::Multiplay),
        MatchRow("All In 2", 100, 0, 0, Check::EntryFee, EGameType::Multiplay),
    };
    s->singleMapUIData = {
        SingleRow("Warm Up", Check::EasyWarmUp, 50, 200, 400),
        SingleRow("Moving Balloon", Check::MovingBalloon, 1, 250, 450),
        SingleRow("Cross The River", Check::CrossTheRiver, 1, 250, 500),
        SingleRow("Desert Highway", Check::DesertHighway, 1, 300, 550),
    };
    const Color skies[] = {Color::FromBytes(120, 190, 240), Color::FromBytes(250, 170, 110), Color::FromBytes(110, 160, 220),
                           Color::FromBytes(240, 200, 130), Color::FromBytes(150, 120, 210), Color::FromBytes(80, 90, 150),
                           Color::FromBytes(200, 90, 110)};
    const Color grounds[] = {Color::FromBytes(60, 150, 70), Color::FromBytes(70, 140, 60), Color::FromBytes(50, 120, 90),
                             Color::FromBytes(180, 150, 90), Color::FromBytes(60, 130, 80), Color::FromBytes(40, 110, 70),
                             Color::FromBytes(90, 120, 60)};
    int i = 0;
    for (auto* list : {&s->mapUIDatas, &s->singleMapUIData})
        for (auto& row : *list) {
            RegisterMapCardSprite(row.name, skies[i % 7], grounds[(i * 3) % 7], i);
            ++i;
        }
    return go;
}

UIBase* MakeLoginScreen(GameObject* parent) {
    GameObject* screen = u::Stretch("login", parent);
    auto* s = screen->AddComponent<UIBase>();
    s->id = "login";
    auto* manager = screen->AddComponent<LoginManager>();
    GameObject* root = u::Stretch("LoginPopup", screen);
    u::AddImage(u::Stretch("Dim", root), "UI/White", kDim);
    auto* lp = root->AddComponent<LoginPopup>();
    lp->id = "loginPopup";
    lp->animType = UIPopup::EAnimType::Scale;
    GameObject* bg = u::Rect("Background", root, {0.5f, 0.5f}, {0, 0}, {900, 1000});
    u::AddImage(bg, "UI/Panel", kPanel);
    GameObject* up = u::Rect("UpFrame", bg, {0.5f, 1}, {0, -110}, {900, 220});
    u::AddText(up, "LOGIN", 64, kInk);
    GameObject* hint = u::Rect("Hint", bg, {0.5f, 1}, {0, -230}, {780, 90});
    u::AddText(hint, "Choose how to play", 40, kGrey);
    GameObject* social = u::Rect("SocialLogin", bg, {0.5f, 0.5f}, {0, 60}, {700, 320});
    auto* socialButton = u::MakeButton("SocialLoginButton", social, "SOCIAL LOGIN", {0, 80}, {560, 120}, kBlue,
                                       [manager] { manager->OnSocialLoginClick(); });
    auto* platform = u::MakeButton("PlatformLoginButton", social, "PLATFORM SIGN IN", {0, -80}, {560, 120}, kGreen,
                                   [manager] { manager->OnPlatformLoginClick(); });
    auto* guest = u::MakeButton("GuestLoginButton", bg, "PLAY AS GUEST", {0, -330}, {560, 120}, kGrey,
                                [manager] { manager->OnGuestLoginClick(); });
    (void)socialButton;
    lp->backgroundRectTr = Ref<engine::RectTransform>(bg->GetComponent<engine::RectTransform>());
    lp->upFramRectTr = Ref<engine::RectTransform>(up->GetComponent<engine::RectTransform>());
    lp->socialLoginRectTr = Ref<engine::RectTransform>(social->GetComponent<engine::RectTransform>());
    lp->guesetLoginButtonRectTr = Ref<engine::RectTransform>(guest->GetComponent<engine::RectTransform>());
    lp->platformLoginButton = Ref<GameObject>(platform->GetGameObject());
    manager->loginPopup = Ref<UIPopup>(lp);
    root->SetActive(false);
    return s;
}

}  // namespace golf::content
