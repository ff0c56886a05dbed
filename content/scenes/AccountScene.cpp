/*
 * Builds the account's objects and screens in code: the player store with its maps and pictures,
 * the login screen, home, the side screens, both menu bars and the popups. MakePlayerData has to
 * run first, because it registers the sprites that the screens look up by name and fills the map
 * lists from which home makes its cards and the reward popup its table. The screen builders create
 * the game objects, connect buttons to the handlers of their UI classes and store references to
 * the texts and pictures those classes update later. AddAccountPopups comes last, since it fills
 * in references on the finished top bar and home.
 */
#include "content/scenes/AccountScene.h"

#include "content/scenes/AccountArt.h"
#include "content/scenes/UiBuild.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/account/HomeScreens.h"
#include "game/account/LoginManager.h"
#include "game/account/OfferwallManager.h"
#include "game/account/PlayerData.h"
#include "game/core/BuildDefine.h"
#include "game/ui/StockPopups.h"
#include "game/ui/ScreenGroup.h"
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

// The map's name doubles as its tee and, except for the quick match, as its course scene, so
// renaming a map here also changes which scene is loaded. The mode is Multiplay for the quick
// match too; the two kinds differ in gameType alone.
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
    // Each match map is played on its own course scene, from the one tee named as the map (the
    // map's name at the backend); the quick match plays on a map the host draws, so it has none.
    r.enterSceneName = type == EGameType::QuickMatch ? "" : name;
    r.enterTeeName = name;
    return r;
}

// A single-play map is played on the course scene of its tee's name.
Row SingleRow(const std::string& name, const std::string& tee, Check check, int reward, int min, int max) {
    Row r;
    r.name = name;
    r.entryfeeCheck = check;
    r.reward = reward;
    r.coursemin = min;
    r.coursemax = max;
    r.gameType = EGameType::Singleplay;
    r.modeType = EModeType::Singleplay;
    // Scene and tee share one name, which may differ from the title on the card: "Warm Up" is
    // played on "EasyWarmUp". Changing the title is harmless to the start, changing the tee is
    // not.
    r.enterSceneName = tee;
    r.enterTeeName = tee;
    return r;
}
}  // namespace

// Creates the store and fills it with the data that the screens read. The store component wakes
// inside AddComponent, before the lists below are filled, so anything it needs while waking has to
// be in place earlier or be set again afterwards.
GameObject* MakePlayerData() {
    // The sprites come first because the Find calls below look them up by name; the links come
    // before the store so that its calls to the network already have a target.
    RegisterAccountSprites();
    InstallAccountLinks();
    GameObject* go = GameObject::Create("PlayerData");
    auto* s = go->AddComponent<PlayerData>();
    // The second advert network's wrapper with its rewarded-video placement (lives for the run).
    auto* wall = GameObject::Create("OfferwallManager")->AddComponent<OfferwallManager>();
    wall->AdvertisementInfos = {{"Reward Video", "RewardVideo", {OfferwallManager::AdvertisementType::Offerwall}}};
    // Six thresholds in rising order, paired by index with the sprites Rank0 to Rank5. A new tier
    // needs an entry here, a higher loop bound and a sprite of that number.
    const float tiers[] = {0, 1100, 1300, 1600, 2000, 2500};
    for (int t = 0; t < 6; ++t) s->rankInfoArr.push_back({Sprite(RankSpriteName(t)), tiers[t]});
    s->defualtProfilePictures = {Sprite("Account/Portrait0"), Sprite("Account/Portrait1")};
    s->SetPlayerPicture(s->defualtProfilePictures[0]);  // the store woke before its pictures were set
    for (int f = 0; f < 4; ++f) s->pictureFrames.push_back(Sprite("Account/Frame" + std::to_string(f)));
    // Match maps: the same names, fees, pots and score limits as the backend's economy.
    s->mapUIDatas = {
        MatchRow("Quick Match", 100, 0, 200, Check::EntryFee, EGameType::QuickMatch),
        MatchRow("Rookie", 200, 0, 400, Check::EntryFee, EGameType::Multiplay),
        MatchRow("Pro", 500, 1200, 1000, Check::Score, EGameType::Multiplay),
        MatchRow("Champion", 1000, 1500, 2000, Check::Score, EGameType::Multiplay),
        MatchRow("Grand", 3000, 2000, 6000, Check::Score, EGameType::Multiplay),
        MatchRow("All In", 100, 0, 0, Check::EntryFee, EGameType::Multiplay),
        MatchRow("All In 2", 100, 0, 0, Check::EntryFee, EGameType::Multiplay),
    };
    // Each row gives the title, the tee that also names the scene, the entry check, the reward and
    // the shortest and longest course. The home screen's grid has room for four cards, so a fifth
    // row would be stored but get no card.
    s->singleMapUIData = {
        SingleRow("Warm Up", "EasyWarmUp", Check::EasyWarmUp, 50, 200, 400),
        SingleRow("Moving Balloon", "MovingBalloon", Check::MovingBalloon, 1, 250, 450),
        SingleRow("Cross The River", "CrossTheRiver", Check::CrossTheRiver, 1, 250, 500),
        SingleRow("Desert Highway", "DesertHighway", Check::DesertHighway, 1, 300, 550),
    };
    const Color skies[] = {Color::FromBytes(120, 190, 240), Color::FromBytes(250, 170, 110), Color::FromBytes(110, 160, 220),
                           Color::FromBytes(240, 200, 130), Color::FromBytes(150, 120, 210), Color::FromBytes(80, 90, 150),
                           Color::FromBytes(200, 90, 110)};
    const Color grounds[] = {Color::FromBytes(60, 150, 70), Color::FromBytes(70, 140, 60), Color::FromBytes(50, 120, 90),
                             Color::FromBytes(180, 150, 90), Color::FromBytes(60, 130, 80), Color::FromBytes(40, 110, 70),
                             Color::FromBytes(90, 120, 60)};
    // The counter runs on from the match maps into the single maps, so the eleven cards get the
    // variants 0 to 10. Multiplying by 3 mixes the grounds: map 1 has sky 1 with ground 3, map 2
    // has sky 2 with ground 6. After seven maps the colours repeat, so "Warm Up" (7) has those of
    // "Quick Match" (0) and differs by its variant.
    int i = 0;
    for (auto* list : {&s->mapUIDatas, &s->singleMapUIData})
        for (auto& row : *list) {
            // The picture is stored under the row's title, and MakeCard asks for it by the same
            // title. Two rows with one title would share a picture name.
            RegisterMapCardSprite(row.name, skies[i % 7], grounds[(i * 3) % 7], i);
            ++i;
        }
    return go;
}

// The manager sits on the screen object and the popup on a child of it. Hiding the popup therefore
// leaves the manager active, and its button handlers stay valid as long as the screen exists.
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
    // Anchored to the panel's top edge: 110 down with a height of 220 puts its upper side exactly
    // on that edge. A new height needs an offset of half its value.
    GameObject* up = u::Rect("UpFrame", bg, {0.5f, 1}, {0, -110}, {900, 220});
    u::AddText(up, "LOGIN", 64, kInk);
    GameObject* hint = u::Rect("Hint", bg, {0.5f, 1}, {0, -230}, {780, 90});
    u::AddText(hint, "Choose how to play", 40, kGrey);
    // The two sign-in buttons share this parent so that the popup can move them as one block
    // through socialLoginRectTr. The guest button hangs on the background and has a reference of
    // its own, so it can be placed apart from them.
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
    // This one is kept as a game object and not as a rectangle, which lets the popup switch the
    // whole button on or off.
    lp->platformLoginButton = Ref<GameObject>(platform->GetGameObject());
    manager->loginPopup = Ref<UIPopup>(lp);
    // The popup is hidden last, once its parts are connected; from here on the manager reaches it
    // through loginPopup.
    root->SetActive(false);
    return s;
}

}  // namespace golf::content

// ====================================================================== home, menus, popups

namespace golf::content {

namespace {
const Color kCard = Color::FromBytes(245, 246, 240);
const Color kBar = Color::FromBytes(18, 40, 26, 235);
const Color kGold = Color::FromBytes(250, 200, 40);
const Color kLight = Color::FromBytes(230, 240, 230);
const Color kBadgeRed = Color::FromBytes(220, 50, 50);
// Used for the bar itself and for the friend banner's resting height, so a taller bar moves the
// banner along with it.
constexpr float kTopBarHeight = 200;
// With these numbers the banner's centre is parked at 200 + 20 + 150 = 370 above the screen's top
// edge, so its lower side is 220 above it and out of sight. Shown at -370, it spans from 220 to
// 520 below the edge.
constexpr float kFriendBannerHeight = 300;
// Its centre's height over the top edge when parked: shown at the negative of it, its top edge
// lies 20 below the top bar.
constexpr float kFriendBannerParkedY = kTopBarHeight + 20 + kFriendBannerHeight / 2;

// Positions are offsets from the parent's centre with y going up, so a negative y lies in the
// lower half. Picture and Panel measure the same way, and the layout numbers below rely on it.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, int font, Color color,
                    engine::Text::Alignment align = engine::Text::Alignment::Center) {
    return u::AddText(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), text, font, color, align);
}

engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 pos,
                       engine::Vector2 size, Color color = Color::white()) {
    auto* img = u::AddImage(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), sprite, color);
    // Pictures let taps through, so an icon drawn on a card or a button does not swallow the tap
    // meant for it.
    img->raycastTarget = false;
    img->hideWithoutSprite = true;  // a picture still to come shows nothing, not a white block
    return img;
}

// A plain panel that takes taps (so what lies under it does not).
GameObject* Panel(GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size, Color color) {
    GameObject* go = u::Rect(name, parent, {0.5f, 0.5f}, pos, size);
    u::AddImage(go, "UI/Panel", color);
    return go;
}


// Fades the home panels through the one flag IsHide. Setting it leads from any state to Hide,
// which takes the alpha from 1 to 0; clearing it leads from Hide to Show, which brings it back.
// Shown is a still start state, so the first opening of home has no fade.
std::shared_ptr<const engine::AnimatorController> HomePanelsController() {
    using Track = engine::AnimationTrack;
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "HomePanels";
    c->parameters["IsHide"] = false;
    engine::AnimatorState shown{"Shown", {"Shown", 0.0f, false, {}, {{"", Track::Property::GroupAlpha, {{0, 1}}}}}, 1};
    // The event sits at 0.3, the end of the Hide clip, so its handler runs when the panels have
    // just become invisible. A longer fade needs the clip length, the last key and this time
    // changed together.
    engine::AnimationEvent end;
    end.time = 0.3f;
    end.functionName = "OnAnimEvent";
    engine::AnimatorState hide{"Hide", {"Hide", 0.3f, false, {end}, {{"", Track::Property::GroupAlpha, {{0, 1}, {0.3f, 0}}}}}, 1};
    engine::AnimatorState show{"Show", {"Show", 0.3f, false, {}, {{"", Track::Property::GroupAlpha, {{0, 0}, {0.3f, 1}}}}}, 1};
    c->states = {shown, hide, show};
    c->defaultState = "Shown";
    // The way back starts from Hide alone. IsHide is false at the start, and a way from any state
    // would make the panels fade in again while they are already shown.
    c->transitions = {{"*", "Hide", {{"IsHide", true}}}, {"Hide", "Show", {{"IsHide", false}}}};
    return c;
}

// The chosen tab's icon bounces once.
std::shared_ptr<const engine::AnimatorController> TabBounceController() {
    using Track = engine::AnimationTrack;
    // Made once and shared by the tabs, since the controller holds just the clips.
    // HomePanelsController builds a new one per call, which is enough for its single user.
    static auto c = [] {
        auto ctl = std::make_shared<engine::AnimatorController>();
        ctl->name = "TabBounce";
        engine::AnimatorState rest{"Rest", {"Rest", 0.0f, false, {}, {{"", Track::Property::LocalScale, {{0, 1}}}}}, 1};
        // The icon grows to 1.25 at 0.12 seconds and is back at 1 at 0.3. The controller has no
        // transitions, so the bounce runs only when this state is started by name; the name is the
        // same for the bag, shop and leaderboard tabs as well.
        engine::AnimatorState bounce{
            "03_Home", {"03_Home", 0.3f, false, {}, {{"", Track::Property::LocalScale, {{0, 1}, {0.12f, 1.25f}, {0.3f, 1}}}}}, 1};
        ctl->states = {rest, bounce};
        ctl->defaultState = "Rest";
        return ctl;
    }();
    return c;
}

// Builds a card for either map panel, with the layout worked out from its size. A single-play card
// of 500 by 620 has a picture 460 wide and 287.5 high, and its name line at 310 - 40 - 287.5 - 40
// = -57.5. The course line follows 60 lower and the reward row 125 lower. The texts filled with ""
// here are left for the view to set.
MapUIView* MakeCard(GameObject* parent, UIHome* home, int index, const PlayerData::MapUIData& row, bool match,
                    engine::Vector2 pos, engine::Vector2 size) {
    GameObject* card = Panel(parent, "Card" + std::to_string(index), pos, size, kCard);
    auto* view = card->AddComponent<MapUIView>();
    // The index is the row's place in the store's list for this panel, match or single. Sorting or
    // filtering the cards without the list would make a card stand for another map.
    view->mapUIIndex = index;
    // The view knows its map by the tee name, while the picture and the title use row.name. The
    // two are equal for match maps but not for single ones.
    view->mapName = row.enterTeeName;
    view->uIHome = Ref<UIHome>(home);
    auto* button = card->AddComponent<engine::Button>();
    button->onClick.Add([view] { view->OnClick(); });
    const float w = size.x, h = size.y;
    const float picH = (w - 40) * 0.625f;
    auto* pic = Picture(card, "Picture", MapCardSpriteName(row.name), {0, h / 2 - 20 - picH / 2}, {w - 40, picH});
    view->mapNameImage = Ref<engine::Image>(pic);
    // The badge follows from the score limit, one tier per 300 points in whole numbers. A limit of
    // 1200 gives tier 4 and 1500 gives tier 5; 2000 would give 6 and is held at 5, the highest
    // sprite there is. Maps without a limit show tier 0.
    view->mapRankSprite = engine::SpriteLibrary::Find(RankSpriteName(std::min(5, row.entryrestrictionspoint / 300)));
    float y = h / 2 - 40 - picH - 40;
    auto* name = Label(card, "Name", row.name, {0, y}, {w - 30, 60}, match ? 44 : 40, kInk);
    auto* course = Label(card, "Course", "", {0, y - 60}, {w - 30, 50}, 32, kGrey);
    GameObject* reward = u::Rect("Reward", card, {0.5f, 0.5f}, {0, y - 125}, {w - 40, 60});
    Label(reward, "Label", "REWARD", {-(w - 40) / 4, 0}, {(w - 40) / 2, 60}, 30, kGrey);
    Picture(reward, "Coin", "Account/Coin", {30, 0}, {44, 44});
    auto* rewardText = Label(reward, "Value", "", {(w - 40) / 4 + 40, 0}, {(w - 40) / 2 - 40, 60}, 34, kInk);
    view->textCourse = Ref<engine::Text>(course);
    view->textReward = Ref<engine::Text>(rewardText);
    // These are the parts that the view can fade on a locked card. The entry fee is not among
    // them, because the lock strip lies exactly over it.
    view->lockAlphaTexts = {Ref<engine::Text>(name), Ref<engine::Text>(course), Ref<engine::Text>(rewardText)};
    view->lockAlphaImages = {Ref<engine::Image>(pic)};
    // Single-play cards have no fee strip, so textEntryfee and objectEntryfee stay empty
    // references on them. Code that fills a card has to allow for that.
    if (match) {
        GameObject* fee = u::Rect("EntryFee", card, {0.5f, 0.5f}, {0, -h / 2 + 70}, {w - 40, 80});
        u::AddImage(fee, "UI/Button", kGreen)->raycastTarget = false;
        Label(fee, "Label", "ENTRY", {-70, 0}, {160, 70}, 32, Color::white());
        Picture(fee, "Coin", "Account/Coin", {30, 0}, {48, 48});
        view->textEntryfee = Ref<engine::Text>(Label(fee, "Value", "", {110, 0}, {140, 70}, 36, Color::white()));
        view->objectEntryfee = Ref<GameObject>(fee);
    }
    // It has the same place and size as the fee strip and is created after it, so it covers the
    // fee when both are active. It holds the score limit and a timer, for the two kinds of lock a
    // map can have.
    GameObject* lock = u::Rect("Lock", card, {0.5f, 0.5f}, {0, -h / 2 + 70}, {w - 40, 80});
    u::AddImage(lock, "UI/Button", kGrey)->raycastTarget = false;
    Picture(lock, "Icon", "Account/Lock", {-(w - 40) / 2 + 50, 0}, {52, 52});
    view->textEntryrestrictionspoint = Ref<engine::Text>(Label(lock, "Limit", "", {-20, 0}, {150, 70}, 32, Color::white()));
    view->textTimer = Ref<engine::Text>(Label(lock, "Timer", "", {(w - 40) / 2 - 100, 0}, {180, 70}, 30, kGold));
    view->objectLock = Ref<GameObject>(lock);
    lock->SetActive(false);
    return view;
}

// An opaque sheet laid over the home buttons. It is returned active so the caller can fill it, and
// the caller hides it afterwards. BACK uses the same handler in both panels.
GameObject* MapPanel(GameObject* home, const std::string& name, const std::string& title, UIHome* ui) {
    GameObject* panel = u::Rect(name, home, {0.5f, 0.5f}, {0, -20}, {1080, 1500});
    u::AddImage(panel, "UI/White", Color::FromBytes(24, 62, 40));
    Label(panel, "Title", title, {0, 680}, {600, 90}, 56, Color::white());
    u::MakeButton("BackButton", panel, "BACK", {-390, 680}, {220, 90}, kGrey, [ui] { ui->SetHideChildeScreen(); });
    return panel;
}
}  // namespace

// The map cards are made once, from the store's lists as they are now. Without a store the screen
// is still built, with an empty grid and an empty row; maps added to the store later get no card
// until home is built again.
UIHome* MakeHomeScreen(GameObject* parent) {
    auto* store = PlayerData::Existing();
    GameObject* home = u::Rect("home", parent, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    auto* ui = home->AddComponent<UIHome>();
    ui->id = "home";
    u::AddImage(home, "UI/Backdrop");

    // Reward-box slots, reward points, the free box and the video box.
    Label(home, "SlotsTitle", "REWARD BOXES", {0, 690}, {700, 60}, 36, kLight);
    // Four slots 240 wide at a step of 260 stand at x -390, -130, 130 and 390, with gaps of 20.
    // Their texts are added from left to right, so index 0 belongs to Slot1.
    for (int i = 0; i < 4; ++i) {
        GameObject* slot = Panel(home, "Slot" + std::to_string(i + 1), {-390.0f + 260.0f * i, 540}, {240, 230},
                                 Color::FromBytes(20, 50, 32, 230));
        Picture(slot, "Box", "Account/Box1", {0, 25}, {130, 130});
        ui->rewardBoxTexts.emplace_back(Label(slot, "State", "EMPTY", {0, -80}, {230, 50}, 30, Color::white()));
    }
    GameObject* points = Panel(home, "RewardPointBox", {-265, 330}, {500, 150}, Color::FromBytes(20, 50, 32, 230));
    Picture(points, "Box", "Account/Box3", {-180, 0}, {110, 110});
    ui->textRewardPoint = Ref<engine::Text>(Label(points, "Text", "POINTS 0/10", {60, 0}, {360, 80}, 36, Color::white()));
    GameObject* free = Panel(home, "FreeBox", {265, 330}, {500, 150}, Color::FromBytes(20, 50, 32, 230));
    Picture(free, "Box", "Account/Box2", {-180, 0}, {110, 110});
    ui->textFreeBox = Ref<engine::Text>(Label(free, "Text", "FREE BOX", {60, 0}, {380, 80}, 32, Color::white()));
    auto* video = u::MakeButton("VideoBoxButton", home, "", {0, 160}, {760, 120}, Color::FromBytes(200, 120, 40),
                                [ui] { ui->VideoAdd(); });
    // The button helper returns the button, so its caption has to be fetched through the child
    // named "Label". The chain does not check for a missing child; a renamed caption would break
    // it here and in the options popup.
    ui->textVideoBox = Ref<engine::Text>(video->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>());
    ui->textVideoBox->text = "VIDEO BOX";

    // The two ways to play.
    u::MakeButton("SinglePlayButton", home, "SINGLE PLAY", {-265, -140}, {500, 320}, kBlue, [ui] { ui->SetActiveSingleMapUI(); });
    u::MakeButton("MatchButton", home, "1 VS 1", {265, -140}, {500, 320}, kGreen, [ui] { ui->SetActiveMapUI(); });
    Label(home, "Hint", "Long drives, real opponents", {0, -400}, {900, 60}, 34, kLight);
    // The pro and champion match menus and the match rewards.
    u::MakeButton("ProButton", home, "PRO", {-350, -540}, {320, 110}, kBlue, [ui] { ui->OnProButtonClick(); });
    u::MakeButton("ChampionButton", home, "CHAMPION", {0, -540}, {320, 110}, kBlue, [ui] { ui->OnChampionButtonClick(); });
    u::MakeButton("MatchRewardButton", home, "REWARDS", {350, -540}, {320, 110}, kGrey, [ui] { ui->OnMacthRewardButtonClick(); });

    // Box claims without a game, for trying the boxes out: only in a debug build.
    GameObject* tests = u::Rect("TestBoxes", home, {0.5f, 0.5f}, {0, -660}, {1000, 90});
    const char* testLabels[] = {"T1", "T2", "T3", "T4"};
    // Handlers and labels are paired by index, and each button copies its own member pointer into
    // the lambda. Capturing the loop variable by reference instead would leave the buttons
    // pointing at a variable that is gone.
    void (UIHome::*testHandlers[])() = {&UIHome::T1, &UIHome::T2, &UIHome::T3, &UIHome::T4};
    for (int t = 0; t < 4; ++t)
        u::MakeButton(testLabels[t], tests, testLabels[t], {-375.0f + 250.0f * t, 0}, {220, 80}, kGrey,
                      [ui, h = testHandlers[t]] { (ui->*h)(); });
    // The buttons are made in every build and merely switched off outside a debug build, so the
    // object tree is the same in both.
    tests->SetActive(BuildDefine::DebugBuild);

    // The home panels fade out when a match starts (the end of the fade shows the matchmaking
    // screen) and back in when home is shown again.
    home->AddComponent<engine::CanvasGroup>();
    // The fade's tracks have an empty path and so act on the object that holds the animator. It
    // must stay on the same object as the CanvasGroup above.
    auto* anim = home->AddComponent<engine::Animator>();
    anim->SetController(HomePanelsController());
    ui->animList.emplace_back(anim);
    ui->mapScrollAnimNotify = Ref<engine::Animator>(anim);

    // Single-play maps: a two-by-two grid.
    GameObject* single = MapPanel(home, "SingleMapPanel", "SINGLE PLAY", ui);
    // The cards fill the grid row by row: an odd index goes right, and indexes 2 and 3 go to the
    // lower row, so card 2 stands at -260, -400. At 500 by 620 the columns are 20 apart and the
    // rows 40.
    if (store)
        for (int i = 0; i < static_cast<int>(store->singleMapUIData.size()) && i < 4; ++i)
            ui->singleUIViews.emplace_back(MakeCard(single, ui, i, store->singleMapUIData[static_cast<size_t>(i)], false,
                                                    {i % 2 ? 260.0f : -260.0f, i < 2 ? 260.0f : -400.0f}, {500, 620}));
    ui->objectSingleMapUI = Ref<GameObject>(single);

    // Match maps: the rule toggles and a horizontal row of cards.
    GameObject* match = MapPanel(home, "MatchMapPanel", "1 VS 1", ui);
    auto* group = match->AddComponent<engine::ToggleGroup>();
    // The grey button stays visible and the gold picture over it is the toggle's mark, which shows
    // the chosen state. The label is created after the gold picture so that it is drawn on top of
    // it.
    auto makeToggle = [&](const char* name, const char* label, float x, bool on) {
        GameObject* go = u::Rect(name, match, {0.5f, 0.5f}, {x, 560}, {420, 100});
        auto* bg = u::AddImage(go, "UI/Button", kGrey);
        GameObject* check = u::Stretch("On", go);
        auto* onImg = u::AddImage(check, "UI/Button", kGold);
        onImg->raycastTarget = false;
        Label(go, "Label", label, {0, 0}, {400, 90}, 40, Color::white());
        auto* t = go->AddComponent<engine::Toggle>();
        t->targetGraphic = Ref<engine::Graphic>(bg);
        t->graphic = Ref<engine::Graphic>(onImg);
        t->SetGroup(group);
        // Set without a notification, so that building the panel does not count as the player
        // choosing a rule.
        t->SetIsOnWithoutNotify(on);
        return t;
    };
    // One toggle starts on and the other off, so the group begins with exactly one rule chosen and
    // a card can be tapped straight away.
    ui->toggleLongHit = Ref<engine::Toggle>(makeToggle("LongHitToggle", "LONG HIT", -220, true));
    ui->toggleAddUp = Ref<engine::Toggle>(makeToggle("AddUpToggle", "ADD UP", 220, false));
    GameObject* viewport = u::Rect("MapScroll", match, {0.5f, 0.5f}, {0, -100}, {1080, 900});
    viewport->SetTag("Ignore Raycaster");  // dragging the row must not swipe the screens
    // Almost clear, yet still an image: it gives the mask its shape and lets a drag that starts
    // between two cards reach the scroller. Removing it because it can't be seen would lose both.
    u::AddImage(viewport, "UI/White", Color(0, 0, 0, 0.01f));
    viewport->AddComponent<engine::Mask>()->showMaskGraphic = false;
    const int n = store ? static_cast<int>(store->mapUIDatas.size()) : 0;
    const float cardW = 440, gap = 20;
    // The row is as wide as its cards plus one gap more than there are cards. Seven maps give 7 *
    // 460 + 20 = 3240 in a window of 1080; without maps just the gap of 20 remains.
    GameObject* content = u::Rect("Content", viewport, {0, 0.5f}, {0, 0}, {n * (cardW + gap) + gap, 880});
    // With the pivot on the left side, position 0 puts the row's start at the window's left edge.
    // A centred pivot would hide the first half of the row to the left of it.
    content->GetComponent<engine::RectTransform>()->pivot = {0, 0.5f};
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->content = Ref<engine::RectTransform>(content->GetComponent<engine::RectTransform>());
    scroll->vertical = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    for (int i = 0; i < n; ++i) {
        auto* card = MakeCard(content, ui, i, store->mapUIDatas[static_cast<size_t>(i)], true, {0, 0}, {cardW, 820});
        auto* rt = card->GetComponent<engine::RectTransform>();
        // The cards are made for a centred parent, so the anchors move to the row's left edge
        // before the position is set. The first card's centre is then at 20 + 220 = 240, the
        // second's at 700 and the seventh's at 3000, which leaves the closing gap of 20 at the
        // right end.
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        rt->anchoredPosition = {gap + cardW / 2 + i * (cardW + gap), 0};
        // The cards lie over the window and are what a finger usually touches first, so they need
        // the tag as well as the window does.
        card->GetGameObject()->SetTag("Ignore Raycaster");
        ui->mapUIViews.emplace_back(card);
    }
    ui->mapUIScroller = Ref<engine::ScrollRect>(scroll);
    ui->objectMapUI = Ref<GameObject>(match);
    // Both panels are hidden only now that their cards and references are complete, and home opens
    // with its own buttons in view.
    single->SetActive(false);
    match->SetActive(false);
    return ui;
}

// A plain side screen with a title, a line and a summary box. Its width is that of the layout,
// 1080, and x is the distance of its centre from the parent's, so x decides on which side of home
// it lies.
UIBase* MakeSideScreen(GameObject* parent, const std::string& id, const std::string& title, const std::string& line,
                       float x) {
    GameObject* go = u::Rect(id, parent, {0.5f, 0.5f}, {x, 0}, {1080, 1920});
    auto* s = go->AddComponent<UIBase>();
    s->id = id;
    u::AddImage(go, "UI/Backdrop", Color::FromBytes(200, 220, 210));
    Label(go, "Title", title, {0, 640}, {900, 100}, 64, Color::white());
    Label(go, "Line", line, {0, 540}, {900, 60}, 34, kLight);
    auto* summary = go->AddComponent<SideScreenSummary>();
    // The kind follows from the id, and any id other than "bag" or "shop" becomes a leaderboard. A
    // new side screen needs its own branch here.
    summary->kind = id == "bag" ? SideScreenSummary::Kind::Bag
                    : id == "shop" ? SideScreenSummary::Kind::Shop
                                   : SideScreenSummary::Kind::Leaderboard;
    GameObject* box = Panel(go, "Summary", {0, 380}, {960, 160}, Color::FromBytes(20, 50, 32, 230));
    summary->text = Ref<engine::Text>(Label(box, "Text", "", {0, 0}, {920, 80}, 40, Color::white()));
    return s;
}

// The bar starts with placeholder values such as "0" and an empty name, and its class fills them
// through the references set here. The settings and profile popups do not exist yet;
// AddAccountPopups connects them later.
UISideMenuTop* MakeTopBar(GameObject* parent) {
    GameObject* bar = u::Rect("SideMenuTop", parent, {0.5f, 1}, {0, -kTopBarHeight / 2}, {1080, kTopBarHeight});
    u::AddImage(bar, "UI/White", kBar);
    auto* top = bar->AddComponent<UISideMenuTop>();
    top->id = "sideMenuTop";
    GameObject* profile = u::Rect("Profile", bar, {0.5f, 0.5f}, {-340, 0}, {380, 180});
    auto* pb = profile->AddComponent<engine::Button>();
    // A barely visible image over the whole block, so that a tap between the picture and the texts
    // opens the profile too. The pictures themselves let taps through.
    u::AddImage(profile, "UI/White", Color(1, 1, 1, 0.02f));
    pb->onClick.Add([top] { top->OnProfileClick(); });
    top->imagePlayerProfile = Ref<engine::Image>(Picture(profile, "Picture", "Account/Portrait0", {-115, 0}, {130, 130}));
    // The frame is 148 wide around a portrait of 130, which leaves a border of 9 on each side. It
    // is created after the portrait so that it is drawn over its edge.
    top->imagePictureFrame = Ref<engine::Image>(Picture(profile, "Frame", "Account/Frame0", {-115, 0}, {148, 148}));
    top->nameText = Ref<engine::Text>(Label(profile, "Name", "", {80, 38}, {230, 56}, 34, Color::white(), engine::Text::Alignment::Left));
    top->imageRank = Ref<engine::Image>(Picture(profile, "Rank", RankSpriteName(0), {-10, -32}, {64, 64}));
    top->scoreText = Ref<engine::Text>(Label(profile, "Score", "0", {100, -32}, {180, 56}, 36, kGold, engine::Text::Alignment::Left));
    // Makes a balance display that is also a button to the shop, and returns the number's text for
    // the bar to update. The text is 90 narrower than the box and shifted right, which keeps it
    // clear of the icon.
    auto counter = [&](const char* name, const char* icon, float x, float w) {
        GameObject* go = u::Rect(name, bar, {0.5f, 0.5f}, {x, 0}, {w, 90});
        u::AddImage(go, "UI/Button", Color::FromBytes(10, 25, 15));
        auto* b = go->AddComponent<engine::Button>();
        b->onClick.Add([top] { top->OnShopClick(); });
        Picture(go, "Icon", icon, {-w / 2 + 40, 0}, {56, 56});
        auto* value = Label(go, "Value", "0", {30, 0}, {w - 90, 80}, 40, Color::white());
        value->shrinkToFit = true;  // a balance of seven digits and more stays on one line
        return value;
    };
    top->JewelryText = Ref<engine::Text>(counter("Jewels", "Account/Jewel", 60, 220));
    top->CoinText = Ref<engine::Text>(counter("Coins", "Account/Coin", 300, 240));
    GameObject* gear = u::Rect("SettingsButton", bar, {0.5f, 0.5f}, {475, 0}, {96, 96});
    u::AddImage(gear, "Account/Gear");
    gear->AddComponent<engine::Button>()->onClick.Add([top] { top->OnSettingButtonClick(); });
    return top;
}

// The screens are stored from index 0 in the order given, while the lists of pictures and
// animators get an empty first entry. A tab number thus fits those two lists directly, but not the
// list of screens.
UISideMenuBottom* MakeBottomBar(GameObject* parent, const std::vector<UIBase*>& screens) {
    GameObject* bar = u::Rect("SideMenuBottom", parent, {0.5f, 0}, {0, 100}, {1080, 200});
    u::AddImage(bar, "UI/White", kBar);
    auto* bottom = bar->AddComponent<UISideMenuBottom>();
    bottom->id = "sideMenuBottom";
    for (auto* s : screens) bottom->screens.emplace_back(s);
    bottom->imageButtons.emplace_back();  // tab numbers start at 1
    // Names, icons, labels and the switch below all go by the same index, so a reordered tab has
    // to move in all four places.
    const char* names[] = {"BagTab", "HomeTab", "ShopTab", "LeaderboardTab"};
    const char* icons[] = {"bag", "home", "shop", "leaderboard"};
    const char* labels[] = {"BAG", "HOME", "SHOP", "RANK"};
    for (int i = 0; i < 4; ++i) {
        GameObject* tab = u::Rect(names[i], bar, {0.5f, 0.5f}, {-405.0f + 270.0f * i, 0}, {262, 190});
        u::AddImage(tab, "UI/White", Color(1, 1, 1, 0.02f));
        GameObject* sel = u::Rect("Selected", tab, {0.5f, 0.5f}, {0, 0}, {250, 180});
        auto* selImg = u::AddImage(sel, "UI/Button", Color::FromBytes(60, 140, 80));
        selImg->raycastTarget = false;
        // The highlight of tab i lands at index i + 1: the bag at 1, home at 2, the shop at 3 and
        // the leaderboard at 4. The bounce animators follow the same numbering.
        bottom->imageButtons.emplace_back(selImg);
        auto* icon = Picture(tab, "Icon", std::string("Account/Tab/") + icons[i], {0, 25}, {80, 80});
        auto* bounce = icon->GetGameObject()->AddComponent<engine::Animator>();
        bounce->SetController(TabBounceController());
        if (bottom->buttonAnims.empty()) bottom->buttonAnims.emplace_back();  // tab numbers start at 1
        bottom->buttonAnims.emplace_back(bounce);
        Label(tab, "Label", labels[i], {0, -55}, {250, 50}, 32, Color::white());
        auto* b = tab->AddComponent<engine::Button>();
        switch (i) {
            case 0: b->onClick.Add([bottom] { bottom->OnBagButtonClick(); }); break;
            case 1: b->onClick.Add([bottom] { bottom->OnHomeButtonClick(); }); break;
            case 2: b->onClick.Add([bottom] { bottom->OnShopButtonClick(); }); break;
            default: b->onClick.Add([bottom] { bottom->OnLeaderboardButtonClick(); }); break;
        }
        // The bag alone has a count. Its icon is 80 wide and centred at 0, 25, so its upper right
        // corner is at 40, 65, and the badge at 52, 62 sits over that corner. It starts hidden, as
        // no count is known yet.
        if (i == 0) {
            // The new items' count on the bag icon's corner, drawn like the shop's count badges.
            GameObject* badge = u::Rect("Badge", tab, {0.5f, 0.5f}, {52, 62}, {54, 54});
            u::AddImage(badge, "UI/Panel", kBadgeRed)->raycastTarget = false;
            bottom->textBadgeCount = Ref<engine::Text>(Label(badge, "Count", "", {0, 0}, {50, 50}, 30, Color::white()));
            bottom->textBadgeCount->shrinkToFit = true;
            bottom->objectBadgeGroup = Ref<GameObject>(badge);
            badge->SetActive(false);
        }
    }
    return bottom;
}

// One builder for the three steps of the video box, which differ in id and wording and share their
// layout and handlers. The coin row has its own place, while the jewel, ball and random ball rows
// all lie at y 20.
static AdMoviePopup* MakeAdMoviePopup(GameObject* popups, const std::string& id, const std::string& title, const std::string& line,
                               const std::string& confirm, const std::string& cancel) {
    GameObject* panel = nullptr;
    GameObject* root = u::PopupRoot(id, popups, {860, 1000}, &panel);
    auto* p = root->AddComponent<AdMoviePopup>();
    p->id = id;
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    Label(panel, "Title", title, {0, 400}, {760, 100}, 60, kInk);
    Label(panel, "Line", line, {0, 300}, {760, 60}, 36, kGrey);
    GameObject* coin = u::Rect("CoinOffer", panel, {0.5f, 0.5f}, {0, 170}, {600, 110});
    Picture(coin, "Icon", "Account/Coin", {-120, 0}, {90, 90});
    p->textCoin = Ref<engine::Text>(Label(coin, "Value", "0", {80, 0}, {260, 100}, 60, kInk, engine::Text::Alignment::Left));
    GameObject* jewel = u::Rect("JewelryOffer", panel, {0.5f, 0.5f}, {0, 20}, {600, 110});
    Picture(jewel, "Icon", "Account/Jewel", {-120, 0}, {90, 90});
    p->textJewelry = Ref<engine::Text>(Label(jewel, "Value", "0", {80, 0}, {260, 100}, 60, kInk, engine::Text::Alignment::Left));
    GameObject* ball = u::Rect("BallOffer", panel, {0.5f, 0.5f}, {0, 20}, {600, 130});
    p->imageBall = Ref<engine::Image>(Picture(ball, "Ball", ItemSpriteName("ball", 0), {-140, 0}, {120, 120}));
    Label(ball, "Times", "x", {-30, 0}, {60, 100}, 50, kGrey);
    p->textBall1 = Ref<engine::Text>(Label(ball, "Count", "0", {110, 0}, {200, 100}, 60, kInk, engine::Text::Alignment::Left));
    GameObject* random = u::Rect("RandomBallOffer", panel, {0.5f, 0.5f}, {0, 20}, {760, 130});
    // The random offer always shows the ball picture of grade 2. No reference to it is kept,
    // unlike imageBall, so the popup can change the count here but not the picture.
    Picture(random, "Ball", ItemSpriteName("ball", 2), {-290, 0}, {120, 120});
    Label(random, "Line", "RANDOM BALL x", {0, 0}, {420, 100}, 40, kGrey);
    p->textBall2 = Ref<engine::Text>(Label(random, "Count", "0", {290, 0}, {120, 100}, 60, kInk, engine::Text::Alignment::Left));
    // The three rows cover each other, so the popup needs a handle on each to leave just the
    // offered one active. All three are still active when this builder returns.
    p->jewelryOffer = Ref<GameObject>(jewel);
    p->ballOffer = Ref<GameObject>(ball);
    p->randomBallOffer = Ref<GameObject>(random);
    u::MakeButton("ConfirmButton", panel, confirm, {0, -230}, {480, 120}, kGreen, [p] { p->OnConfirmButtonClick(); });
    u::MakeButton("CancelButton", panel, cancel, {0, -380}, {480, 110}, kGrey, [p] { p->OnCancleButtonClick(); });
    root->SetActive(false);
    return p;
}

// Adds the popups and connects them to the bar and the home screen that open them, so both must
// already be built. Each popup is also entered in the group's list. The advert screen is added
// last, so that it is drawn over the popups.
void AddAccountPopups(GameObject* popups, MainScreenGroup* group, UISideMenuTop* top, UIHome* home) {
    // Options.
    GameObject* panel = nullptr;
    GameObject* optRoot = u::PopupRoot("optionPopup", popups, {860, 1160}, &panel);
    auto* opt = optRoot->AddComponent<OptionPopup>();
    opt->id = "optionPopup";
    opt->animType = UIPopup::EAnimType::Scale;
    Label(panel, "Title", "OPTIONS", {0, 480}, {700, 100}, 60, kInk);
    auto* sound = u::MakeButton("SoundButton", panel, "SOUND ON", {0, 320}, {600, 120}, kGreen, [opt] { opt->OnSoundToggleClick(); });
    auto* vib = u::MakeButton("VibrationButton", panel, "VIBRATION ON", {0, 170}, {600, 120}, kGreen, [opt] { opt->OnVibrationClick(); });
    // The captions are kept because they state the current setting and change with it; "SOUND ON"
    // and "VIBRATION ON" are just the starting texts.
    opt->soundText = Ref<engine::Text>(sound->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>());
    opt->vibrationText = Ref<engine::Text>(vib->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>());
    // The hint and both link buttons share this parent, so one switch hides the whole section and
    // no hint is left standing without its buttons.
    GameObject* links = u::Rect("LinkButtons", panel, {0.5f, 0.5f}, {0, -60}, {700, 300});
    Label(links, "Hint", "Keep your progress:", {0, 120}, {700, 60}, 34, kGrey);
    u::MakeButton("SocialLinkButton", links, "LINK SOCIAL", {0, 30}, {600, 110}, kBlue, [opt] { opt->OnSocialButtonClick(); });
    u::MakeButton("PlatformLinkButton", links, "LINK PLATFORM", {0, -100}, {600, 110}, kBlue, [opt] { opt->OnPlatformButtonClick(); });
    opt->linkButtons = Ref<GameObject>(links);
    opt->optionObj = Ref<GameObject>(panel);
    u::MakeButton("TutorialButton", panel, "TUTORIAL", {0, -300}, {600, 110}, kGrey, [opt] { opt->OnTutorialButtonClick(); });
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -450}, {400, 110}, kGrey, [opt] { opt->OnCloseButtonClick(); });
    optRoot->SetActive(false);
    group->arrPopup.emplace_back(opt);
    // The same popup is given to two owners in different forms: the top bar holds the popup
    // component, and home holds its root object.
    top->settingPopup = Ref<UIPopup>(opt);
    home->optionPopup = Ref<GameObject>(optRoot);

    // The profile card.
    GameObject* ppanel = nullptr;
    GameObject* proot = u::PopupRoot("profilePopup", popups, {900, 1400}, &ppanel);
    auto* prof = proot->AddComponent<ProfilePopup>();
    prof->id = "profilePopup";
    prof->profileObj = Ref<GameObject>(ppanel);
    // The spinner and the context are two separate children of the panel, so the card can show the
    // one while the profile loads and the other once it is there, with the panel and its buttons
    // staying in place.
    GameObject* spinner = u::Rect("Loading", ppanel, {0.5f, 0.5f}, {0, 100}, {160, 160});
    u::AddImage(spinner, "UI/Spinner", kGrey)->raycastTarget = false;
    spinner->SetActive(false);
    prof->LoadingCircleObj = Ref<GameObject>(spinner);
    GameObject* ctx = u::Stretch("Context", ppanel);
    prof->contextObj = Ref<GameObject>(ctx);
    prof->imagePicture = Ref<engine::Image>(Picture(ctx, "Picture", "Account/Portrait0", {-260, 520}, {180, 180}));
    prof->imagePictureFrame = Ref<engine::Image>(Picture(ctx, "Frame", "Account/Frame0", {-260, 520}, {205, 205}));
    prof->textName = Ref<engine::Text>(Label(ctx, "Name", "", {80, 560}, {480, 70}, 48, kInk, engine::Text::Alignment::Left));
    prof->imageRank = Ref<engine::Image>(Picture(ctx, "Rank", RankSpriteName(0), {-120, 470}, {80, 80}));
    prof->textScore = Ref<engine::Text>(Label(ctx, "Score", "", {130, 470}, {400, 70}, 44, kInk, engine::Text::Alignment::Left));
    const char* stats[] = {"GAMES", "WON", "WIN RATE", "WIN STREAK", "BEST LONG HIT", "BEST ADD ON"};
    // Caption and target go by the same index, and the pointers let the loop fill the popup's own
    // members. A new figure needs an entry in both arrays and a higher loop bound. The rows run
    // from y 320 down to -80 in steps of 80, and the driver box begins at -170.
    engine::Ref<engine::Text>* fields[] = {&prof->textTotalGames, &prof->textGameWon, &prof->textWinPercent,
                                           &prof->textWinStreak, &prof->textLongHit, &prof->textAddOn};
    for (int i = 0; i < 6; ++i) {
        float y = 320.0f - 80.0f * i;
        Label(ctx, std::string("Stat") + std::to_string(i), stats[i], {-160, y}, {460, 70}, 38, kGrey, engine::Text::Alignment::Left);
        *fields[i] = Ref<engine::Text>(Label(ctx, std::string("StatValue") + std::to_string(i), "0", {250, y}, {260, 70}, 40, kInk,
                                              engine::Text::Alignment::Right));
    }
    GameObject* driver = Panel(ctx, "Driver", {0, -300}, {800, 260}, Color::FromBytes(40, 48, 60));
    prof->imageDriver = Ref<engine::Image>(Picture(driver, "Image", "Account/Item/driver/0", {-280, 0}, {200, 200}));
    prof->textDriverName = Ref<engine::Text>(Label(driver, "Name", "Driver", {90, 60}, {500, 70}, 42, Color::white(), engine::Text::Alignment::Left));
    prof->textDriverRank = Ref<engine::Text>(Label(driver, "Grade", "", {90, -5}, {500, 60}, 38, kInk, engine::Text::Alignment::Left));
    prof->textDriverUpgradeLevel = Ref<engine::Text>(Label(driver, "Level", "", {90, -70}, {500, 60}, 36, kLight, engine::Text::Alignment::Left));
    // Three buttons share one place, and the popup picks which of them is seen. OK is active at
    // first and the two match buttons are switched off below; without that they would cover it.
    auto* ok = u::MakeButton("ConfirmButton", ppanel, "OK", {0, -600}, {360, 110}, kGreen, [prof] { prof->OnCloseButtonClick(); });
    auto* on = u::MakeButton("MatchOnButton", ppanel, "MATCH", {0, -600}, {360, 110}, kBlue, [prof] { prof->OnMatchButtonClick(); });
    // No handler, as this one only tells that the other player is busy and a tap on it should do
    // nothing.
    auto* off = u::MakeButton("MatchOffButton", ppanel, "PLAYING", {0, -600}, {360, 110}, kGrey, nullptr);
    prof->confirmButtonObj = Ref<GameObject>(ok->GetGameObject());
    prof->matchOnButtonObj = Ref<GameObject>(on->GetGameObject());
    prof->matchOffButtonObj = Ref<GameObject>(off->GetGameObject());
    on->GetGameObject()->SetActive(false);
    off->GetGameObject()->SetActive(false);
    proot->SetActive(false);
    group->arrPopup.emplace_back(prof);
    top->profilePopup = Ref<ProfilePopup>(prof);

    // The friend-match banner, parked above the top edge; it slides to the mirrored height, which
    // puts it just below the top bar so the balances stay in sight.
    GameObject* banner = u::Rect("friendMatchPopup", popups, {0.5f, 1}, {0, kFriendBannerParkedY}, {1040, kFriendBannerHeight});
    u::AddImage(banner, "UI/Panel", kPanel);
    // The popup component sits on the banner itself, with no popup root around it. The banner is
    // not deactivated like the other popups: its parked place above the edge is what hides it, and
    // it can slide in from there.
    auto* fm = banner->AddComponent<FriendMatchPopup>();
    fm->id = "friendMatchPopup";
    fm->messageText = Ref<engine::Text>(Label(banner, "Name", "", {0, 90}, {960, 70}, 46, kInk));
    Label(banner, "Line", "invites you to a match", {0, 20}, {960, 60}, 36, kGrey);
    u::MakeButton("YesButton", banner, "PLAY", {-220, -85}, {360, 100}, kGreen, [fm] { fm->OnYesButtonClick(); });
    u::MakeButton("NoButton", banner, "LATER", {220, -85}, {360, 100}, kGrey, [fm] { fm->OnNoButtonClick(); });
    group->arrPopup.emplace_back(fm);

    // The video box's popups: the offer, the reward just granted, the offer again.
    home->adMoviePopup01 = Ref<AdMoviePopup>(MakeAdMoviePopup(popups, "adMoviePopup01", "VIDEO BOX", "Watch a video to get", "WATCH", "NO THANKS"));
    home->adMoviePopup02 = Ref<AdMoviePopup>(MakeAdMoviePopup(popups, "adMoviePopup02", "YOU GOT", "Added to your account", "NEXT BOX", "DONE"));
    home->adMoviePopup03 = Ref<AdMoviePopup>(MakeAdMoviePopup(popups, "adMoviePopup03", "VIDEO BOX", "Watch another video to get", "WATCH", "NO THANKS"));
    for (auto* p : {home->adMoviePopup01.Get(), home->adMoviePopup02.Get(), home->adMoviePopup03.Get()}) group->arrPopup.emplace_back(p);

    // The match rewards: entry fee and prize of every match map.
    GameObject* rpanel = nullptr;
    GameObject* rroot = u::PopupRoot("matchRewardPopup", popups, {900, 1180}, &rpanel);
    auto* reward = rroot->AddComponent<UIPopup>();
    reward->id = "matchRewardPopup";
    Label(rpanel, "Title", "MATCH REWARDS", {0, 500}, {800, 90}, 56, kInk);
    Label(rpanel, "HeadMap", "MAP", {-230, 410}, {360, 60}, 34, kGrey, engine::Text::Alignment::Left);
    Label(rpanel, "HeadFee", "ENTRY", {110, 410}, {200, 60}, 34, kGrey, engine::Text::Alignment::Right);
    Label(rpanel, "HeadReward", "REWARD", {310, 410}, {200, 60}, 34, kGrey, engine::Text::Alignment::Right);
    // The table is written once from the store's rows and does not follow later changes. With a
    // step of 95, the seventh row lies at y -240 and an eighth would lie at -335, still above the
    // close button, whose upper side is at -425; hence the limit of eight.
    if (auto* s = PlayerData::Existing())
        for (size_t i = 0; i < s->mapUIDatas.size() && i < 8; ++i) {
            const auto& row = s->mapUIDatas[i];
            float y = 330.0f - 95.0f * static_cast<float>(i);
            std::string n = std::to_string(i);
            Label(rpanel, "Map" + n, row.name, {-230, y}, {360, 70}, 40, kInk, engine::Text::Alignment::Left);
            Label(rpanel, "Fee" + n, std::to_string(row.entryfee), {110, y}, {200, 70}, 40, kInk, engine::Text::Alignment::Right);
            Label(rpanel, "Reward" + n, std::to_string(row.reward), {310, y}, {200, 70}, 40, kGreen, engine::Text::Alignment::Right);
        }
    // The same handler as the REWARDS button on home, which therefore has to close the popup when
    // it is open as well as open it.
    u::MakeButton("CloseButton", rpanel, "CLOSE", {0, -480}, {400, 110}, kGrey, [home] { home->OnMacthRewardButtonClick(); });
    rroot->SetActive(false);
    group->arrPopup.emplace_back(reward);
    home->matchRewardPopup = Ref<UIPopup>(reward);

    // The stand-in advert's screen, over everything while a video plays.
    GameObject* ad = u::Stretch("AdvertScreen", popups);
    // The component sits on the outer object, which stays active, and only the inner panel is
    // hidden. Deactivating the outer object instead would stop the component from running its
    // countdown.
    auto* adScreen = ad->AddComponent<AdvertScreen>();
    GameObject* adPanel = u::Stretch("Panel", ad);
    u::AddImage(adPanel, "UI/White", Color::FromBytes(15, 15, 25));
    Label(adPanel, "Title", "YOUR ADVERT HERE", {0, 100}, {900, 100}, 64, Color::white());
    adScreen->countdown = Ref<engine::Text>(Label(adPanel, "Countdown", "", {0, -40}, {600, 80}, 44, kGold));
    adScreen->panel = Ref<GameObject>(adPanel);
    adPanel->SetActive(false);
}

}  // namespace golf::content
