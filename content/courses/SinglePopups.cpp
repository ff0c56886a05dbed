/*
 * Builds the popups of a single-play round in code and lets the round's flow show them. Each
 * builder makes a hidden panel, puts a popup component on it and wires its buttons to that
 * component; the end and result popups also receive a set of actions that reach the round, the
 * sound and the adverts. AddSinglePlayScreens registers the finished popups in the in-game screen
 * group, so that group must exist by then. It also installs the object through which the flow asks
 * for a screen, and that object searches the current group on every request instead of keeping
 * pointers.
 */
#include "content/courses/SinglePopups.h"

#include "content/scenes/ShopScene.h"
#include "content/scenes/UiArt.h"
#include "content/scenes/UiBuild.h"
#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/account/PlayerData.h"
#include "game/gameplay/SoundManager.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/SingleplayMode.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/ScreenGroup.h"
#include "game/ui/ShotOutResultPopup.h"
#include "game/ui/SingleEndPopup.h"
#include "game/ui/StockPopups.h"
#include "game/ui/UIRuleContextPopup.h"

namespace golf::content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

const Color kPanel = Color::FromBytes(250, 250, 245);
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kBlue = Color::FromBytes(40, 120, 210);
const Color kGrey = Color::FromBytes(130, 140, 150);
const Color kGold = Color::FromBytes(240, 180, 30);

// A panel that is itself the popup's rectangle (so a taller popup is a taller panel), over the
// dimmed screen like every other popup.
GameObject* Panel(const std::string& name, GameObject* parent, engine::Vector2 size) {
    GameObject* root = u::Rect(name, parent, {0.5f, 0.5f}, {0, 60}, size);
    u::AddBackdrop(root);
    u::AddImage(u::Stretch("Background", root), "UI/Panel", kPanel);
    // Built hidden; the builders attach the popup component to this root afterwards, and the panel
    // waits there until the popup is shown.
    root->SetActive(false);
    return root;
}

// Positions are offsets from the given anchor: with {0.5, 1} a negative y goes down from the
// panel's top edge, so a title stays at the top whatever the panel's height.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 anchor,
                    engine::Vector2 pos, engine::Vector2 size, int fontSize, Color color = kInk) {
    return u::AddText(u::Rect(name, parent, anchor, pos, size), text, fontSize, color);
}

engine::Button* Button(const std::string& name, GameObject* parent, const std::string& label, engine::Vector2 pos,
                       engine::Vector2 size, Color color, std::function<void()> onClick) {
    engine::Button* b = u::MakeButton(name, parent, label, pos, size, color, std::move(onClick));
    auto* rt = b->GetComponent<engine::RectTransform>();
    // Both anchors move to the middle of the parent's bottom edge, so a button's y counts upwards
    // from there: 120 is the lowest row of the end popup and 300 the row above it.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.0f};
    u::FitButtonLabel(b);
    return b;
}

// What the popups ask of the round, the sound and the adverts.
SinglePopupActions Actions() {
    // The lambdas capture nothing and look up their target when called, not when the popup is
    // built. With no round manager or sound manager present the call does nothing.
    SinglePopupActions a;
    a.restart = [] {
        if (GameManager* gm = GameManager::Instance()) gm->OnSingleplayRestart();
    };
    a.returnToMain = [] {
        if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainScene();
    };
    a.setVolume = [](float v) {
        if (SoundManager* s = engine::FindObjectOfType<SoundManager>()) s->SetVloume(v);
    };
    // Without a player store this returns false and done is never called. Otherwise the result is
    // whatever ShowAdMovie returns, and done is handed on to it.
    a.showAdvert = [](std::function<void(bool)> done) {
        PlayerData* store = PlayerData::Existing();
        if (!store) {
            engine::Log::Warning("[SinglePopups] no player store: no advert can be shown");
            return false;
        }
        return store->ShowAdMovie(PlayerData::EAdMovieType::First, std::move(done));
    };
    return a;
}

UIRuleContextPopup* MakeRulePopup(GameObject* parent) {
    GameObject* root = Panel("shotout", parent, {940, 600});
    auto* p = root->AddComponent<UIRuleContextPopup>();
    p->id = "shotout";
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    Label(root, "Title", "HOW TO PLAY", {0.5f, 1}, {0, -70}, {860, 90}, 60, kGreen);
    GameObject* msg = u::Rect("Message", root, {0, 0}, {0, 0}, {0, 0});
    auto* rt = msg->GetComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // With the anchors stretched over the whole panel, sizeDelta is added to the panel's size: 940
    // x 600 becomes a text area of 860 x 270, which follows the panel if its size changes.
    rt->sizeDelta = {-80, -330};  // below the title, above the button
    rt->anchoredPosition = {0, 15};
    // Above the long layout's size: a text of three lines or more is set smaller.
    p->messageText = Ref<engine::Text>(u::AddText(msg, "", 80, kInk));
    // The lambda holds a bare pointer to the popup; the button sits under the same root that
    // carries that component.
    Button("StartButton", root, "START", {0, 95}, {360, 120}, kGreen, [p] { p->OnStartButtonClick(); });
    return p;
}

SingleEndPopup* MakeEndPopup(GameObject* parent) {
    GameObject* root = Panel("singleEndPopup", parent, {920, 900});
    auto* p = root->AddComponent<SingleEndPopup>();
    p->id = "singleEndPopup";
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    p->actions = Actions();
    Label(root, "Title", "WARM UP OVER", {0.5f, 1}, {0, -80}, {860, 90}, 64, kGreen);
    Label(root, "Caption", "COINS WON", {0.5f, 1}, {0, -190}, {860, 70}, 44, kGrey);
    GameObject* coin = u::Rect("CoinIcon", root, {0.5f, 1}, {-230, -330}, {130, 130});
    u::AddImage(coin, "Round/Disc", kGold);
    Label(coin, "Mark", "C", {0.5f, 0.5f}, {0, 0}, {130, 130}, 72, Color::white());
    GameObject* value = u::Rect("CoinValue", root, {0.5f, 1}, {60, -330}, {440, 160});
    p->messageText = Ref<engine::Text>(u::AddText(value, "0", 120, kInk));
    p->coinValueRectTr = Ref<engine::RectTransform>(value->GetComponent<engine::RectTransform>());
    Button("RestartButton", root, "PLAY AGAIN", {0, 300}, {760, 120}, kGreen, [p] { p->OnRestartButtonClick(); });
    // The two buttons share one row as wide as the button above: their centres are 390 apart and
    // each is 370 wide, which leaves a gap of 20 and gives 760 in all.
    auto* exit = Button("ExitButton", root, "EXIT", {-195, 120}, {370, 120}, kGrey, [p] { p->OnExitButtonClick(); });
    auto* ad = Button("AdButton", root, "VIDEO + AGAIN", {195, 120}, {370, 120}, kBlue, [p] { p->OnADButtonClick(); });
    // The popup gets the exit button's rectangle and the advert button's object, so it can change
    // this row itself according to the flag passed to its SetActive.
    p->exitButtonRectTr = Ref<engine::RectTransform>(exit->GetComponent<engine::RectTransform>());
    p->showAdButtonObj = Ref<GameObject>(ad->GetGameObject());
    return p;
}

ShotOutResultPopup* MakeResultPopup(GameObject* parent) {
    GameObject* root = Panel("shotOutResultPopup", parent, {920, 760});
    auto* p = root->AddComponent<ShotOutResultPopup>();
    p->id = "shotOutResultPopup";
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    p->actions = Actions();
    p->boxUpdateTime = [](const std::string& tee) -> int64_t {
        PlayerData* store = PlayerData::Existing();
        // With no player store the box time falls back to PlayerData::GetDateTime().
        if (!store) return PlayerData::GetDateTime();
        // The match is exact: any name other than the first two, an empty one included, reads the
        // CrossingRiver key.
        const char* key = tee == "MovingBalloon"   ? "MovingBalloonBox-UpdateTime"
                          : tee == "DesertHighway" ? "DesertHighwayBox-UpdateTime"
                                                   : "CrossingRiverBox-UpdateTime";
        return store->GetShotOutBoxUpdateTime(key);
    };
    Label(root, "Title", "GAME OVER", {0.5f, 1}, {0, -80}, {860, 90}, 64, kGreen);
    Label(root, "Caption", "NEXT BOX IN", {0.5f, 1}, {0, -190}, {860, 70}, 44, kGrey);
    p->textTimer = Ref<engine::Text>(Label(root, "Timer", "0M 0S", {0.5f, 1}, {0, -320}, {860, 150}, 110, kInk));
    Button("TryAgainButton", root, "VIDEO + AGAIN", {0, 290}, {760, 120}, kBlue, [p] { p->OnTryAgainButtonClick(); });
    Button("ExitButton", root, "EXIT", {0, 120}, {760, 120}, kGrey, [p] { p->OnExitButtonClick(); });
    return p;
}

// Gives null when there is no interface manager, no current screen group or no such popup in it,
// so callers need a single check.
template <class T>
T* Find() {
    InterfaceManager* im = InterfaceManager::Existing();
    ScreenGroup* group = im ? im->GetScreenGroup() : nullptr;
    return group ? group->GetPopupCompoenent<T>() : nullptr;
}

// The flow's screens: the popups of the in-game group shown now.
class CourseSingleScreens final : public ISingleScreens {
public:
    // As in the other Show methods, false means nothing was shown; here onStart is then dropped
    // without being called, and the caller has to carry on by itself.
    bool ShowRule(const std::string& text, std::function<void()> onStart) override {
        UIRuleContextPopup* p = Find<UIRuleContextPopup>();
        if (!p) return false;
        p->ShowRule(text, std::move(onStart));
        return true;
    }
    bool ShowEndCoin(int coin, bool showAdvert) override {
        SingleEndPopup* p = Find<SingleEndPopup>();
        if (!p) return false;
        // The flag is inverted on the way: the popup's second argument is true when the advert is
        // not to be offered.
        p->SetActive(coin, !showAdvert);
        return true;
    }
    bool ShowRewardBox(const std::vector<std::string>& items, std::function<void()> onClose) override {
        // The reward box is registered among the group's screens, not its popups, so it is looked
        // up with GetUIComponent instead of Find. The box type is Bronze whatever the items are.
        InterfaceManager* im = InterfaceManager::Existing();
        ScreenGroup* group = im ? im->GetScreenGroup() : nullptr;
        RewardBoxScreen* screen = group ? group->GetUIComponent<RewardBoxScreen>() : nullptr;
        if (!screen) return false;
        screen->OnDrawScreen(items, EBoxType::Bronze, std::move(onClose));
        return true;
    }
    bool ShowResult(const std::string& teeName) override {
        ShotOutResultPopup* p = Find<ShotOutResultPopup>();
        if (!p) return false;
        p->Setup(teeName);
        return true;
    }
};

}  // namespace

void AddCourseErrorPopup(ScreenGroup* screens, GameObject* group) {
    RegisterUiSprites();
    // AddSinglePlayScreens finds this layer by the name "Popups"; the two strings must stay equal,
    // or the single-play popups would end up above the error popup.
    GameObject* popups = u::Stretch("Popups", group);
    screens->arrPopup.emplace_back(MakeErrorPopup(popups));
}

void AddSinglePlayScreens() {
    ScreenGroup* screens = nullptr;
    // The loop doesn't stop at a match, so the last group with this name is used.
    for (ScreenGroup* g : engine::FindObjectsOfType<ScreenGroup>())
        if (g->GetGameObject()->Name() == "GameScreenGroup") screens = g;
    if (!screens) {
        engine::Log::Warning("[SinglePopups] no in-game screen group: single play goes on without its popups");
        // Leaving here also skips the installation at the end, so the flow gets no screens from
        // this call.
        return;
    }
    RegisterUiSprites();
    GameObject* group = screens->GetGameObject();
    // Over every screen of the round (a popup dims all of it), under the error popup, which stays
    // on top.
    engine::Transform* errors = group->GetTransform()->Find("Popups");
    GameObject* popups = u::Stretch("SinglePopups", group);
    // Later siblings are drawn on top, so the order of these two moves matters: the single-play
    // layer goes last, then the error layer goes after it.
    popups->GetTransform()->SetAsLastSibling();
    if (errors) errors->SetAsLastSibling();
    screens->arrPopup.emplace_back(MakeRulePopup(popups));
    screens->arrPopup.emplace_back(MakeEndPopup(popups));
    screens->arrPopup.emplace_back(MakeResultPopup(popups));
    if (RewardBoxScreen* box = AddRewardBoxScreen(group)) {
        // Puts the box just under the popups. If they are at index 5, the errors at 6 and the new
        // box at 7, the box takes 5 and the other two move up to 6 and 7.
        box->GetTransform()->SetSiblingIndex(popups->GetTransform()->GetSiblingIndex());
        screens->arrScreen.emplace_back(box);
    }
    // A test may have installed screens of its own.
    static CourseSingleScreens courseScreens;
    // The object is static, so the installed pointer outlives this call. A later call leaves it in
    // place, which works because it holds no popup pointers of its own.
    if (!SingleScreens()) InstallSingleScreens(&courseScreens);
}

}  // namespace golf::content
