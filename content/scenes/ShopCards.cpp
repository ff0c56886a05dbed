/*
 * Builds the shop's cards, the mega deal with its contents popup, and the tabs over the three
 * pages. The objects are made empty and mostly hidden; references to their parts go into the
 * game's components, which fill and show them. AddShopPages ties it together: it gives
 * ShopCardPages the page contents, the popups and MakeCard as its card factory, then builds the
 * deal card and the tabs. Parts that share one place rely on those components to show the right
 * one.
 */
#include "content/scenes/ShopCards.h"

#include "content/scenes/UiBuild.h"
#include "engine/core/Transform.h"
#include "game/account/AccountRules.h"
#include "game/shop/BallPopup.h"
#include "game/shop/CoinPopup.h"
#include "game/shop/MegaDeal.h"
#include "game/shop/ShopCard.h"
#include "game/ui/Widgets.h"

namespace golf::content {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

namespace {
const Color kCard = Color::FromBytes(18, 46, 30, 235);
const Color kInk = Color::FromBytes(40, 48, 60);
const Color kGrey = Color::FromBytes(130, 140, 150);
const Color kGreen = Color::FromBytes(46, 160, 80);
const Color kBlue = Color::FromBytes(60, 100, 200);
const Color kGold = Color::FromBytes(255, 220, 80);
// The free space between a tile's edge and the text in its corner.
constexpr float kTileMargin = 12;

template <class T>
Ref<T> R(T* p) {
    // Saves writing the type at each assignment, since the compiler takes it from the pointer.
    return Ref<T>(p);
}
Ref<GameObject> O(GameObject* go) { return Ref<GameObject>(go); }

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, int fontSize, Color color = Color::white()) {
    return u::AddText(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), text, fontSize, color);
}
engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 pos,
                       engine::Vector2 size) {
    auto* img = u::AddImage(u::Rect(name, parent, {0.5f, 0.5f}, pos, size), sprite);
    img->preserveAspect = true;
    img->hideWithoutSprite = true;  // a picture still to come shows nothing, not a white block
    return img;
}
// A price group: the currency's icon and the amount.
GameObject* PriceGroup(GameObject* parent, const std::string& name, const std::string& icon, engine::Vector2 pos,
                       engine::Text** text) {
    // The group starts hidden and hands its amount text back through `text`. A card has one group
    // per currency, and the caller keeps both.
    GameObject* g = u::Rect(name, parent, {0.5f, 0.5f}, pos, {280, 56});
    Picture(g, "Icon", icon, {-100, 0}, {48, 48});
    *text = Label(g, "Amount", "", {30, 0}, {200, 56}, 40, kGold);
    g->SetActive(false);
    return g;
}

// One card: grade band, name, picture, count, upgrade block and the price in coins or jewels.
CommonCard* MakeCard(GameObject* parent, ShopCardPages::EKind kind, const std::string& name) {
    // Hangs from the parent's top centre at offset 0, so a card has no place of its own yet and
    // cards made in a row lie on top of each other until they are laid out.
    GameObject* go = u::Rect(name, parent, {0.5f, 1}, {0, 0}, {320, 330});
    auto* bg = u::AddImage(go, "UI/Panel", kCard);
    // The kind picks just the component class. The rest works on the CommonCard base, so the three
    // kinds share one layout and OnClickBuy acts on whichever class was added.
    CommonCard* card = kind == ShopCardPages::EKind::Ball   ? go->AddComponent<BallCard>()
                       : kind == ShopCardPages::EKind::Coin ? static_cast<CommonCard*>(go->AddComponent<CoinCard>())
                                                            : go->AddComponent<CommonCard>();
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = Ref<engine::Graphic>(bg);
    go->AddComponent<ButtonEvent>();
    button->onClick.Add([card] { card->OnClickBuy(); });
    // Five bands on the same strip at the card's top, hidden at first. Their order is the grade
    // order, so index 0 is t1 and index 4 is t5.
    for (int g = 0; g < 5; ++g) {
        static const char* grades[] = {"t1", "t2", "t3", "t4", "t5"};
        GameObject* band = u::Rect("Grade" + std::to_string(g), go, {0.5f, 1}, {0, -8}, {296, 10});
        u::AddImage(band, "UI/White", account::GradeColor(grades[g]));
        band->SetActive(false);
        card->gameObjectsBGGrade.push_back(O(band));
    }
    card->textTitle = R(Label(go, "Title", "", {0, 128}, {300, 50}, 34));
    card->imageItem = R(Picture(go, "Picture", "", {0, 20}, {160, 160}));
    card->textSellCount = R(Label(go, "Count", "", {0, -82}, {300, 46}, 34, Color::FromBytes(220, 230, 220)));
    engine::Text* t = nullptr;
    // Coin and jewel prices share the place at y -132, so just one can be shown. `t` is reused:
    // its value has to be stored in the card before the next PriceGroup call replaces it.
    card->gameObjectCoin = O(PriceGroup(go, "Coin", "Shop/Coin", {0, -132}, &t));
    card->textPriceCoin = R(t);
    card->gameObjectJewelry = O(PriceGroup(go, "Jewel", "Shop/Jewel", {0, -132}, &t));
    card->textPriceJewelry = R(t);
    // Has the same place and size as the Count text above, so showing both would print one over
    // the other.
    GameObject* up = u::Rect("Upgrade", go, {0.5f, 0.5f}, {0, -82}, {300, 46});
    card->textLevel = R(Label(up, "Level", "1", {-125, 0}, {50, 46}, 30, kGold));
    auto* bar = u::FilledBar(up, "Bar", {25, 0}, {230, 36});
    // An empty bar until the card is given its data; the count text is stretched over it and stays
    // readable at any fill.
    bar->fillAmount = 0;
    card->imageUpgradeCountBar = R(bar);
    card->textUpgradeCountBar = R(u::AddText(u::Stretch("Count", bar->GetGameObject()), "", 26));
    up->SetActive(false);
    card->gameObjectUpgradeGroup = O(up);
    GameObject* ready = u::Rect("UpgradeReady", go, {0.5f, 0.5f}, {110, 70}, {90, 40});
    u::AddImage(ready, "UI/Panel", kGreen);
    Label(ready, "Text", "UP", {0, 0}, {90, 40}, 28);
    ready->SetActive(false);
    card->gameObjectUpgradeEffect = O(ready);
    return card;
}

// Builds the contents popup once, with four rows that each hold a prepared layout for the five
// kinds of content. Showing a deal is then a matter of filling and switching on groups, without
// creating objects.
MegaDealPopup* MakeMegaDealPopup(GameObject* parent) {
    GameObject* panel = nullptr;
    GameObject* root = u::PopupRoot("megaDealPopup", parent, {980, 1500}, &panel);
    auto* p = root->AddComponent<MegaDealPopup>();
    Label(panel, "Title", "MEGA DEAL", {0, 670}, {800, 80}, 56, kInk);
    for (int r = 0; r < 4; ++r) {
        // Rows are 300 apart and 280 high, at y 440, 140, -160 and -460, which leaves 20 between
        // them.
        GameObject* rowGo = u::Rect("Row" + std::to_string(r + 1), panel, {0.5f, 0.5f}, {0, 440 - r * 300.0f}, {920, 280});
        u::AddImage(rowGo, "UI/Panel", Color::FromBytes(232, 240, 248));
        auto* row = rowGo->AddComponent<MegaDealPopupItem>();
        // The layouts of one row lie on top of each other and start hidden. The kind's name is
        // stored with each, so that the matching one can be found by name.
        for (const char* kind : {"avatar", "ball", "driver", "jewelry", "coin"}) {
            MegaDealPopupItem::MegaDealPopupItemData v;
            v.name = kind;
            GameObject* left = u::Rect(std::string(kind) + "Left", rowGo, {0.5f, 0.5f}, {-250, 0}, {400, 260});
            v.icon = R(Picture(left, "Icon", "", {-110, 10}, {170, 170}));
            v.title = R(Label(left, "Title", "", {90, 60}, {220, 50}, 32, kInk));
            v.count = R(Label(left, "Count", "", {90, 0}, {220, 50}, 40, kInk));
            // Coins and jewels have an amount line but no talk bubble or info button; avatars,
            // balls and drivers are the reverse. The fields that do not apply stay empty, so code
            // using them has to check.
            const bool currency = std::string(kind) == "jewelry" || std::string(kind) == "coin";
            if (currency) {
                // Goes into the field of its own currency; the other one stays empty in this
                // entry.
                engine::Text* amount = Label(left, "Amount", "", {90, -60}, {220, 50}, 36, Color::FromBytes(30, 140, 170));
                (std::string(kind) == "jewelry" ? v.textJewelry : v.textCoin) = R(amount);
            }
            GameObject* right = u::Rect(std::string(kind) + "Right", rowGo, {0.5f, 0.5f}, {220, 0}, {460, 260});
            v.textDescKey = R(u::AddText(u::Rect("StatKeys", right, {0.5f, 0.5f}, {-80, 0}, {280, 240}), "", 26, kGrey,
                                         engine::Text::Alignment::Left));
            v.textDescValue = R(u::AddText(u::Rect("StatValues", right, {0.5f, 0.5f}, {110, 0}, {130, 240}), "", 26, kInk,
                                           engine::Text::Alignment::Right));
            if (!currency) {
                GameObject* talk = u::Rect("Talk", right, {0.5f, 0.5f}, {-10, 0}, {440, 240});
                u::AddImage(talk, "UI/Panel", Color::FromBytes(255, 250, 225));
                if (std::string(kind) == "avatar") {
                    // The caddie's own face beside the words about them.
                    v.imageTalk = R(Picture(talk, "Picture", "", {-120, 0}, {180, 180}));
                    v.textTalk = R(u::AddText(u::Rect("Desc", talk, {0.5f, 0.5f}, {95, 0}, {230, 220}), "", 28, kInk));
                } else {
                    // Without a face beside it the text takes the bubble's full area.
                    v.textTalk = R(u::AddText(u::Stretch("Desc", talk), "", 28, kInk));
                }
                // The bubble covers the item's statistics, so it starts closed.
                talk->SetActive(false);
                v.gameObjectTalk = O(talk);
                // After the bubble, so the open bubble does not cover the button that closes it.
                auto* info = u::MakeButton("InfoButton", right, "?", {200, 90}, {60, 60}, kBlue, nullptr);
                // The button is made without an action; the row gets it here and can attach one.
                v.buttonInfo = R(info);
            }
            // Both halves start hidden and are kept as a pair, since a kind in use needs its left
            // and its right group shown together.
            left->SetActive(false);
            right->SetActive(false);
            v.groupLeft = O(left);
            v.groupRight = O(right);
            // The entry is copied into the list, so its fields must be set before this point;
            // later changes to `v` would not reach the row.
            row->megaDealPopupItemDatas.push_back(v);
        }
        p->listMegaDealPopupItems.push_back(R(row));
    }
    u::MakeButton("CloseButton", panel, "CLOSE", {0, -660}, {300, 100}, kGrey, [p] { p->OnClickClose(); });
    // Hidden only after it is complete; it is opened through the deal card, which keeps a
    // reference to it.
    root->SetActive(false);
    return p;
}

// The mega deal card: the deal's name and price, four content tiles and the buy button; a tap on
// the card opens the contents popup.
MegaDealCard* MakeMegaDealCard(GameObject* parent, MegaDealPopup* popup) {
    // Placed 200 below the top of the deals page and 1000 wide, where an ordinary card is 320.
    GameObject* go = u::Rect("MegaDeal", parent, {0.5f, 1}, {0, -200}, {1000, 360});
    auto* bg = u::AddImage(go, "UI/Panel", Color::FromBytes(70, 30, 90, 240));
    auto* card = go->AddComponent<MegaDealCard>();
    card->buyKeyPlatform = "MEGADEAL-1";
    // The four contents are found by the deal's key and a number from 1: MEGADEAL-1-1 to
    // MEGADEAL-1-4. Their order matches the tiles.
    for (int i = 1; i <= 4; ++i) card->listKeys.push_back("MEGADEAL-1-" + std::to_string(i));
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = Ref<engine::Graphic>(bg);
    go->AddComponent<ButtonEvent>();
    // A tap on the card's own area opens the contents; buying has a separate button further down.
    button->onClick.Add([card] { card->OnClickPopup(); });
    Label(go, "Badge", "MEGA DEAL", {-330, 140}, {300, 56}, 40, kGold);
    card->textTitle = R(Label(go, "Title", "", {120, 140}, {560, 56}, 36));
    for (int i = 0; i < 4; ++i) {
        // Tiles are 180 wide with centres 200 apart, starting at -375, so 20 stays free between
        // neighbours.
        GameObject* tile = u::Rect("Tile" + std::to_string(i + 1), go, {0.5f, 0.5f}, {-375 + i * 200.0f, 5}, {180, 200});
        u::AddImage(tile, "UI/Panel", Color::FromBytes(255, 255, 255, 40));
        card->imageIcons.push_back(R(Picture(tile, "Icon", "", {0, 25}, {120, 120})));
        card->textTitles.push_back(R(Label(tile, "Title", "", {0, -55}, {176, 40}, 26)));
        // The count in the tile's upper right corner, right-aligned inside the tile's edge.
        engine::Text* count = Label(tile, "Count", "", {40 - kTileMargin, 70}, {100, 40}, 28, kGold);
        // The text box is centred at 40 - 12 = 28 and 100 wide, so it ends at 78, which is 12
        // short of the tile's edge at 90. Right alignment puts the last digit there whatever the
        // length.
        count->alignment = engine::Text::Alignment::Right;
        // A long count gets smaller instead of running out over the icon.
        count->shrinkToFit = true;
        card->textCounts.push_back(R(count));
        // Tiles start hidden, so a deal with fewer than four contents need not show empty ones.
        tile->SetActive(false);
        card->listCards.push_back(O(tile));
    }
    auto* buy = u::MakeButton("BuyButton", go, "", {370, -20}, {210, 150}, kGreen, [card] { card->OnClickBuyOK(); });
    // The caption is reached through the child named Label that MakeButton creates, so this
    // depends on that name. It is moved up by 30 to leave room for the price at -35 on the same
    // button.
    buy->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>()->text = "BUY";
    buy->GetGameObject()->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::RectTransform>()->anchoredPosition = {0, 30};
    card->textPrice = R(Label(buy->GetGameObject(), "Price", "", {0, -35}, {200, 50}, 28, kGold));
    Label(go, "Hint", "Tap for the contents", {0, -145}, {700, 44}, 28, Color::FromBytes(220, 200, 240));
    // The popup has to be built before the card, which is why it comes in as a parameter.
    card->megaDealPopup = R(popup);
    go->SetActive(false);
    return card;
}
}  // namespace

// Expects the three lists to have their content objects already, because pages, cards and tabs are
// found from them. The popups are made elsewhere and just linked.
void AddShopPages(GameObject* screen, const ShopPageLists& lists, GameObject* popupRoot, CommonPopup* itemPopup,
                  BallPopup* ballPopup, CoinPopup* coinPopup) {
    auto* list = lists.pages->AddComponent<ShopCardPages>();
    list->dailyContent = lists.deals->content;
    list->ballContent = lists.balls->content;
    list->coinContent = lists.coins->content;
    list->itemPopup = R(itemPopup);
    list->ballPopup = R(static_cast<CommonPopup*>(ballPopup));
    list->coinPopup = R(static_cast<CommonPopup*>(coinPopup));
    // Cards are not made here: the pages component gets the function and calls it with the parent,
    // kind and name it needs.
    list->makeCard = MakeCard;
    // The inner call builds the popup first. It goes under the popup root, while the card itself
    // becomes a child of the deals content.
    list->megaDeal = R(MakeMegaDealCard(list->dailyContent->GetGameObject(), MakeMegaDealPopup(popupRoot)));
    // Tabs over the pages: one page shows at a time.
    GameObject* tabs = u::Rect("Tabs", screen, {0.5f, 0.5f}, {0, 520}, {1040, 100});
    // The object to switch is the content's parent, not the content, so whatever else the page
    // holds is hidden with it. The order must match the titles below.
    std::vector<GameObject*> pageObjects = {list->dailyContent->GetGameObject()->GetTransform()->Parent()->GetGameObject(),
                                            list->ballContent->GetGameObject()->GetTransform()->Parent()->GetGameObject(),
                                            list->coinContent->GetGameObject()->GetTransform()->Parent()->GetGameObject()};
    const char* titles[] = {"DEALS", "BALLS", "COINS"};
    for (int i = 0; i < 3; ++i) {
        auto* b = u::MakeButton(std::string(titles[i]) + "Tab", tabs, titles[i], {-345 + 345.0f * i, 0}, {325, 96},
                                Color::FromBytes(60, 90, 70), nullptr);
        GameObject* mark = u::Rect("Selected", b->GetGameObject(), {0.5f, 0.5f}, {0, -52}, {290, 10});
        u::AddImage(mark, "UI/White", kGold);
        // The first tab is marked at the start, which agrees with the pages left active at the end
        // of this function.
        mark->SetActive(i == 0);
        // The list is copied into each handler, as the local one is gone by the time a tab is
        // tapped.
        b->onClick.Add([pageObjects, i, tabs] {
            for (int k = 0; k < 3; ++k) {
                pageObjects[static_cast<size_t>(k)]->SetActive(k == i);
                // Relies on child k of `tabs` being tab k. That holds because the loop adds the
                // buttons in order and nothing else is put there; another child in front would
                // move the marks.
                if (auto* t = tabs->GetTransform()->GetChild(k)->Find("Selected")) t->GetGameObject()->SetActive(k == i);
            }
        });
    }
    // Leaves the deals page as the one showing, without running a tab's handler.
    for (int k = 1; k < 3; ++k) pageObjects[static_cast<size_t>(k)]->SetActive(false);
}

}  // namespace golf::content
