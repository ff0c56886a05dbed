#include "content/scenes/ShopScene.h"

#include "content/scenes/ShopArt.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/Transform.h"
#include "game/account/PlayerData.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/ScreenGroup.h"

namespace golf::content {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

namespace {
const Color kPanel = Color::FromBytes(250, 250, 245);
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kBlue = Color::FromBytes(60, 100, 200);
const Color kOrange = Color::FromBytes(235, 140, 40);
const Color kGrey = Color::FromBytes(130, 140, 150);
const Color kSlot = Color::FromBytes(18, 46, 30, 230);
const Color kJewel = Color::FromBytes(40, 200, 230);

template <class T>
Ref<T> R(T* p) {
    return Ref<T>(p);
}
Ref<GameObject> O(GameObject* go) { return Ref<GameObject>(go); }

engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 pos,
                       engine::Vector2 size, Color color = Color::white()) {
    auto* img = u::AddImage(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), sprite, color);
    img->preserveAspect = true;
    return img;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, int fontSize, Color color = Color::white()) {
    return u::AddText(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), text, fontSize, color);
}

// A tile of the home screen's box area: a dark rounded panel that takes the place (name, anchor,
// position, size) of the home screen's stand-in of that name, or the given place when it has none.
GameObject* Tile(const std::string& name, GameObject* home, engine::Vector2 pos, engine::Vector2 size) {
    engine::Vector2 anchor{0.5f, 0.5f};
    int sibling = -1;
    if (auto* old = home->GetTransform()->Find(name)) {
        if (auto* r = old->GetGameObject()->GetComponent<engine::RectTransform>()) {
            anchor = r->anchorMin;
            pos = r->anchoredPosition;
            size = r->sizeDelta;
        }
        sibling = old->GetSiblingIndex();
        GameObject::Destroy(old->GetGameObject());
    }
    GameObject* go = u::Rect(name, home, anchor, pos, size);
    if (sibling >= 0) go->GetTransform()->SetSiblingIndex(sibling);
    u::AddImage(go, "UI/Panel", kSlot);
    return go;
}

FreeBox* MakeFreeBox(GameObject* home) {
    GameObject* tile = Tile("FreeBox", home, {265, 330}, {500, 150});
    auto* w = tile->AddComponent<FreeBox>();
    auto* image = Picture(tile, "Box", "Shop/Box/Silver", {-180, 0}, {120, 120});
    Label(tile, "Title", "FREE BOX", {60, 38}, {360, 50}, 36);
    GameObject* unlock = u::Stretch("Unlock", tile);
    u::MakeButton("ReceiveButton", unlock, "OPEN", {60, -30}, {240, 66}, kGreen, [w] { w->OnReceiveButtonClick(); });
    GameObject* count = u::Rect("Count", tile, {0.5f, 0.5f}, {-130, 48}, {50, 50});
    u::AddImage(count, "UI/Panel", Color::FromBytes(220, 50, 50));
    Label(count, "Number", "1", {0, 0}, {50, 50}, 32);
    GameObject* lock = u::Stretch("Lock", tile);
    w->textTimer = R(Label(lock, "Timer", "", {60, -30}, {360, 60}, 40, Color::FromBytes(255, 230, 120)));
    w->gameObjectLock = O(lock);
    w->gameObjectUnLock = O(unlock);
    w->gameObjectCount = O(count);
    w->imageUnLock = R(image);
    return w;
}

RewardPointBox* MakeRewardPointBox(GameObject* home) {
    GameObject* tile = Tile("RewardPointBox", home, {-265, 330}, {500, 150});
    auto* w = tile->AddComponent<RewardPointBox>();
    auto* image = Picture(tile, "Box", "Shop/Box/Gold", {-180, 0}, {120, 120});
    GameObject* lock = u::Rect("Lock", tile, {0.5f, 0.5f}, {-180, 0}, {120, 120});
    u::AddImage(lock, "UI/Panel", Color(0, 0, 0, 0.35f));
    w->textTimer = R(Label(tile, "Timer", "", {60, 40}, {360, 50}, 34, Color::FromBytes(255, 230, 120)));
    GameObject* frame = u::Rect("Gauge", tile, {0.5f, 0.5f}, {-20, -30}, {220, 40});
    u::AddImage(frame, "UI/BarFrame");
    auto* fill = u::AddImage(u::Stretch("Fill", frame), "UI/BarFill");
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillOrigin = engine::Image::Left;
    fill->fillAmount = 0;
    GameObject* count = u::Stretch("Count", frame);
    w->textCount = R(u::AddText(count, "0/10", 30));
    u::MakeButton("ReceiveButton", tile, "CLAIM", {170, -30}, {140, 66}, kOrange, [w] { w->OnReceiveButtonClick(); });
    w->gameObjectLock = O(lock);
    w->gameObjectCount = O(count);
    w->imageGage = R(fill);
    w->imageUnLock = R(image);
    return w;
}

RewardBox* MakeSlot(GameObject* home, int index, FourRewardPopup* popup) {
    GameObject* tile = Tile("Slot" + std::to_string(index + 1), home, {-390 + index * 260.0f, 540}, {240, 230});
    auto* w = tile->AddComponent<RewardBox>();
    w->RewardBoxIndex = index;
    GameObject* none = u::Stretch("None", tile);
    Label(none, "Text", "EMPTY\nSLOT", {0, 0}, {220, 120}, 34, kGrey);
    GameObject* box = u::Stretch("Box", tile);
    Picture(box, "Image", "Shop/Box/Bronze", {0, 30}, {140, 140});
    auto* unlock = u::MakeButton("UnlockButton", box, "UNLOCK", {0, -75}, {220, 64}, kBlue, [w] { w->OnUnlockButtonClick(); });
    auto* timer = u::MakeButton("TimerButton", box, "", {0, -75}, {220, 64}, kOrange, [w] { w->OnTimerButtonClick(); });
    GameObject* tb = timer->GetGameObject();
    w->textTimerHour = R(Label(tb, "Hour", "0", {-82, 0}, {44, 60}, 32));
    Label(tb, "H", "H", {-56, -2}, {24, 60}, 24);
    w->textTimerMin = R(Label(tb, "Min", "00", {-26, 0}, {44, 60}, 32));
    Label(tb, "M", "M", {4, -2}, {24, 60}, 24);
    Picture(tb, "JewelIcon", "Shop/Jewel", {42, 0}, {34, 34});
    w->textTimerJewelry = R(Label(tb, "Jewelry", "0", {80, 0}, {48, 60}, 32));
    GameObject* open = u::Stretch("Open", tile);
    Picture(open, "Image", "Shop/Box/Bronze", {0, 30}, {140, 140});
    u::MakeButton("OpenButton", open, "OPEN", {0, -75}, {220, 64}, kGreen, [w] { w->OnOpenButtonClick(); });
    w->gameObjectNone = O(none);
    w->gameObjectBox = O(box);
    w->gameObjectOpen = O(open);
    w->gameObjectUnlockButton = O(unlock->GetGameObject());
    w->gameObjectTimerButton = O(tb);
    w->uITimeClearOpenPopup = R(popup);
    none->SetActive(true);
    box->SetActive(false);
    open->SetActive(false);
    return w;
}

FourRewardPopup* MakeFourRewardPopup(GameObject* parent) {
    GameObject* root = u::Stretch("fourRewardPopup", parent);
    u::AddImage(u::Stretch("Dim", root), "UI/White", Color(0, 0, 0, 0.6f));
    GameObject* panel = u::Rect("Panel", root, {0.5f, 0.5f}, {0, 0}, {860, 900});
    u::AddImage(panel, "UI/Panel", kPanel);
    auto* p = root->AddComponent<FourRewardPopup>();
    p->id = "fourRewardPopup";
    Label(panel, "Title", "REWARD BOX", {0, 360}, {760, 90}, 56, kInk);
    for (int i = 0; i < 4; ++i) {
        GameObject* page = u::Stretch("Page" + std::to_string(i + 1), panel);
        FourRewardPopup::FourRewardUI ui;
        ui.page = O(page);
        Picture(page, "Box", "Shop/Box/Bronze", {0, 120}, {320, 320});
        GameObject* timer = u::Rect("Timer", page, {0.5f, 0.5f}, {0, -90}, {700, 80});
        ui.textTimer = R(u::AddText(timer, "{0}H {1}M", 48, kInk));
        ui.timer = O(timer);
        GameObject* notice = u::Rect("Notice", page, {0.5f, 0.5f}, {0, -90}, {760, 110});
        u::AddText(notice, "Unlocking this box starts its timer.", 36, kGrey);
        ui.notice = O(notice);
        auto* button = u::MakeButton("OpenNowButton", page, "OPEN NOW", {-60, -250}, {420, 110}, kGreen,
                                     [p, i] { p->OnClickOpenNow(i); });
        ui.buttonOpenNow = R(button);
        Picture(button->GetGameObject(), "JewelIcon", "Shop/Jewel", {250, 0}, {60, 60});
        ui.textJewelry = R(Label(button->GetGameObject(), "Jewelry", "", {320, 0}, {90, 80}, 44, kInk));
        p->listFourRewardUIs.push_back(ui);
        page->SetActive(false);
    }
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -370}, {300, 90}, kGrey, [p] { p->Hide(false); });
    root->SetActive(false);
    return p;
}

RewardBoxScreen* MakeRewardBoxScreen(GameObject* groupObject) {
    GameObject* screen = u::Stretch("rewardBox", groupObject);
    auto* s = screen->AddComponent<RewardBoxScreen>();
    s->id = "rewardBox";
    s->backGroundImage = R(u::AddImage(u::Stretch("Background", screen), "UI/White", Color::FromBytes(10, 16, 30)));
    for (const char* kind : {"Bronze", "Silver", "Gold"}) {
        auto* box = Picture(screen, std::string("Box") + kind, std::string("Shop/Box/") + kind, {0, 420}, {420, 420});
        s->arrBox.push_back(O(box->GetGameObject()));
    }
    GameObject* counter = u::Rect("CardAmount", screen, {1, 1}, {-120, -120}, {160, 160});
    u::AddImage(counter, "Shop/Card");
    s->cardAmountText = R(u::AddText(counter, "0", 64));
    GameObject* tap = u::Rect("TapToOpen", screen, {0.5f, 0.5f}, {0, -700}, {800, 90});
    u::AddText(tap, "TAP TO OPEN", 56, Color::FromBytes(255, 230, 120));
    s->tapToOpen = O(tap);

    // The revealed card and its information.
    GameObject* card = u::Rect("ItemCard", screen, {0.5f, 0.5f}, {0, 120}, {360, 480});
    u::AddImage(card, "UI/Panel", Color::FromBytes(240, 244, 250));
    s->imageCardDriver = R(Picture(card, "Driver", "Shop/driver/t1", {0, 0}, {300, 300}));
    s->imageCardBall = R(Picture(card, "Ball", "Shop/ball/t1", {0, 0}, {260, 260}));
    s->imageCardCurrency = R(Picture(card, "Currency", "Shop/Coin", {0, 0}, {260, 260}));
    s->itemAmountText = R(Label(card, "Amount", "", {0, -190}, {340, 70}, 52, kInk));
    s->itemLevelText = R(Label(card, "Level", "", {-130, 190}, {80, 70}, 44, kInk));
    s->itemCard = O(card);
    GameObject* info = u::Rect("ItemInfo", screen, {0.5f, 0.5f}, {0, -330}, {900, 380});
    s->itemTypeText = R(Label(info, "Type", "", {0, 150}, {800, 60}, 40, kGrey));
    s->itemNameText = R(Label(info, "Name", "", {0, 90}, {860, 70}, 56));
    s->itemRankText = R(Label(info, "Rank", "", {0, 30}, {800, 60}, 40));
    GameObject* bar = u::Rect("Countbar", info, {0.5f, 0.5f}, {0, -60}, {600, 70});
    u::AddImage(bar, "UI/BarFrame");
    s->countbarAmountText = R(u::AddText(u::Stretch("Count", bar), "0", 44));
    s->countbarObj = O(bar);
    GameObject* dbar = u::Rect("DriverCountbar", info, {0.5f, 0.5f}, {0, -60}, {600, 70});
    u::AddImage(dbar, "UI/BarFrame");
    auto* dfill = u::AddImage(u::Stretch("Fill", dbar), "UI/BarFill");
    dfill->type = engine::Image::Type::Filled;
    dfill->fillMethod = engine::Image::FillMethod::Horizontal;
    dfill->fillOrigin = engine::Image::Left;
    s->imageDriverCountbar = R(dfill);
    s->driverCountbarAmountText = R(u::AddText(u::Stretch("Count", dbar), "0/0", 44));
    s->driverCountbarObj = O(dbar);
    GameObject* note = u::Rect("UpgradeNote", info, {0.5f, 0.5f}, {0, -150}, {700, 70});
    s->upgradeText = R(u::AddText(note, "", 44, Color::FromBytes(120, 240, 120)));
    s->upgradeNote = O(note);
    s->itemInfo = O(info);

    // The summary grid: two rows of four places.
    GameObject* grid = u::Rect("ResultCardList", screen, {0.5f, 0.5f}, {0, -120}, {1000, 760});
    auto* list = grid->AddComponent<CardList>();
    for (int r = 0; r < 2; ++r) {
        GameObject* rowGo = u::Rect("Row" + std::to_string(r + 1), grid, {0.5f, 0.5f}, {0, 190 - r * 380.0f}, {1000, 360});
        auto* row = rowGo->AddComponent<CardCellView>();
        for (int k = 0; k < 4; ++k) {
            GameObject* place = u::Rect("Place" + std::to_string(k + 1), rowGo, {0.5f, 0.5f}, {-375 + k * 250.0f, 0}, {230, 340});
            CardCellView::CardInfo ci;
            ci.parentObj = O(place);
            u::AddImage(place, "Shop/Card");  // the card's back until it is revealed
            GameObject* face = u::Stretch("Card", place);
            u::AddImage(face, "UI/Panel", Color::FromBytes(240, 244, 250));
            ci.CardObject = O(face);
            ci.textItemTitle = R(Label(face, "Title", "", {0, 130}, {220, 60}, 36, kInk));
            ci.itemImage[0] = R(Picture(face, "Image0", "", {0, -20}, {190, 190}));
            ci.itemImage[1] = R(Picture(face, "Image1", "", {0, -20}, {170, 170}));
            ci.itemImage[2] = R(Picture(face, "Image2", "", {0, -20}, {170, 170}));
            for (auto& i : ci.itemImage) i->GetGameObject()->SetActive(false);
            place->SetActive(false);
            row->arrCardInfo.push_back(ci);
        }
        list->listCellView.push_back(R(row));
        rowGo->SetActive(false);
    }
    s->resultCardList = R(list);
    s->coinSprite = engine::SpriteLibrary::Find("Shop/Coin");
    s->jewelrySprite = engine::SpriteLibrary::Find("Shop/Jewel");
    screen->SetActive(false);
    return s;
}
}  // namespace

void AddRewardBoxScreens(MainScreenGroup* group, GameObject* groupObject, GameObject* home) {
    RegisterShopSprites();
    RewardBoxScreen* screen = MakeRewardBoxScreen(groupObject);
    if (auto* popups = groupObject->GetTransform()->Find("Popups"))
        screen->GetTransform()->SetSiblingIndex(popups->GetSiblingIndex());
    group->arrScreen.emplace_back(screen);

    GameObject* popupRoot = u::Stretch("ShopPopups", groupObject);
    FourRewardPopup* popup = MakeFourRewardPopup(popupRoot);
    group->arrPopup.emplace_back(popup);

    MakeFreeBox(home);
    MakeRewardPointBox(home);
    for (int i = 0; i < 4; ++i) MakeSlot(home, i, popup);

    // Boxes opened by the store (a reward-box slot, a single-play reward) land on the same screen.
    AccountLinks::Current().showRewardBox = [](const std::vector<std::string>& items, int boxType) {
        ShowRewardBoxScreen(items, static_cast<EBoxType>(boxType));
    };
}

}  // namespace golf::content
