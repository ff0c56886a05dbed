// The mega deal card and its contents popup on a catalog fixture of deal rows (the built-in
// tables have none), and the item popup's answer to each purchase verdict; in the main scene,
// without a backend.
#include <gtest/gtest.h>

#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/MegaDeal.h"
#include "game/shop/ShopCard.h"
#include "game/ui/InterfaceManager.h"
#include "tests/game/shop/CatalogRows.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using golf::test::Catalog;
using golf::test::Instance;
using golf::test::Item;
using golf::test::Bundle;
using C = ItemDefine::ECategory;

namespace {


// One popup row with a view per kind except "driver", and the texts a test reads.
MegaDealPopupItem* MakeRow(GameObject* parent, int index) {
    // The caller keeps ownership of the row with the scene: it hangs below parent, and the
    // returned pointer is only a handle to its component.
    GameObject* go = GameObject::Create("Row" + std::to_string(index), parent->GetTransform());
    auto* row = go->AddComponent<MegaDealPopupItem>();
    // The order of the kinds fixes the indices the tests use into megaDealPopupItemDatas: 0
    // avatar, 1 ball, 2 jewelry, 3 coin. Reordering them makes the popup test read the texts of
    // another view.
    for (const char* kind : {"avatar", "ball", "jewelry", "coin"}) {
        MegaDealPopupItem::MegaDealPopupItemData v;
        v.name = kind;
        // Each part is a direct child of the row and carries its kind in the name, as in
        // "ballTitle" or "coinTitle", so the parts of the four views stay distinct.
        auto child = [go, kind](const std::string& n) { return GameObject::Create(std::string(kind) + n, go->GetTransform()); };
        v.groupLeft = Ref<GameObject>(child("Left"));
        v.groupRight = Ref<GameObject>(child("Right"));
        v.gameObjectTalk = Ref<GameObject>(child("Talk"));
        v.title = Ref<Text>(child("Title")->AddComponent<Text>());
        v.count = Ref<Text>(child("Count")->AddComponent<Text>());
        v.textDescKey = Ref<Text>(child("Keys")->AddComponent<Text>());
        v.textDescValue = Ref<Text>(child("Values")->AddComponent<Text>());
        v.textTalk = Ref<Text>(child("TalkText")->AddComponent<Text>());
        v.textCoin = Ref<Text>(child("Coin")->AddComponent<Text>());
        v.buttonInfo = Ref<Button>(child("Info")->AddComponent<Button>());
        row->megaDealPopupItemDatas.push_back(v);
    }
    // Blanked after the views are in the list, so the call has them to work on and the row starts
    // without a shown view.
    row->BlankItem();
    return row;
}

// Loads the main scene for each test and reaches the deal card through the "Pages" object. SetUp
// feeds no rows, so a test calls LoadCatalog before it looks anything up in the store.
class MegaDealTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-shop-megadeal");
        // A fatal assertion inside LoadMainScene only returns from that function, so without this
        // check SetUp would go on to use a scene that was not built.
        if (HasFatalFailure()) return;
        pages = GameObject::Find("Pages")->GetComponent<ShopCardPages>();
        ASSERT_NE(pages, nullptr);
        ASSERT_TRUE(pages->megaDeal);
    }
    // The catalog without deal rows, then with them (the rows the examples describe).
    void LoadCatalog(bool withDeal) {
        // These four rows are in both catalogs. The ball's "TIME" of "0" and the driver's two
        // level distances are there for the statistics tests, and "B-C-D" is the item that the id
        // "A-B-C-D-5000" has to lead to.
        std::vector<Catalog> items = {
            Item("Ball-Swift", "ball", R"({"grade":"t2","WIND":"4.6","TIME":"0","desc":"Flies straight."})", "Swift"),
            Item("Driver-Long", "driver",
                 R"({"grade":"t3","DISTANCE":"9","upgradeleveldistance-1":"250","upgradeleveldistance-2":"262"})", "Long"),
            Item("Avatar-Kim", "avatar", R"({"grade":"t4","desc":"A steady hand."})", "Kim"),
            Item("B-C-D", "currency", "{}", "Gold coins"),
        };
        if (withDeal) {
            // The value "1" marks the deal itself, and "1-1" to "1-4" mark its four contents in
            // tile order. The last two bundles carry no MEGADEAL value, so they can be resolved on
            // their own but are not part of the deal.
            items.push_back(Bundle("Deal-1", "ball", {"Ball-Swift", "Avatar-Kim"}, {{"GC", 5000}}, {}, R"({"MEGADEAL":"1"})", "Big Deal"));
            // The prices go onto the row just pushed, so this line has to stay directly behind the
            // deal's own push_back.
            items.back().VirtualCurrencyPrices = {{"GJ", 30}, {"GC", 9000}};
            // The amount of a ball bundle is the number of times its item id is repeated, here
            // ten.
            items.push_back(Bundle("Balls-10", "ball", std::vector<std::string>(10, "Ball-Swift"), {}, {}, R"({"MEGADEAL":"1-1"})"));
            items.push_back(Bundle("A-B-C-D-5000", "currency", {}, {{"GC", 5000}}, {}, R"({"MEGADEAL":"1-2"})"));
            items.push_back(Bundle("Jewels", "currency", {}, {{"GJ", 120}}, {}, R"({"MEGADEAL":"1-3"})", "Jewels"));
            items.push_back(Bundle("Avatar-1", "avatar", {"Avatar-Kim"}, {}, {}, R"({"MEGADEAL":"1-4"})"));
            items.push_back(Bundle("Driver-1", "driver", {"Driver-Long"}, {}));
            items.push_back(Bundle("Coins-500", "currency", {}, {{"GC", 500}}, {}, "{}", "Coins"));
        }
        // The rows go straight into the completion handler, as a catalog reply would, and the one
        // frame after it lets the card react before a test looks at it.
        store->OnCompleteGetCatalogItems(items);
        engine.Step(1.0f / 60.0f);
    }
    ShopCardPages* pages = nullptr;
};

TEST_F(MegaDealTest, TheCardIsHiddenWhileNoDealResolvesAndShowsItsContentsWhenOneDoes) {
    LoadCatalog(false);
    EXPECT_FALSE(pages->megaDeal->GetGameObject()->ActiveSelf());
    LoadCatalog(true);
    // The pointer is kept past the last LoadCatalog, so the final check is about the same card
    // object being hidden, not about a new one.
    MegaDealCard* card = pages->megaDeal.Get();
    ASSERT_TRUE(card->GetGameObject()->ActiveSelf());
    EXPECT_EQ(card->textTitle->text, "Big Deal");
    EXPECT_EQ(card->textPrice->text, "30 JEWELS");  // priced in both: bought in jewels
    // The tiles follow the contents "1-1" to "1-4". Jewels have no item row behind them and so no
    // title, and a single avatar shows no count at all instead of "x1".
    struct Tile {
        bool shown;
        const char* title;
        const char* count;
    } tiles[] = {{true, "Swift", "x10"}, {true, "Gold coins", "x5000"}, {true, "", "x120"}, {true, "Kim", ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(card->listCards[i]->ActiveSelf(), tiles[i].shown) << i;
        EXPECT_EQ(card->textTitles[i]->text, tiles[i].title) << i;
        EXPECT_EQ(card->textCounts[i]->text, tiles[i].count) << i;
    }
    // The deal gone from the catalog: the card hides again.
    LoadCatalog(false);
    EXPECT_FALSE(card->GetGameObject()->ActiveSelf());
}

TEST_F(MegaDealTest, ContentResolution) {
    LoadCatalog(true);
    // Expected result for each bundle id. Jewels and coins share the currency class, so only the
    // isJewelry flag keeps their views apart, and a currency bundle without an item behind it
    // still resolves, with an empty title and its amount.
    struct Case {
        const char* bundle;
        const char* view;
        const char* title;
        int64_t count;
        const char* item;
    } cases[] = {
        {"Balls-10", "ball", "Swift", 10, "Ball-Swift"},
        // Five parts A, B, C, D and 5000: the content is the item B-C-D.
        {"A-B-C-D-5000", "coin", "Gold coins", 5000, "B-C-D"},
        {"Jewels", "jewelry", "", 120, ""},
        {"Coins-500", "coin", "", 500, ""},  // fewer than five parts in the id and the name
        {"Avatar-1", "avatar", "Kim", 1, "Avatar-Kim"},
        {"Driver-1", "driver", "Long", 1, "Driver-Long"},
    };
    for (const auto& c : cases) {
        const auto r = ResolveMegaDealContent(*store->GetCatalog(c.bundle));
        EXPECT_EQ(MegaDealViewName(r.category, r.isJewelry), c.view) << c.bundle;
        EXPECT_EQ(r.title, c.title) << c.bundle;
        EXPECT_EQ(r.count, c.count) << c.bundle;
        // A content without a catalog item has a null item pointer, which is compared here as an
        // empty id.
        EXPECT_EQ(r.item ? r.item->ItemId : "", c.item) << c.bundle;
    }
}

TEST_F(MegaDealTest, PopupRowsKeysAndBubbles) {
    LoadCatalog(true);
    GameObject* root = GameObject::Create("TestPopup");
    auto* popup = root->AddComponent<MegaDealPopup>();
    // The popup's row list is filled by hand, so its length of three is what decides how many of
    // the keys below can be shown.
    for (int i = 0; i < 3; ++i) popup->listMegaDealPopupItems.push_back(Ref<MegaDealPopupItem>(MakeRow(root, i)));
    // Four keys and three rows: the fourth is not shown.
    popup->Show({"MEGADEAL-1-1", "MEGADEAL-1-2", "MEGADEAL-1-3", "MEGADEAL-1-4"});
    auto& rows = popup->listMegaDealPopupItems;
    EXPECT_EQ(rows[0]->ShownView(), "ball");
    EXPECT_EQ(rows[1]->ShownView(), "coin");
    EXPECT_EQ(rows[2]->ShownView(), "jewelry");
    auto& ball = rows[0]->megaDealPopupItemDatas[1];
    EXPECT_EQ(ball.count->text, "x10");
    // Only the statistics the ball has: a "0" or missing value adds no line.
    EXPECT_EQ(ball.textDescKey->text, "WIND");
    // The ball's WIND of 4.6 is shown as a whole number. Cutting off the fraction would give 4, so
    // this also pins the rounding.
    EXPECT_EQ(ball.textDescValue->text, "+5 %");
    EXPECT_EQ(ball.textTalk->text, "Flies straight.");
    EXPECT_EQ(rows[1]->megaDealPopupItemDatas[3].textCoin->text, "5000");
    // Two keys and three rows: the third is blank; a driver has no view in these rows.
    popup->Show({"MEGADEAL-1-4", "MEGADEAL-1-1"});
    EXPECT_EQ(rows[0]->ShownView(), "avatar");
    EXPECT_EQ(rows[2]->ShownView(), "");
    rows[2]->Show(store->GetCatalog("Driver-1"));
    EXPECT_EQ(rows[2]->ShownView(), "");
    // Each info button toggles its own view's bubble, once per tap however often the row was shown.
    popup->Show({"MEGADEAL-1-4", "MEGADEAL-1-1"});
    auto& avatar = rows[0]->megaDealPopupItemDatas[0];
    avatar.buttonInfo->onClick.Invoke();
    EXPECT_TRUE(avatar.gameObjectTalk->ActiveSelf());
    EXPECT_FALSE(rows[0]->megaDealPopupItemDatas[1].gameObjectTalk->ActiveSelf());
    avatar.buttonInfo->onClick.Invoke();
    EXPECT_FALSE(avatar.gameObjectTalk->ActiveSelf());
    // A new show closes every bubble.
    avatar.buttonInfo->onClick.Invoke();
    popup->Show({"MEGADEAL-1-4"});
    EXPECT_FALSE(avatar.gameObjectTalk->ActiveSelf());
}

TEST_F(MegaDealTest, DriverDistanceIsTheOwnedLevelsDistance) {
    LoadCatalog(true);
    const Catalog* driver = store->GetCatalog("Driver-Long");
    // The three lists run in parallel: the statistic's key in the catalog data, the label shown
    // for it, and the format its value is put into.
    const std::vector<std::string> keys = {"DISTANCE"}, views = {"DISTANCE"}, formats = {"{0} Y"};
    // The row's own DISTANCE of "9" is not what is shown. The value comes from
    // "upgradeleveldistance-1", which is 250.
    EXPECT_EQ(MegaDealStatLines(*driver, keys, views, formats).values, "+250 Y");  // not owned: level 1
    Instance owned;
    owned.ItemId = owned.ItemInstanceId = "Driver-Long";
    owned.ItemClass = "driver";
    owned.RemainingUses = 1;
    // The level is kept as text on the owned instance. Level 2 selects "upgradeleveldistance-2",
    // so the same catalog row now gives 262.
    owned.CustomData["upgradelevel"] = "2";
    InventoryArchive::Instance()->AddItem(owned);
    EXPECT_EQ(MegaDealStatLines(*driver, keys, views, formats).values, "+262 Y");
}

// The item popup's answer to each verdict of the backend's purchase script.
TEST_F(MegaDealTest, ItemPopupShowsPurchasedOnlyForAPurchaseThatWentThrough) {
    LoadCatalog(true);
    // The slot's two stored values: the result key names the bundle on offer, and the buy key
    // stays "none" until a purchase turns it into "buy".
    store->CheckAddShopData("Avatar-1-Slot-Result", "Avatar-1");
    store->CheckAddShopData("Avatar-1-Slot-Buy", "none");
    auto* ui = InterfaceManager::Existing();
    ASSERT_NE(ui, nullptr);
    CommonPopup* popup = nullptr;
    // The popup is reached through the daily card with this result key. If no card has it, the
    // pointer stays null and the assertion below stops the test.
    for (auto* card : pages->Cards(ShopCardPages::EKind::Daily))
        if (card->key_Result == "Avatar-1-Slot-Result") popup = card->commonPopup.Get();
    ASSERT_NE(popup, nullptr);
    struct Case {
        const char* verdict;
        const char* shortage;  // the one notice popup shown, or none
        const char* notice;    // the notice's text, or none
        bool bought;
    } cases[] = {
        {"ok", nullptr, "Purchased", true},
        {"Lack of jewelry", "jewelryNotEnoughPopup", nullptr, false},
        {"Lack of coin", "coinNotEnoughPopup", nullptr, false},
        {"not today buy", nullptr, "This offer is no longer on sale.", false},
        {"have an avatar item", nullptr, "You already own this avatar.", false},
        {"something else", nullptr, nullptr, false},
    };
    // Every case starts from the same state: empty inventory, unsold slot, hidden popups. Without
    // the reset, the avatar and the "buy" value left by the "ok" case would make the refused cases
    // fail.
    for (const auto& c : cases) {
        InventoryArchive::Instance()->ClearAll();
        store->CheckAddShopData("Avatar-1-Slot-Buy", "none");
        for (const char* p : {"jewelryNotEnoughPopup", "coinNotEnoughPopup", "noticePopup", "waitingPopup"})
            ui->GetPopup(p)->Hide(false);
        popup->Show(*store->GetCatalog("Avatar-1"), *store->GetCatalog("Avatar-Kim"), "Avatar-1-Slot-Result", nullptr, nullptr);
        // No request is sent in this test, so the waiting popup is put up by hand to give the
        // reply something to hide.
        ui->ShowPopup("waitingPopup", false);
        // The reply carries the same grant and balance for every verdict, even the refused ones.
        // An avatar in the inventory therefore shows that the verdict was accepted, not merely
        // that a grant was present.
        nlohmann::json data = {{"result", c.verdict}, {"buyKey", "Avatar-1-Slot-Buy"}, {"buyKeyValue", "buy"},
                               {"SubtractJewelryUserVirtualCurrency", {{"VirtualCurrency", "GJ"}, {"Balance", 7}}},
                               {"ItemGrantResults", {{{"ItemId", "Avatar-Kim"}, {"ItemInstanceId", "k1"}, {"ItemClass", "avatar"},
                                                      {"DisplayName", "Kim"}, {"RemainingUses", 1}}}}};
        engine::backend::ExecuteScriptResult r;
        // There are two levels of result: the outer "ok" only says that the script ran, while the
        // purchase verdict sits in "data", which is JSON stored as text and has to be parsed
        // again.
        r.FunctionResult = {{"result", "ok"}, {"data", data.dump()}};
        popup->OnCompleteBuyShopEvaluateRandom(r);
        EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed()) << c.verdict;
        EXPECT_FALSE(popup->IsShown()) << c.verdict;
        // A null shortage expects both of these popups to be hidden. Otherwise exactly the named
        // one may show, so "Lack of coin" must not open the jewelry popup.
        for (const char* p : {"jewelryNotEnoughPopup", "coinNotEnoughPopup"})
            EXPECT_EQ(ui->GetPopup(p)->IsDisplayed(), c.shortage && std::string(c.shortage) == p) << c.verdict << " " << p;
        EXPECT_EQ(ui->GetPopup("noticePopup")->IsDisplayed(), c.notice != nullptr) << c.verdict;
        if (c.notice) {
            EXPECT_EQ(ui->GetPopup("noticePopup")->GetMessage(), c.notice) << c.verdict;
        }
        EXPECT_EQ(popup->gameObjectCloseEffect->ActiveSelf(), c.bought) << c.verdict;
        EXPECT_EQ(InventoryArchive::Instance()->GetItem(C::avatar, "Avatar-Kim") != nullptr, c.bought) << c.verdict;
        EXPECT_EQ(store->GetShopData("Avatar-1-Slot-Buy"), c.bought ? "buy" : "none") << c.verdict;
        // The effect stays on after a purchase, so it is switched off here to keep it out of the
        // next case.
        popup->gameObjectCloseEffect->SetActive(false);
    }
    // A script error leaves the popup open and only hides the waiting popup.
    popup->Show(*store->GetCatalog("Avatar-1"), *store->GetCatalog("Avatar-Kim"), "Avatar-1-Slot-Result", nullptr, nullptr);
    ui->ShowPopup("waitingPopup", false);
    engine::backend::ExecuteScriptResult failed;
    failed.Error = engine::backend::ScriptError{"JavascriptException", "boom", "at line 1"};
    popup->OnCompleteBuyShopEvaluateRandom(failed);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    // The last verdict showed no notice, so the popup was hidden before the error came and must
    // still be hidden after it.
    EXPECT_FALSE(ui->GetPopup("noticePopup")->IsDisplayed());
}

}  // namespace
