/*
 * Builds the "Intro" and "MainScene" scenes as object trees and registers their builders with the
 * scene manager. Both builders prepare the UI systems and sprites first, then make camera, event
 * system and canvas, and hand the finished parts to the controlling components as references. In
 * the main scene sibling order decides what draws on top, so the side-by-side screens come before
 * the start-up logo, the login screen and the popups. MainScreenGroup holds the lists of screens
 * and popups and stays inactive until its tree is complete; InterfaceManager is made after it,
 * with "home" as the first screen.
 */
#include "content/scenes/UiScenes.h"

#include "game/core/GameSetting.h"
#include "game/sheets/SheetManager.h"

#include "content/scenes/AccountScene.h"
#include "content/scenes/MatchScreenScene.h"
#include "content/scenes/ShopScene.h"
#include "content/scenes/UiArt.h"
#include "game/account/HomeScreens.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/IntroScreen.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"
#include "game/ui/UiSystems.h"
#include "game/ui/Widgets.h"

namespace golf::content {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

namespace {
// Same value as the popup backdrop in UiBuild.cpp. The loading screen uses this one, so change
// both to keep the dimming alike.
const Color kDim = Color(0, 0, 0, 0.6f);
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kGrey = Color::FromBytes(130, 140, 150);

void AddEventSystem() { GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>(); }


// `root` must have a "Panel" child, as PopupRoot makes it. `y` counts from the panel's centre, and
// the text starts empty.
engine::Text* PopupMessage(GameObject* root, float y, float height) {
    GameObject* panel = root->GetTransform()->Find("Panel")->GetGameObject();
    GameObject* msg = u::Rect("Message", panel, {0.5f, 0.5f}, {0, y}, {760, height});
    return u::AddText(msg, "", 40, kInk);
}

// With a button the message moves up by 60: it then spans -70..190 and the button -205..-95, which
// leaves 25 between them in a panel reaching from -240 to 240. Without a button the message is
// centred.
UIPopup* PlainPopup(const std::string& id, GameObject* parent, const std::string& message, bool withButton) {
    GameObject* root = u::PopupRoot(id, parent, {860, 480});
    auto* p = root->AddComponent<UIPopup>();
    p->id = id;
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    p->messageText = Ref<engine::Text>(PopupMessage(root, withButton ? 60 : 0, 260));
    p->messageText->text = message;
    if (withButton) {
        GameObject* panel = root->GetTransform()->Find("Panel")->GetGameObject();
        // The button sits under the popup's own object, so the captured pointer and the button
        // that uses it go away together.
        u::MakeButton("OkButton", panel, "OK", {0, -150}, {320, 110}, kGreen, [p] { p->OnExit(); });
    }
    root->SetActive(false);
    return p;
}

// Has no button: the 260 high message leaves 50 free above and below in the 360 high panel.
NoticePopup* MakeNoticePopup(GameObject* parent) {
    GameObject* root = u::PopupRoot("noticePopup", parent, {860, 360});
    auto* p = root->AddComponent<NoticePopup>();
    p->id = "noticePopup";
    p->animType = UIPopup::EAnimType::Scale;
    p->messageText = Ref<engine::Text>(PopupMessage(root, 0, 260));
    root->SetActive(false);
    return p;
}

CommonErrorPopup* MakeCommonErrorPopup(GameObject* parent) {
    GameObject* root = u::PopupRoot("commonErrorPopup", parent, {900, 560});
    auto* p = root->AddComponent<CommonErrorPopup>();
    p->id = "commonErrorPopup";
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    p->messageText = Ref<engine::Text>(PopupMessage(root, 60, 260));
    GameObject* panel = root->GetTransform()->Find("Panel")->GetGameObject();
    // The buttons are 320 wide, so at -200 and 200 they span -360..-40 and 40..360, with 80
    // between them.
    u::MakeButton("ConfirmButton", panel, "OK", {-200, -180}, {320, 110}, kGreen, [p] { p->OnConfirmButtonClick(); });
    u::MakeButton("CancelButton", panel, "CANCEL", {200, -180}, {320, 110}, kGrey, [p] { p->OnCancleButtonClick(); });
    root->SetActive(false);
    return p;
}

UILoading* MakeLoadingScreen(GameObject* parent) {
    GameObject* screen = u::Stretch("loading", parent);
    auto* s = screen->AddComponent<UILoading>();
    s->id = "loading";
    u::AddImage(screen, "UI/White", kDim);
    GameObject* spinner = u::Rect("Spinner", screen, {0.5f, 0.5f}, {0, 60}, {160, 160});
    u::AddImage(spinner, "UI/Spinner");
    spinner->AddComponent<LoadingCircle>()->rectComponent = Ref<engine::RectTransform>(spinner->GetComponent<engine::RectTransform>());
    u::AddText(u::Rect("Label", screen, {0.5f, 0.5f}, {0, -90}, {600, 80}), "LOADING", 44);
    screen->SetActive(false);
    return s;
}
}  // namespace

ErrorPopup* MakeErrorPopup(GameObject* parent) {
    GameObject* root = u::PopupRoot("errorPopup", parent, {900, 620});
    auto* p = root->AddComponent<ErrorPopup>();
    p->id = "errorPopup";
    p->animType = UIPopup::EAnimType::ScaleAndPunch;
    GameObject* panel = root->GetTransform()->Find("Panel")->GetGameObject();
    p->titleText = Ref<engine::Text>(u::AddText(u::Rect("Title", panel, {0.5f, 0.5f}, {0, 220}, {760, 90}), "NOTICE", 56, kInk));
    p->messageText = Ref<engine::Text>(PopupMessage(root, 40, 260));
    auto* confirm = u::MakeButton("ConfirmButton", panel, "OK", {0, -210}, {320, 110}, kGreen, [p] { p->OnConfirmButtonClick(); });
    auto* refuse = u::MakeButton("RefuseButton", panel, "CANCEL", {200, -210}, {320, 110}, kGrey, [p] { p->OnRefuseButtonClick(); });
    // As placed here confirm spans -160..160 and refuse 40..360. Confirm therefore has to move
    // aside before refuse is shown, and the popup holds both rectangles through which that can be
    // done. Until then refuse is hidden and confirm stands alone in the centre.
    p->confirmButtonRectTr = Ref<engine::RectTransform>(confirm->GetComponent<engine::RectTransform>());
    p->refuseButtonRectTr = Ref<engine::RectTransform>(refuse->GetComponent<engine::RectTransform>());
    refuse->GetGameObject()->SetActive(false);
    root->SetActive(false);
    return p;
}

void BuildIntroScene() {
    EnsureUiSystems();
    RegisterUiSprites();
    GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->backgroundColor = Color::black();
    AddEventSystem();
    GameObject* canvas = u::MakeCanvas("IntroCanvas", 0);
    GameObject* bg = u::Stretch("Background", canvas);
    auto* bgImage = u::AddImage(bg, "UI/Backdrop");
    GameObject* logo = u::Rect("Logo", canvas, {0.5f, 0.5f}, {0, 80}, {560, 560});
    // The logo starts fully transparent and stays unseen until its alpha is raised; IntroScreen
    // gets the image below.
    auto* logoImage = u::AddImage(logo, "UI/Logo", Color(1, 1, 1, 0));
    auto* intro = canvas->AddComponent<IntroScreen>();
    intro->logoRectTr = Ref<engine::RectTransform>(logo->GetComponent<engine::RectTransform>());
    intro->imageLogo = Ref<engine::Image>(logoImage);
    intro->imageLogoBackground = Ref<engine::Image>(bgImage);
}

// The order of the calls matters. The home and side screens must exist before the bars, the match
// screen and the account popups that take them as arguments, and the group is activated only when
// its screens, logo and popups are in place.
void BuildMainScene() {
    EnsureUiSystems();
    RegisterUiSprites();
    // The player store first: the login manager and the screens find it with its scene data.
    MakePlayerData();
    GameObject* camera = GameObject::Create("GUI Camera");
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->backgroundColor = Color::FromBytes(24, 60, 36);
    AddEventSystem();

    GameObject* canvas3D = u::MakeCanvas("Canvas3D", -1);
    // Placed in the world instead of over the screen, with sorting order -1 against the group's 0.
    canvas3D->GetComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;

    GameObject* groupObject = u::MakeCanvas("MainScreenGroup", 0);
    // Built inactive so the group wakes with its camera and 3D canvas already set: a second main
    // group (the main scene loaded again) then removes all three.
    groupObject->SetActive(false);
    auto* layer = groupObject->AddComponent<engine::CanvasGroup>();
    auto* group = groupObject->AddComponent<MainScreenGroup>();
    group->guiCamera = Ref<engine::Component>(cam);
    group->canvas3D = Ref<engine::Canvas>(canvas3D->GetComponent<engine::Canvas>());
    group->canvasGroups.emplace_back(layer);

    // Screens side by side: bag, home (shown first), shop and leaderboard, under the two bars.
    UIBase* bag = MakeSideScreen(groupObject, "bag", "BAG", "Your drivers, balls and avatars", -1080);
    UIHome* homeScreen = MakeHomeScreen(groupObject);
    UIBase* shop = MakeSideScreen(groupObject, "shop", "SHOP", "Offers of the day", 1080);
    UIBase* board = MakeSideScreen(groupObject, "leaderboard", "LEADERBOARD", "The longest drivers", 2160);
    homeScreen->GetGameObject()->SetActive(false);
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. Home goes first in this list, while the bottom bar below takes the screens from
    // left to right.
    for (UIBase* s : {static_cast<UIBase*>(homeScreen), bag, shop, board}) group->arrScreen.emplace_back(s);
    UISideMenuTop* top = MakeTopBar(groupObject);
    MakeBottomBar(groupObject, {bag, homeScreen, shop, board});
    AddMatchScreen(group, groupObject, homeScreen);  // over home and its bars while a match is sought
    group->arrScreen.emplace_back(MakeLoadingScreen(groupObject));

    // The start-up logo over everything until the start-up load has finished.
    GameObject* logoRoot = u::Stretch("LogoScreen", groupObject);
    auto* backdrop = u::AddImage(logoRoot, "UI/Backdrop");
    GameObject* logo = u::Rect("Logo", logoRoot, {0.5f, 0.5f}, {0, 180}, {560, 560});
    auto* logoImage = u::AddImage(logo, "UI/Logo");
    GameObject* caption = u::Rect("Caption", logoRoot, {0.5f, 0.5f}, {0, -200}, {900, 90});
    auto* captionText = u::AddText(caption, "LONG DRIVE GOLF", 64);
    // Anchored to the bottom edge and 260 above it, so it is not made with FilledBar, which
    // anchors its frame to the centre.
    GameObject* frame = u::Rect("ProgressFrame", logoRoot, {0.5f, 0}, {0, 260}, {800, 48});
    u::AddImage(frame, "UI/BarFrame");
    GameObject* fill = u::Stretch("ProgressFill", frame);
    auto* fillImage = u::AddImage(fill, "UI/BarFill");
    fillImage->type = engine::Image::Type::Filled;
    fillImage->fillMethod = engine::Image::FillMethod::Horizontal;
    fillImage->fillOrigin = engine::Image::Left;
    // A filled image shows only this share of its width, so the bar starts empty.
    fillImage->fillAmount = 0;
    logoRoot->AddComponent<LogoScreen>()->progressBar = Ref<engine::Image>(fillImage);
    // The bar's frame and fill are not in these lists; the fill is handed to LogoScreen instead.
    group->listLogoImages = {Ref<engine::Image>(backdrop), Ref<engine::Image>(logoImage)};
    group->listLogoText = {Ref<engine::Text>(captionText)};

    // Over the logo: the login popup, then the popups (start-up errors and notices must show
    // while the logo is up). The start-up load moves the bar.
    group->arrScreen.emplace_back(MakeLoginScreen(groupObject));
    GameObject* popups = u::Stretch("Popups", groupObject);
    AddAccountPopups(popups, group, top, homeScreen);  // under the error and notice popups
    group->arrPopup.emplace_back(MakeErrorPopup(popups));
    group->arrPopup.emplace_back(PlainPopup("waitingPopup", popups, "Please wait...", false));
    group->arrPopup.emplace_back(PlainPopup("coinNotEnoughPopup", popups, "Not enough coins.", true));
    group->arrPopup.emplace_back(PlainPopup("jewelryNotEnoughPopup", popups, "Not enough jewels.", true));
    group->arrPopup.emplace_back(MakeNoticePopup(popups));
    group->arrPopup.emplace_back(MakeCommonErrorPopup(popups));
    AddRewardBoxScreens(group, groupObject, homeScreen->GetGameObject());
    AddBagScreen(groupObject);
    AddLeaderboardScreen(groupObject);
    AddShopScreen(groupObject);

    // The group wakes here with the references set above; what it needs at that moment must be
    // assigned before this line.
    groupObject->SetActive(true);

    // The game settings live for the whole run (a copy brought by a later load removes itself), and
    // the design-table version check runs once per load of this scene against the feed address in
    // content/sheets/feed.json; when the feed cannot be reached the tables stay as built in or cached.
    GameObject::Create("GameSetting")->AddComponent<GameSetting>();
    GameObject::Create("SheetManager")->AddComponent<SheetManager>();
    // Every game starts from here through the network manager, which outlives this scene.
    MakeNetworkManager();

    // The service last, so the group is initialised before the first screen is shown.
    GameObject* service = GameObject::Create("InterfaceManager");
    auto* im = service->AddComponent<InterfaceManager>();
    im->defaultShowID = "home";
    // A group the manager already has is kept. Otherwise Instance() is asked instead of using
    // `group`, because on a second load the newly built group removes itself and the earlier one
    // stays in use.
    if (!im->mainScreenGroup) im->mainScreenGroup = Ref<MainScreenGroup>(MainScreenGroup::Instance());
}

// Nothing is built here: the scene manager gets the builders under the names by which the scenes
// are loaded.
void RegisterUiScenes() {
    engine::SceneManager::Register("Intro", BuildIntroScene);
    engine::SceneManager::Register("MainScene", BuildMainScene);
}

}  // namespace golf::content
