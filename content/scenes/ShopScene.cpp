/*
 * Builds the object trees of the reward-box, home, bag, leaderboard and shop interfaces in code
 * and wires them to the components that run them. The Add functions are the entry points: they
 * register the shop sprites first, then call the helpers, which create the child objects, attach a
 * component to their root and hand it references to the children it will drive. Control comes back
 * through the buttons, whose callbacks call methods of those components. Parts that stand for
 * different states of one widget are often stacked in the same place, with the component holding a
 * reference to each. Draw order follows sibling order, so the order of creation and the later
 * index moves matter.
 */
#include "content/scenes/ShopScene.h"

#include "content/scenes/ShopArt.h"
#include "content/scenes/ShopCards.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/Transform.h"
#include "game/account/PlayerData.h"
#include "game/shop/BagList.h"
#include "game/shop/BallPopup.h"
#include "game/shop/CoinPopup.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/LeaderboardList.h"
#include "game/shop/LeaderboardScreen.h"
#include "game/shop/MenuScroller.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/ScreenGroup.h"

namespace golf::content {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

namespace {
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kBlue = Color::FromBytes(60, 100, 200);
const Color kOrange = Color::FromBytes(235, 140, 40);
const Color kGrey = Color::FromBytes(130, 140, 150);
// The fourth number is the opacity: 230 of 255, about 90 percent, so the screen behind a tile
// still shows through a little.
const Color kSlot = Color::FromBytes(18, 46, 30, 230);
const Color kJewel = Color::FromBytes(40, 200, 230);

// The component fields hold Ref handles while the builders work with plain pointers. T is deduced
// from the argument, so an assignment need not name the component type.
template <class T>
Ref<T> R(T* p) {
    return Ref<T>(p);
}
Ref<GameObject> O(GameObject* go) { return Ref<GameObject>(go); }

// The position is measured from the parent's centre. As the aspect is preserved, `size` is a box
// the sprite is fitted into, not the size it is stretched to.
engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 pos,
                       engine::Vector2 size, Color color = Color::white()) {
    auto* img = u::AddImage(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), sprite, color);
    img->preserveAspect = true;
    img->hideWithoutSprite = true;  // a picture still to come shows nothing, not a white block
    return img;
}

// The text gets a child object of its own, so its component can change, hide or place it without
// touching the panel behind it.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, int fontSize, Color color = Color::white()) {
    return u::AddText(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), text, fontSize, color);
}

// A masked viewport that scrolls its "Content" (anchored at the top, growing downwards) up and down.
engine::ScrollRect* VerticalViewport(GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
    // The content starts with no height, so whoever fills the list must also give it its height,
    // or there is nothing to scroll. Its width is 20 less than the viewport's, for example 1040 in
    // a viewport of 1060.
    GameObject* viewport = u::Rect(name, parent, {0.5f, 0.5f}, pos, size);
    viewport->SetTag("Ignore Raycaster");  // dragging the list must not swipe the screens
    // The mask needs a graphic to take its shape from, so the viewport gets an almost transparent
    // image, which the mask is then told not to draw.
    u::AddImage(viewport, "UI/White", Color(0, 0, 0, 0.01f));
    viewport->AddComponent<engine::Mask>()->showMaskGraphic = false;
    GameObject* content = u::Rect("Content", viewport, {0.5f, 1}, {0, 0}, {size.x - 20, 0});
    // Anchor and pivot are both at the top edge, so when the height is set later the first row
    // stays where it is and the list grows only downwards.
    content->GetComponent<engine::RectTransform>()->pivot = {0.5f, 1};
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->content = R(content->GetComponent<engine::RectTransform>());
    scroll->horizontal = false;
    // Clamped stops the content at its ends instead of letting it be pulled past them.
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    return scroll;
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

// The Unlock group (button) and the Lock group (timer) both cover the whole tile and put their
// control at the same spot, {60, -30}. FreeBox gets a reference to each so that it can swap one
// for the other; the count badge and the picture belong to neither group.
FreeBox* MakeFreeBox(GameObject* home) {
    GameObject* tile = Tile("FreeBox", home, {265, 330}, {500, 150});
    auto* w = tile->AddComponent<FreeBox>();
    auto* image = Picture(tile, "Box", "Shop/Box/Silver", {-180, 0}, {120, 120});
    Label(tile, "Title", "FREE BOX", {60, 38}, {360, 50}, 36);
    GameObject* unlock = u::Stretch("Unlock", tile);
    // The callback holds a plain pointer to the component. That works because the button is a
    // descendant of the tile carrying the component, so the two belong to one tree.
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

// Unlike in the free box, the lock here is only a dark shade over the picture, 35 percent black.
// The timer, gauge and button lie outside it and are not hidden with it. Across the tile the
// picture covers -240 to -120, the gauge -120 to 70 and the button 80 to 250, which is the tile's
// right edge, so widening one part means moving its neighbours.
RewardPointBox* MakeRewardPointBox(GameObject* home) {
    GameObject* tile = Tile("RewardPointBox", home, {-265, 330}, {500, 150});
    auto* w = tile->AddComponent<RewardPointBox>();
    auto* image = Picture(tile, "Box", "Shop/Box/Gold", {-180, 0}, {120, 120});
    GameObject* lock = u::Rect("Lock", tile, {0.5f, 0.5f}, {-180, 0}, {120, 120});
    u::AddImage(lock, "UI/Panel", Color(0, 0, 0, 0.35f));
    w->textTimer = R(Label(tile, "Timer", "", {60, 40}, {360, 50}, 34, Color::FromBytes(255, 230, 120)));
    GameObject* frame = nullptr;
    auto* fill = u::FilledBar(tile, "Gauge", {-25, -30}, {190, 40}, &frame);
    // Starts empty, to agree with the "0/10" text below, until the component sets both.
    fill->fillAmount = 0;
    // The text is put under the bar's frame, so it moves with the gauge, and it is hidden through
    // gameObjectCount without hiding the bar.
    GameObject* count = u::Stretch("Count", frame);
    w->textCount = R(u::AddText(count, "0/10", 30));
    // Wide enough for its word inside the rounded ends.
    u::MakeButton("ReceiveButton", tile, "CLAIM", {165, -30}, {170, 66}, kOrange, [w] { w->OnReceiveButtonClick(); });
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
    // The unlock and timer buttons have the same place and size, as two states of one control.
    // RewardBox holds a reference to each, so it can show the one that fits.
    auto* unlock = u::MakeButton("UnlockButton", box, "UNLOCK", {0, -75}, {220, 64}, kBlue, [w] { w->OnUnlockButtonClick(); });
    // Reaches the caption through the child object named "Label" that the button carries. The
    // result is not checked, so this line has to change along with that name.
    unlock->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>()->fontSize = 36;  // inside the rounded ends
    auto* timer = u::MakeButton("TimerButton", box, "", {0, -75}, {220, 64}, kOrange, [w] { w->OnTimerButtonClick(); });
    GameObject* tb = timer->GetGameObject();
    // Each number against its unit: "0H 26M".
    w->textTimerHour = R(Label(tb, "Hour", "0", {-82, 0}, {44, 60}, 32));
    // Right alignment keeps the last digit against its unit, so "5" and "12" both end beside the
    // H. The hour box ends at -82 + 22 = -60, just left of the H's centre at -56.
    w->textTimerHour->alignment = engine::Text::Alignment::Right;
    Label(tb, "H", "H", {-56, -2}, {24, 60}, 24);
    w->textTimerMin = R(Label(tb, "Min", "00", {-26, 0}, {44, 60}, 32));
    w->textTimerMin->alignment = engine::Text::Alignment::Right;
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
    // All the slots made for a home screen share one popup, which therefore has to exist before
    // the first slot is made.
    w->uITimeClearOpenPopup = R(popup);
    // A slot shows as empty until its component says otherwise. None, Box and Open fill the same
    // tile, so only one of them should be active at a time.
    none->SetActive(true);
    box->SetActive(false);
    open->SetActive(false);
    return w;
}

// Holds four full-size pages stacked on one panel, all hidden at first. Page i, entry i of
// listFourRewardUIs and the argument of OnClickOpenNow(i) go together, so the pages must be added
// in index order.
FourRewardPopup* MakeFourRewardPopup(GameObject* parent) {
    GameObject* panel = nullptr;
    GameObject* root = u::PopupRoot("fourRewardPopup", parent, {860, 900}, &panel);
    auto* p = root->AddComponent<FourRewardPopup>();
    p->id = "fourRewardPopup";
    Label(panel, "Title", "REWARD BOX", {0, 360}, {760, 90}, 56, kInk);
    for (int i = 0; i < 4; ++i) {
        GameObject* page = u::Stretch("Page" + std::to_string(i + 1), panel);
        FourRewardPopup::FourRewardUI ui;
        ui.page = O(page);
        Picture(page, "Box", "Shop/Box/Bronze", {0, 120}, {320, 320});
        GameObject* timer = u::Rect("Timer", page, {0.5f, 0.5f}, {0, -90}, {700, 80});
        // This is a pattern with two places to fill in, not finished text; an edited wording must
        // keep both {0} and {1}. The notice further down takes the same spot as the timer.
        ui.textTimer = R(u::AddText(timer, "{0}H {1}M", 48, kInk));
        ui.timer = O(timer);
        GameObject* notice = u::Rect("Notice", page, {0.5f, 0.5f}, {0, -90}, {760, 110});
        u::AddText(notice, "Unlocking this box starts its timer.", 36, kGrey);
        ui.notice = O(notice);
        // The page number is captured by value because the callback runs long after the loop has
        // ended.
        auto* button = u::MakeButton("OpenNowButton", page, "OPEN NOW", {-60, -250}, {420, 110}, kGreen,
                                     [p, i] { p->OnClickOpenNow(i); });
        ui.buttonOpenNow = R(button);
        // The jewel and its price are children of the button but lie outside it, on the right:
        // half the button is 210 wide and the icon begins at 250 - 30 = 220. They still move and
        // hide with the button.
        Picture(button->GetGameObject(), "JewelIcon", "Shop/Jewel", {250, 0}, {60, 60});
        ui.textJewelry = R(Label(button->GetGameObject(), "Jewelry", "", {320, 0}, {90, 80}, 44, kInk));
        // The list receives a copy, so every reference has to be set in `ui` before this line; a
        // later change to `ui` would not reach the popup.
        p->listFourRewardUIs.push_back(ui);
        page->SetActive(false);
    }
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -370}, {300, 90}, kGrey, [p] { p->Hide(false); });
    root->SetActive(false);
    return p;
}

// Builds the screen where a box is opened: the box itself, the card it reveals and the final grid
// of results. The background is made first so that everything else is drawn over it.
// RewardBoxScreen gets references to all the changing parts, and the screen is returned inactive.
RewardBoxScreen* MakeRewardBoxScreen(GameObject* groupObject) {
    GameObject* screen = u::Stretch("rewardBox", groupObject);
    auto* s = screen->AddComponent<RewardBoxScreen>();
    s->id = "rewardBox";
    s->backGroundImage = R(u::AddImage(u::Stretch("Background", screen), "UI/White", Color::FromBytes(10, 16, 30)));
    // The three boxes lie on top of each other and go into arrBox in this order, so index 0 is
    // bronze, 1 silver and 2 gold. Reordering the list would change which picture an index
    // selects.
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
    // The driver, ball and currency pictures share the centre of the card. Each has its own image
    // and reference, so the screen can show the one that matches the revealed item.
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
    // The plain count bar and the driver's filled bar below it have the same place and size, as
    // alternatives for different kinds of item.
    GameObject* bar = u::Rect("Countbar", info, {0.5f, 0.5f}, {0, -60}, {600, 70});
    u::AddImage(bar, "UI/BarFrame");
    s->countbarAmountText = R(u::AddText(u::Stretch("Count", bar), "0", 44));
    s->countbarObj = O(bar);
    GameObject* dbar = nullptr;
    auto* dfill = u::FilledBar(info, "DriverCountbar", {0, -60}, {600, 70}, &dbar);
    s->imageDriverCountbar = R(dfill);
    s->driverCountbarAmountText = R(u::AddText(u::Stretch("Count", dbar), "0/0", 44));
    s->driverCountbarObj = O(dbar);
    GameObject* note = u::Rect("UpgradeNote", info, {0.5f, 0.5f}, {0, -150}, {700, 70});
    s->upgradeText = R(u::AddText(note, "", 44, Color::FromBytes(120, 240, 120)));
    s->upgradeNote = O(note);
    s->itemInfo = O(info);

    // The summary grid: two rows of four places.
    GameObject* grid = u::Rect("ResultCardList", screen, {0.5f, 0.5f}, {0, -400}, {1000, 760});
    auto* list = grid->AddComponent<CardList>();
    for (int r = 0; r < 2; ++r) {
        // The row centres are at y = 190 and -190. With a height of 360 each row reaches 370 from
        // the grid's middle, inside its half height of 380.
        GameObject* rowGo = u::Rect("Row" + std::to_string(r + 1), grid, {0.5f, 0.5f}, {0, 190 - r * 380.0f}, {1000, 360});
        auto* row = rowGo->AddComponent<CardCellView>();
        for (int k = 0; k < 4; ++k) {
            // The places are centred at x = -375, -125, 125 and 375. At 230 wide they leave gaps
            // of 20 and span -490 to 490 within the row's 1000.
            GameObject* place = u::Rect("Place" + std::to_string(k + 1), rowGo, {0.5f, 0.5f}, {-375 + k * 250.0f, 0}, {230, 340});
            CardCellView::CardInfo ci;
            ci.parentObj = O(place);
            u::AddImage(place, "Shop/Card");  // the card's back until it is revealed
            // The face covers the whole place, so the back drawn by the parent shows only while
            // the face is hidden. CardObject refers to the face and parentObj to the place, so a
            // card can be turned over or left out altogether.
            GameObject* face = u::Stretch("Card", place);
            u::AddImage(face, "UI/Panel", Color::FromBytes(240, 244, 250));
            ci.CardObject = O(face);
            ci.textItemTitle = R(Label(face, "Title", "", {0, 130}, {220, 60}, 36, kInk));
            ci.itemImage[0] = R(Picture(face, "Image0", "", {0, -20}, {190, 190}));
            ci.itemImage[1] = R(Picture(face, "Image1", "", {0, -20}, {170, 170}));
            ci.itemImage[2] = R(Picture(face, "Image2", "", {0, -20}, {170, 170}));
            // All three pictures start hidden because they overlap at one spot; a card turns on
            // the one it needs.
            for (auto& i : ci.itemImage) i->GetGameObject()->SetActive(false);
            place->SetActive(false);
            // The row stores a copy, so `ci` must be complete by now. The order of insertion is
            // the order from left to right.
            row->arrCardInfo.push_back(ci);
        }
        list->listCellView.push_back(R(row));
        rowGo->SetActive(false);
    }
    s->resultCardList = R(list);
    // Looks the sprites up by name at once, so the shop sprites must already be registered; both
    // functions that call this one do that first.
    s->coinSprite = engine::SpriteLibrary::Find("Shop/Coin");
    s->jewelrySprite = engine::SpriteLibrary::Find("Shop/Jewel");
    screen->SetActive(false);
    return s;
}
// The item popup; `levelUp` adds the level-up block of a driver's new level.
template <class T>
T* MakeItemPopup(GameObject* parent, const std::string& name, bool levelUp) {
    // Builds the body shared by CommonPopup, BallPopup, CoinPopup and DriverLevelUp. Each T must
    // have the fields and click methods used outside the `if constexpr` blocks. Those blocks are
    // chosen by T alone, and a block for another type is dropped at compile time, so the fields it
    // names need not exist in every popup.
    GameObject* panel = nullptr;
    GameObject* root = u::PopupRoot(name, parent, {900, 1300}, &panel);
    auto* p = root->AddComponent<T>();
    p->textTitle = R(Label(panel, "Grade", "", {0, 570}, {800, 70}, 44));
    p->textGrade = R(Label(panel, "Name", "", {0, 500}, {800, 80}, 60));
    GameObject* picture = u::Rect("Picture", panel, {0.5f, 0.5f}, {-200, 250}, {340, 340});
    u::AddImage(picture, "UI/Panel", Color::FromBytes(225, 232, 240));
    p->imageItem = R(Picture(picture, "Image", "", {0, 0}, {300, 300}));
    p->textSellCount = R(Label(panel, "SellCount", "", {-200, 50}, {340, 60}, 40, kInk));
    GameObject* isNew = u::Rect("New", panel, {0.5f, 0.5f}, {-330, 390}, {110, 56});
    u::AddImage(isNew, "UI/Panel", Color::FromBytes(220, 50, 50));
    Label(isNew, "Text", "NEW", {0, 0}, {110, 56}, 32);
    p->gameObjectNew = O(isNew);
    // Keys and values are two text blocks with the same height, vertical position and font size,
    // so line n of one stands beside line n of the other. Change these for both or for neither.
    p->textDescKey = R(u::AddText(u::Rect("StatKeys", panel, {0.5f, 0.5f}, {160, 250}, {300, 360}), "", 28, kGrey,
                                  engine::Text::Alignment::Left));
    p->textDescValue = R(u::AddText(u::Rect("StatValues", panel, {0.5f, 0.5f}, {350, 250}, {150, 360}), "", 28, kInk,
                                    engine::Text::Alignment::Right));
    GameObject* group = u::Rect("UpgradeGroup", panel, {0.5f, 0.5f}, {0, -90}, {800, 120});
    Label(group, "LevelTitle", "LEVEL", {-330, 30}, {140, 50}, 30, kGrey);
    p->textLevel = R(Label(group, "Level", "1", {-330, -20}, {140, 60}, 48, kInk));
    GameObject* bar = nullptr;
    auto* fill = u::FilledBar(group, "CountBar", {80, 0}, {560, 54}, &bar);
    p->imageUpgradeCountBar = R(fill);
    p->textUpgradeCountBar = R(u::AddText(u::Stretch("Count", bar), "", 36));
    p->gameObjectUpgradeGroup = O(group);
    GameObject* effect = u::Rect("UpgradeEffect", panel, {0.5f, 0.5f}, {0, -170}, {700, 40});
    u::AddText(effect, "READY TO UPGRADE", 30, kGreen);
    p->gameObjectUpgradeEffect = O(effect);
    auto* on = u::MakeButton("UpgradeButton", panel, "UPGRADE", {-200, -300}, {380, 110}, kOrange, [p] { p->OnClickUpgrade(); });
    p->textUpgradeONCoin = R(Label(on->GetGameObject(), "Coin", "", {0, -80}, {380, 44}, 30, kInk));
    // The grey twin of the upgrade button lies exactly over the orange one and has no callback, so
    // pressing it does nothing. The popup gets a reference to each to choose which is shown.
    auto* off = u::MakeButton("UpgradeOffButton", panel, "UPGRADE", {-200, -300}, {380, 110}, kGrey, nullptr);
    p->textUpgradeOFFCoin = R(Label(off->GetGameObject(), "Coin", "", {0, -80}, {380, 44}, 30, kGrey));
    p->buttonUpgradeON = O(on->GetGameObject());
    p->buttonUpgradeOFF = O(off->GetGameObject());
    // USE and IN USE also share one place, while TAKE OFF has its own place below them and can be
    // shown along with either.
    p->buttonUse = O(u::MakeButton("UseButton", panel, "USE", {200, -300}, {380, 110}, kGreen, [p] { p->OnClickUse(); })->GetGameObject());
    p->buttonConfirm = O(u::MakeButton("ConfirmButton", panel, "IN USE", {200, -300}, {380, 110}, kBlue, [p] { p->OnClickConfirm(); })->GetGameObject());
    p->buttonDeselect = O(u::MakeButton("DeselectButton", panel, "TAKE OFF", {200, -430}, {380, 100}, kGrey, [p] { p->OnClickDeselect(); })->GetGameObject());
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -560}, {300, 100}, kGrey, [p] { p->OnClickClose(); });
    if constexpr (std::is_same_v<T, DriverLevelUp>) {
        // The level-up block over the upgrade controls: old and new level, distances and a gauge.
        GameObject* up = u::Rect("LevelUp", panel, {0.5f, 0.5f}, {0, -330}, {860, 300});
        u::AddImage(up, "UI/Panel", Color::FromBytes(235, 245, 235));
        p->textDescLevel = R(Label(up, "NewLevel", "", {0, 110}, {600, 70}, 56, kGreen));
        p->textPreviousLevel = R(Label(up, "PreviousLevel", "", {-360, 40}, {100, 60}, 44, kInk));
        GameObject* prev = nullptr;
        auto* pf = u::FilledBar(up, "PreviousBar", {40, 40}, {600, 44}, &prev);
        p->imagePreviousUpgradeCountBar = R(pf);
        p->textPreviousUpgradeCountBar = R(u::AddText(u::Stretch("Count", prev), "", 30));
        p->textDistanceMin = R(Label(up, "DistanceMin", "", {-260, -40}, {220, 60}, 44, kInk));
        Label(up, "Arrow", ">", {-100, -40}, {60, 60}, 44, kGrey);
        p->textDistanceMax = R(Label(up, "DistanceMax", "", {60, -40}, {220, 60}, 44, kInk));
        p->textDistanceGap = R(Label(up, "DistanceGap", "", {280, -40}, {160, 60}, 44, kGreen));
        auto* gf = u::FilledBar(up, "Gage", {0, -110}, {700, 30});
        p->imageGageHandle = R(gf);
        // Scaling to zero hides the buttons whatever their active flag says: a later
        // SetActive(true) on one still shows nothing. Their price labels shrink with them as
        // children. The loop reads the references, so it must come after they are assigned.
        for (auto* b : {p->buttonUpgradeON.Get(), p->buttonUpgradeOFF.Get(), p->buttonUse.Get(), p->buttonConfirm.Get(),
                        p->buttonDeselect.Get()})
            b->GetTransform()->SetLocalScale({0, 0, 0});  // the level-up popup only presents
        // With the reference emptied the popup has no handle left to turn the effect on, so hiding
        // the object on the next line is final.
        p->gameObjectUpgradeEffect = Ref<GameObject>();
        effect->SetActive(false);
        // An almost invisible button over the gauge, made after it so that it lies on top and
        // takes the tap. It is 40 high against the bar's 30, which makes it a little easier to
        // hit.
        u::MakeButton("GageButton", up, "", {0, -110}, {700, 40}, Color(1, 1, 1, 0.01f), [p] { p->StartGage(); });
    }
    if constexpr (std::is_same_v<T, CoinPopup>) {
        auto* buy = u::MakeButton("BuyButton", panel, "BUY", {0, -300}, {420, 120}, kGreen, [p] { p->OnClickBuyOK(); });
        p->buttonBuy = O(buy->GetGameObject());
        p->textPrice = R(Label(panel, "Price", "", {0, -170}, {700, 60}, 44, Color::FromBytes(30, 140, 170)));
        // The level and the count bar both hang under this group, so one call takes them away for
        // the coin popup.
        group->SetActive(false);
    }
    if constexpr (std::is_same_v<T, BallPopup>) {
        // The owned count and the info bubble beside the picture; three pack slots under it.
        p->textInvenCount = R(Label(panel, "InvenCount", "", {-200, 50}, {340, 60}, 40, kInk));
        // The sell count lies at the same spot as the owned count added just above, so it has to
        // be hidden or the two texts would overlap.
        p->textSellCount->GetGameObject()->SetActive(false);
        // The main picture takes index 0 of listImages, so the picture of pack i ends up at index
        // i + 1. Adding a pack picture before this line would shift them all.
        p->listImages.push_back(p->imageItem);
        auto* info = u::MakeButton("InfoButton", panel, "?", {-60, 110}, {70, 70}, kBlue, [p] { p->OnClickToggleTalk(); });
        (void)info;
        GameObject* talk = u::Rect("Talk", panel, {0.5f, 0.5f}, {180, 250}, {460, 300});
        u::AddImage(talk, "UI/Panel", Color::FromBytes(255, 250, 225));
        p->textDesc = R(u::AddText(u::Stretch("Desc", talk), "", 30, kInk));
        p->gameObjectTalk = O(talk);
        for (int i = 0; i < 3; ++i) {
            // Gives centres of -290, 0 and 290. The slots are 270 wide, so they stand 20 apart.
            const float x = -290 + 290.0f * static_cast<float>(i);
            GameObject* slot = u::Rect("Pack" + std::to_string(i), panel, {0.5f, 0.5f}, {x, -110}, {270, 230});
            u::AddImage(slot, "UI/Panel", Color::FromBytes(232, 240, 248));
            // Made before the picture, count and button, so the yellow highlight lies behind them.
            // It starts hidden.
            GameObject* fx = u::Rect("Effect", slot, {0.5f, 0.5f}, {0, 0}, {270, 230});
            u::AddImage(fx, "UI/White", Color(1.0f, 0.85f, 0.3f, 0.35f));
            fx->SetActive(false);
            p->gameObjectEffects.push_back(O(fx));
            p->listImages.push_back(R(Picture(slot, "Ball", "", {-70, 55}, {90, 90})));
            p->textCounts[i] = R(Label(slot, "Count", "", {50, 55}, {150, 60}, 44, kInk));
            auto* buy = u::MakeButton("BuyButton", slot, "", {0, -55}, {240, 90}, kGreen, [p, i] { p->OnClickBuy(i); });
            p->buttonsBuy[static_cast<size_t>(i)] = O(buy->GetGameObject());
            // The coin and jewel prices are two groups in the same place on the button. Both start
            // hidden, since showing the two together would print one price over the other.
            GameObject* coin = u::Rect("Coin", buy->GetGameObject(), {0.5f, 0.5f}, {0, 0}, {240, 90});
            p->textCoinPrices[i] = R(u::AddText(coin, "", 34));
            Picture(coin, "Unit", "Shop/Coin", {-88, 0}, {44, 44});
            GameObject* jewel = u::Rect("Jewel", buy->GetGameObject(), {0.5f, 0.5f}, {0, 0}, {240, 90});
            p->textJewelryPrices[i] = R(u::AddText(jewel, "", 34));
            Picture(jewel, "Unit", "Shop/Jewel", {-88, 0}, {44, 44});
            coin->SetActive(false);
            jewel->SetActive(false);
            p->gameObjectsCoins[i] = O(coin);
            p->gameObjectsJewelrys[i] = O(jewel);
        }
        group->SetActive(false);
    }
    if constexpr (std::is_same_v<T, CommonPopup>) {
        // Opened from a shop card: the price and the buy button in the place of the equip controls,
        // and a burst of the item's picture once a purchase has gone through.
        auto* buy = u::MakeButton("BuyButton", panel, "BUY", {200, -300}, {380, 110}, kGreen, [p] { p->OnClickBuy(); });
        // The buy button shares its place with USE and IN USE, and the coin and jewel prices below
        // share theirs. All three start hidden, so a popup opened from the bag shows no shop
        // controls unless the component turns them on.
        p->buttonBuy = O(buy->GetGameObject());
        GameObject* coin = u::Rect("Coin", panel, {0.5f, 0.5f}, {200, -410}, {380, 70});
        Picture(coin, "Icon", "Shop/Coin", {-120, 0}, {56, 56});
        p->textPriceCoin = R(Label(coin, "Amount", "", {30, 0}, {260, 70}, 44, kInk));
        GameObject* jewel = u::Rect("Jewel", panel, {0.5f, 0.5f}, {200, -410}, {380, 70});
        Picture(jewel, "Icon", "Shop/Jewel", {-120, 0}, {56, 56});
        p->textPriceJewelry = R(Label(jewel, "Amount", "", {30, 0}, {260, 70}, 44, kInk));
        p->gameObjectCoin = O(coin);
        p->gameObjectJewelry = O(jewel);
        coin->SetActive(false);
        jewel->SetActive(false);
        buy->GetGameObject()->SetActive(false);
        // The burst hangs beside the popup under `parent`, not inside it, so it can stay on the
        // screen after the popup itself is hidden. The popup's name is put in front to tell the
        // bursts of different popups apart.
        GameObject* fx = u::Stretch(name + "CloseEffect", parent);
        Picture(fx, "Burst", "Shop/Card", {0, 200}, {520, 520});
        Label(fx, "Text", "NEW!", {0, -120}, {600, 100}, 80, Color::FromBytes(255, 230, 120));
        fx->AddComponent<TimedHide>();
        fx->SetActive(false);
        p->gameObjectCloseEffect = O(fx);
    }
    (void)levelUp;
    // Hidden only after everything is built and wired; the popup then waits, inactive, to be
    // shown.
    root->SetActive(false);
    return p;
}
}  // namespace

// The home screen's match menu: a panel over the home buttons with a horizontal list of offers;
// the home screen's pro and champion buttons choose the menu and show the panel.
static void MakeMenuList(GameObject* home) {
    auto* homeUi = home->GetComponent<UIHome>();
    auto* store = PlayerData::Existing();
    // Fills the menus only when both lists are empty, so building the home screen again does not
    // double the entries. Without an existing store nothing is filled in, but the panel is still
    // built.
    if (store && store->proMenuUIDatas.empty() && store->championMenuUIDatas.empty()) {
        const char* proPictures[] = {"Shop/Medal/Bronze", "Shop/Medal/Bronze", "Shop/Medal/Silver", "Shop/Medal/Silver"};
        for (int i = 1; i <= 4; ++i) {
            // The number runs from 1 for the titles and keys, so the picture is taken at i - 1:
            // "PRO 1" and "PRO 2" get bronze, "PRO 3" and "PRO 4" silver.
            store->proMenuUIDatas.push_back({"PRO " + std::to_string(i), "pro" + std::to_string(i),
                                             engine::SpriteLibrary::Find(proPictures[i - 1])});
            store->championMenuUIDatas.push_back({"CHAMPION " + std::to_string(i), "ch" + std::to_string(i),
                                                  engine::SpriteLibrary::Find("Shop/Medal/Gold")});
        }
    }
    GameObject* panel = u::Rect("MenuPanel", home, {0.5f, 0.5f}, {0, -140}, {1060, 520});
    u::AddImage(panel, "UI/Panel", Color::FromBytes(14, 36, 24, 245));
    GameObject* viewport = u::Rect("MenuScroll", panel, {0.5f, 0.5f}, {0, 20}, {1020, 400});
    viewport->SetTag("Ignore Raycaster");  // dragging the list must not swipe the screens
    u::AddImage(viewport, "UI/White", Color(0, 0, 0, 0.01f));
    viewport->AddComponent<engine::Mask>()->showMaskGraphic = false;
    // The sideways counterpart of VerticalViewport's content: anchored and pivoted at the left
    // edge with no width yet, so it grows to the right as entries are laid out.
    GameObject* content = u::Rect("Content", viewport, {0, 0.5f}, {0, 0}, {0, 400});
    content->GetComponent<engine::RectTransform>()->pivot = {0, 0.5f};
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->content = R(content->GetComponent<engine::RectTransform>());
    scroll->vertical = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    auto* view = viewport->AddComponent<engine::RecyclingListView>();
    view->scrollDirection = engine::RecyclingListView::ScrollDirection::Horizontal;
    view->spacing = 20;
    view->scrollRect = R(scroll);
    // The cell template, kept hidden beside the list.
    GameObject* cellGo = u::Rect("MenuCellTemplate", panel, {0.5f, 0.5f}, {0, 20}, {300, 380});
    cellGo->SetTag("Ignore Raycaster");  // a sideways drag on a cell scrolls the list, not the screens
    auto* bg = u::AddImage(cellGo, "UI/Panel", Color::FromBytes(40, 90, 60));
    auto* button = cellGo->AddComponent<engine::Button>();
    button->targetGraphic = Ref<engine::Graphic>(bg);
    auto* cell = cellGo->AddComponent<MenuCellView>();
    cell->button = R(button);
    cell->centerImage = R(Picture(cellGo, "Image", "", {0, 40}, {200, 200}));
    cell->titleText = R(Label(cellGo, "Title", "", {0, -130}, {280, 70}, 40));
    cellGo->SetActive(false);
    auto* menu = viewport->AddComponent<MenuScroller>();
    menu->scroller = R(view);
    menu->menuCellViewPrefab = R(cell);
    // Closing only hides the panel, so the home screen can show the same one again.
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -215}, {260, 70}, kGrey, [panel] { panel->SetActive(false); });
    panel->SetActive(false);
    // The panel is already hidden here, so without a UIHome component it simply stays out of sight
    // and the rest of the screen goes on being built.
    if (!homeUi) {
        engine::Log::Warning("[ShopScene] no home screen for the match menu");
        return;
    }
    homeUi->menuPanel = O(panel);
    // The callback is stored in the home screen's component, not in the list, so it captures a Ref
    // and tests it before use instead of trusting a plain pointer.
    engine::Ref<MenuScroller> list(menu);
    homeUi->menuScroller = [list](int viewType) {
        if (!list) return;
        // The menu type arrives as a plain int and has to be set before LoadData, so that the
        // reload is made for the new choice.
        list->viewType = static_cast<MenuScroller::eViewType>(viewType);
        list->LoadData();
    };
}

// Adds the box-opening screen, the popup for the slots, and the home screen's tiles and match
// menu. The screen and the popup are also listed in `group`.
void AddRewardBoxScreens(MainScreenGroup* group, GameObject* groupObject, GameObject* home) {
    RegisterShopSprites();
    RewardBoxScreen* screen = MakeRewardBoxScreen(groupObject);
    // Taking the index of "Popups" pushes that object one place back, so its popups are still
    // drawn over this screen. For example, with Popups at 5 and the new screen at 6, the screen
    // moves to 5 and Popups to 6.
    if (auto* popups = groupObject->GetTransform()->Find("Popups"))
        screen->GetTransform()->SetSiblingIndex(popups->GetSiblingIndex());
    group->arrScreen.emplace_back(screen);

    GameObject* popupRoot = u::Stretch("ShopPopups", groupObject);
    FourRewardPopup* popup = MakeFourRewardPopup(popupRoot);
    group->arrPopup.emplace_back(popup);

    MakeFreeBox(home);
    MakeRewardPointBox(home);
    for (int i = 0; i < 4; ++i) MakeSlot(home, i, popup);
    MakeMenuList(home);

    // Boxes opened by the store (a reward-box slot, a single-play reward) land on the same screen.
    AccountLinks::Current().showRewardBox = [](const std::vector<std::string>& items, int boxType) {
        // The store passes the box type as a plain int, so its values must match those of
        // EBoxType. The callback captures nothing and leaves reaching the screen to
        // ShowRewardBoxScreen.
        ShowRewardBoxScreen(items, static_cast<EBoxType>(boxType));
    };
}

// Builds just the opening screen, without tiles or popups. It is returned inactive and is neither
// listed in a screen group nor moved below other popups, which is left to the caller.
RewardBoxScreen* AddRewardBoxScreen(GameObject* groupObject) {
    RegisterShopSprites();
    return MakeRewardBoxScreen(groupObject);
}

void AddBagScreen(engine::GameObject* groupObject) {
    RegisterShopSprites();
    // Looked up before anything is made, so a missing bag screen leaves the tree unchanged apart
    // from the registered sprites.
    auto* bagT = groupObject->GetTransform()->Find("bag");
    if (!bagT) {
        engine::Log::Warning("[ShopScene] no bag screen to fill");
        return;
    }
    GameObject* bag = bagT->GetGameObject();
    // The list takes the place of the screen's summary stand-in.
    if (auto* summary = bag->GetTransform()->Find("Summary")) summary->GetGameObject()->SetActive(false);
    engine::ScrollRect* scroll = VerticalViewport(bag, "BagScroll", {0, -170}, {1060, 1180});
    auto* list = scroll->GetGameObject()->AddComponent<ShopScroller>();
    list->scroller = R(scroll);
    // The list and the scroll view must share one content object: the list puts its rows there and
    // the scroll view moves it.
    list->content = scroll->content;
    // Jumps to the three sections.
    const char* sections[] = {"CADDIES", "BALLS", "DRIVERS"};
    for (int i = 0; i < 3; ++i) {
        const std::string title = sections[i];
        // One string serves as caption, as start of the object's name and as the key given to
        // GotoIndex, so rewording a caption also changes which section is looked for. It is
        // captured by value because the loop variable is gone when the button is pressed.
        u::MakeButton(title + "Button", bag, title, {-340 + 340.0f * i, 465}, {300, 76}, kGrey,
                      [list, title] { list->GotoIndex(title); });
    }
    GameObject* popups = u::Stretch("BagPopups", groupObject);
    auto* item = MakeItemPopup<CommonPopup>(popups, "itemPopup", false);
    // Drivers, default balls and avatars open the same popup object, so what one of them leaves
    // set in it is there when the next one opens. Packed balls and the driver's level-up have
    // popups of their own.
    list->driverPopup = list->defaultballPopup = list->avatarPopup = R(item);
    list->ballPopup = R(MakeItemPopup<BallPopup>(popups, "ballPopup", false));
    list->driverlevelupPopup = R(MakeItemPopup<DriverLevelUp>(popups, "driverLevelUpPopup", true));
    // Drawn over the screens, under the service's popups (waiting, shortage notices).
    if (auto* p = groupObject->GetTransform()->Find("Popups")) popups->GetTransform()->SetSiblingIndex(p->GetSiblingIndex());
}

namespace {
// One board's list in its own scrolling viewport.
LeaderBoardScroller* MakeBoardList(GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
    // The note is a child of the viewport, not of the content, so it neither scrolls nor counts as
    // a row. Its centre is 80 below the top edge: for a height of 1060 that is 530 - 80 = 450.
    engine::ScrollRect* scroll = VerticalViewport(parent, name, pos, size);
    auto* list = scroll->GetGameObject()->AddComponent<LeaderBoardScroller>();
    list->scroller = R(scroll);
    list->content = scroll->content;
    GameObject* note = Label(scroll->GetGameObject(), "EmptyNote", "Nobody is on this board yet.", {0, size.y / 2 - 80}, {size.x, 70},
                             38, Color::FromBytes(200, 220, 210))->GetGameObject();
    note->SetActive(false);
    list->emptyNote = O(note);
    return list;
}
// The underline is centred 56 below the button's middle and is 10 high. Under a tab 100 high it
// begins 1 unit below the edge, under a record button 80 high 11 units. It is returned active, so
// the caller sets its first state.
GameObject* TabMark(GameObject* button, float width) {
    GameObject* mark = u::Rect("Selected", button, {0.5f, 0.5f}, {0, -56}, {width, 10});
    u::AddImage(mark, "UI/White", Color::FromBytes(255, 230, 120));
    return mark;
}
}  // namespace

// Fills the existing leaderboard screen with three groups of contents, one for each tab, and gives
// UILeaderboard references to them. The screen is left on the GRADE tab.
void AddLeaderboardScreen(engine::GameObject* groupObject) {
    RegisterShopSprites();
    auto* t = groupObject->GetTransform()->Find("leaderboard");
    if (!t) {
        engine::Log::Warning("[ShopScene] no leaderboard screen to fill");
        return;
    }
    GameObject* screen = t->GetGameObject();
    if (auto* summary = screen->GetTransform()->Find("Summary")) summary->GetGameObject()->SetActive(false);
    auto* board = screen->AddComponent<UILeaderboard>();
    board->rankImage = R(Picture(screen, "RankImage", "", {440, 560}, {110, 110}));

    GameObject* grade = u::Stretch("GradeContents", screen);
    board->leaderBoardScrollerGrade = R(MakeBoardList(grade, "BoardScroll", {0, -230}, {1060, 1060}));
    GameObject* record = u::Stretch("RecordContents", screen);
    auto* best = u::MakeButton("BestButton", record, "LONG HIT", {-170, 290}, {320, 80}, kBlue, [board] { board->OnClickBest(true); });
    auto* total = u::MakeButton("TotalButton", record, "ADD UP", {170, 290}, {320, 80}, kBlue, [board] {
        board->OnClickTotal(true);
    });
    board->bestMark = O(TabMark(best->GetGameObject(), 280));
    board->totalMark = O(TabMark(total->GetGameObject(), 280));
    board->bestHeading = O(Label(record, "BestHeading", "BEST DISTANCE OF ONE SHOT", {0, 205}, {1000, 60}, 36,
                                 Color::FromBytes(255, 230, 120))->GetGameObject());
    board->totalHeading = O(Label(record, "TotalHeading", "TOTAL DISTANCE OF A ROUND", {0, 205}, {1000, 60}, 36,
                                  Color::FromBytes(255, 230, 120))->GetGameObject());
    board->leaderBoardScrollerBest = R(MakeBoardList(record, "BestScroll", {0, -290}, {1060, 940}));
    board->leaderBoardScrollerTotal = R(MakeBoardList(record, "TotalScroll", {0, -290}, {1060, 940}));
    // The two record lists share a place: each shows with its own choice.
    board->leaderBoardScrollerTotal->GetGameObject()->SetActive(false);
    GameObject* friends = u::Stretch("FriendContents", screen);
    GameObject* prompt = u::Rect("ConnectPrompt", friends, {0.5f, 0.5f}, {0, 0}, {960, 300});
    u::AddImage(prompt, "UI/Panel", kSlot);
    Label(prompt, "Text", "Sign in with the social network\nto see how your friends drive.", {0, 0}, {920, 200}, 40);
    board->connectPrompt = O(prompt);
    // The wrapper lets the friends list be switched as a whole against the sign-in prompt, which
    // lies in the same group.
    GameObject* friendBoard = u::Stretch("FriendBoard", friends);
    board->leaderBoardScrollerFriend = R(MakeBoardList(friendBoard, "FriendScroll", {0, -230}, {1060, 1060}));
    board->friendBoard = O(friendBoard);
    board->gradeContents = O(grade);
    board->recordContents = O(record);
    board->friendContents = O(friends);

    GameObject* tabs = u::Rect("Tabs", screen, {0.5f, 0.5f}, {0, 390}, {1040, 110});
    struct Tab {
        const char* name;
        std::function<void()> click;
    } kTabs[] = {{"GRADE", [board] { board->OnClickGrade(); }},
                 {"RECORDS", [board] { board->OnClickRecord(); }},
                 {"FRIENDS", [board] { board->OnClickFriend(); }}};
    // The order of kTabs fixes the order of tabMarks: 0 grade, 1 records, 2 friends. The tabs are
    // centred at x = -350, 0 and 350 and are 330 wide, which leaves gaps of 20.
    for (int i = 0; i < 3; ++i) {
        auto* b = u::MakeButton(std::string(kTabs[i].name) + "Tab", tabs, kTabs[i].name, {-350 + 350.0f * i, 0}, {330, 100},
                                kGrey, kTabs[i].click);
        GameObject* mark = TabMark(b->GetGameObject(), 300);
        mark->SetActive(i == 0);
        board->tabMarks.push_back(O(mark));
    }
    // Must agree with the mark lit in the loop above: only the first tab is marked, so only the
    // grade contents stay active.
    record->SetActive(false);
    friends->SetActive(false);
    best->GetGameObject()->SetActive(true);
    board->bestMark->SetActive(false);
    board->totalMark->SetActive(false);
}

// Fills the existing shop screen. It makes its own popups, with names different from the bag's, so
// the two screens share no popup state. They are made before the pages because AddShopPages needs
// them for the cards.
void AddShopScreen(engine::GameObject* groupObject) {
    RegisterShopSprites();
    auto* t = groupObject->GetTransform()->Find("shop");
    if (!t) {
        engine::Log::Warning("[ShopScene] no shop screen to fill");
        return;
    }
    GameObject* screen = t->GetGameObject();
    if (auto* summary = screen->GetTransform()->Find("Summary")) summary->GetGameObject()->SetActive(false);
    GameObject* popups = u::Stretch("ShopItemPopups", groupObject);
    auto* item = MakeItemPopup<CommonPopup>(popups, "shopItemPopup", false);
    auto* ball = MakeItemPopup<BallPopup>(popups, "shopBallPopup", false);
    auto* coin = MakeItemPopup<CoinPopup>(popups, "coinPopup", false);
    ShopPageLists lists;
    lists.pages = u::Rect("Pages", screen, {0.5f, 0.5f}, {0, -150}, {1060, 1200});
    // The three pages fill the same rectangle and all are active at this point; the tabs that
    // choose between them are added by AddShopPages.
    lists.deals = VerticalViewport(lists.pages, "Deals", {0, 0}, {1060, 1200});
    lists.balls = VerticalViewport(lists.pages, "Balls", {0, 0}, {1060, 1200});
    lists.coins = VerticalViewport(lists.pages, "Coins", {0, 0}, {1060, 1200});
    // The contents popup goes under the same root as the item popups, so the index move that
    // follows places them all together below the "Popups" object.
    AddShopPages(screen, lists, popups, item, ball, coin);
    if (auto* p = groupObject->GetTransform()->Find("Popups")) popups->GetTransform()->SetSiblingIndex(p->GetSiblingIndex());
}

}  // namespace golf::content
