// The shop's cards and the ball popup's packs from a catalog, shop data and inventory set by hand
// in the main scene (no backend): sale rules, coin-pack counts, what a card shows and clears, the
// packs' slot order and the owned count's count-up.
#include <gtest/gtest.h>

#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/BallPopup.h"
#include "game/shop/ShopCard.h"
#include "tests/game/shop/CatalogRows.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using golf::test::Catalog;
using golf::test::Instance;
using golf::test::Item;
using golf::test::Bundle;
using golf::test::Owned;
using C = ItemDefine::ECategory;

namespace {


// Every row uses 5 as the maximum upgrade level, so driver3 at level "3" can still be sold and
// driver5 cannot. A slot counts as bought only when it has a key and its value is "buy": the same
// value without a key still sells. The last row sets the two rules against each other, and the
// bought slot wins over a driver that could still be upgraded.
TEST(ShopSaleRule, SlotValuesAndOwnedItems) {
    const Instance driver3 = Owned("D", "driver", 4, "3"), driver5 = Owned("D", "driver", 4, "5");
    const Instance avatar1 = Owned("A", "avatar", 1), avatarUnset = Owned("A", "avatar", std::nullopt);
    const Instance ball9999 = Owned("B", "ball", 9999), ball9998 = Owned("B", "ball", 9998);
    struct Case {
        const char* what;
        std::string keyBuy, buyValue;
        C category;
        const Instance* owned;
        bool sale;
    } cases[] = {
        {"slot not loaded yet", "Avatar-1-Slot-Buy", "", C::avatar, nullptr, true},
        {"slot on sale", "Avatar-1-Slot-Buy", "none", C::avatar, nullptr, true},
        {"slot bought", "Avatar-1-Slot-Buy", "buy", C::avatar, nullptr, false},
        {"card without a buy key", "", "buy", C::ball, nullptr, true},
        {"owned driver below its maximum", "", "", C::driver, &driver3, true},
        {"owned driver at its maximum", "", "", C::driver, &driver5, false},
        {"owned avatar with a use", "", "", C::avatar, &avatar1, false},
        {"owned avatar without uses", "", "", C::avatar, &avatarUnset, true},
        {"ball stack at 9999", "", "", C::ball, &ball9999, false},
        {"ball stack at 9998", "", "", C::ball, &ball9998, true},
        {"bought slot of an owned driver below its maximum", "Driver-1-Slot-Buy", "buy", C::driver, &driver3, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shop::IsSaleFor(c.keyBuy, c.buyValue, c.category, c.owned, 5), c.sale) << c.what;
}

// The amount is the fifth part of the id between dashes, 1000 in the first row. When it equals the
// coins granted, the text gets thousands separators and no note. Otherwise the raw coins are shown
// after an "x" and the note tells why: the third row has 1000 in its id but grants 500, which
// gives "x500". An amount of 0 that matches gives an empty text rather than "0".
TEST(ShopCoinPack, CountTextFromTheIdAndTheAmount) {
    struct Case {
        const char* id;
        int64_t coins;
        const char* text;
        const char* note;
    } cases[] = {
        {"Bundle-Currency-COIN-0000003-1000-0000900", 1000, "1,000", ""},
        {"Bundle-Currency-COIN-0000003-25000", 25000, "25,000", ""},
        {"Bundle-Currency-COIN-0000003-1000-0000900", 500, "x500", "Coin Missmatch"},
        {"Bundle-Currency-JEWEL-0000002-1000", 1000, "x1000", "Not Coin"},
        {"Bundle-Currency-COIN-0000003-many", 500, "x500", "Coin Missmatch"},  // an unparsable amount is 0
        {"Bundle-Currency-COIN-0000003-0", 0, "", ""},
        {"Coin-1000", 1000, "x1000", "Short Id"},
        {"", 10, "x10", "Short Id"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so a note from an earlier row cannot pass for this one's.
        std::string note;
        EXPECT_EQ(shop::CoinPackCountText(c.id, c.coins, &note), c.text) << c.id;
        EXPECT_EQ(note, c.note) << c.id;
    }
}

TEST(BallCountUp, ValuesAlongTheWay) {
    struct Case {
        float start, end, elapsed, limit;
        int64_t value;
    } cases[] = {
        {10, 20, 0, 1.5f, 10},  {10, 20, 0.75f, 1.5f, 15}, {10, 20, 1.5f, 1.5f, 20}, {10, 20, 9, 1.5f, 20},
        {10, 13, 0.5f, 1, 12},  // 11.5 goes to the even neighbour
        {10, 11, 0.5f, 1, 10},  // 10.5 too
        {0, 40, 0.4f, 0.8f, 20}, {5, 5, 0.1f, 0, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(CountUpValue(c.start, c.end, c.elapsed, c.limit), c.value) << c.elapsed;
}

// Each test starts from the same catalog and adds its own shop data and owned items. The ids,
// counts and prices set here are the figures the tests expect, so a change to one row of the
// catalog can break several of them.
class ShopCardTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-shop-cards");
        // A fatal assertion inside LoadMainScene returns only from that function, so SetUp has to
        // stop by itself before it uses a scene that failed to load.
        if (HasFatalFailure()) return;
        inv = InventoryArchive::Instance();
        // Level 3 needs 4 cards for the next level and level 5 is the last. The "4/4" and "2/4" of
        // the owned driver test come from these figures.
        const char* driver = R"({"grade":"t3","maxupgradelevel":"5","upgradelevelcount-3":"4"})";
        store->OnCompleteGetCatalogItems({
            Item("Ball-Default", "ball", R"({"grade":"t1"})"),
            Item("Ball-A", "ball", R"({"grade":"t2","desc":"Cuts the wind."})"),
            Item("Driver-A", "driver", driver),
            Item("Avatar-A", "avatar", R"({"grade":"t4"})"),
            // Ball-A's packs: "BALLPOPUP" values 2, 1 and 3, a second 2, and one without a value.
            Bundle("Pack-A-10", "ball", std::vector<std::string>(10, "Ball-A"), {}, {{"GC", 2000}},
                   R"({"BALLPOPUP":"7-2","BALLCARD":"7"})"),
            Bundle("Pack-A-20", "ball", std::vector<std::string>(20, "Ball-A"), {}, {{"GJ", 40}}, R"({"BALLPOPUP":"7-1"})"),
            Bundle("Pack-A-40", "ball", std::vector<std::string>(40, "Ball-A"), {}, {{"GC", 5000}, {"GJ", 90}},
                   R"({"BALLPOPUP":"7-3"})"),
            Bundle("Pack-A-Again", "ball", std::vector<std::string>(5, "Ball-A"), {}, {{"GC", 1}}, R"({"BALLPOPUP":"7-2"})"),
            Bundle("Pack-A-Plain", "ball", std::vector<std::string>(3, "Ball-A"), {}, {{"GC", 1}}),
            Bundle("Bundle-Driver-A-1", "driver", {"Driver-A"}, {}, {{"GC", 300}, {"GJ", 30}}),
            Bundle("Bundle-Avatar-A-1", "avatar", {"Avatar-A"}, {}, {{"GJ", 80}}),
            Bundle("Bundle-Avatar-Gone-1", "avatar", {"Avatar-Gone"}, {}, {{"GJ", 80}}),
        });
        // The popup test needs this id set: it expects Ball-Default to get no packs because it is
        // the default ball.
        store->stringDefaultBall = "Ball-Default";
    }
    // A card as the shop builds it, on a fresh object.
    template <class T>
    T* MakeCard(const std::string& keyResult, const std::string& keyBuy = "") {
        // The keys go in before the first OnUpdate at the end, which looks up the card's offer by
        // them. The fields in between are filled by hand because the new object has none of the
        // scene's wiring.
        GameObject* go = GameObject::Create("Card " + keyResult);
        auto* card = go->AddComponent<T>();
        card->key_Result = keyResult;
        card->key_Buy = keyBuy;
        auto text = [go](const char* name) {
            auto* child = GameObject::Create(name, go->GetTransform());
            return Ref<Text>(child->AddComponent<Text>());
        };
        card->textTitle = text("Title");
        card->textSellCount = text("Count");
        card->textPriceCoin = text("PriceCoin");
        card->textPriceJewelry = text("PriceJewel");
        card->textUpgradeCountBar = text("UpgradeCount");
        card->textLevel = text("Level");
        // The name decides which field gets the object. It is wrapped in std::string because
        // comparing two char pointers would compare addresses, not letters.
        for (const char* n : {"Coin", "Jewel", "Upgrade", "Effect"}) {
            auto* child = GameObject::Create(n, go->GetTransform());
            Ref<GameObject> ref(child);
            if (std::string(n) == "Coin") card->gameObjectCoin = ref;
            if (std::string(n) == "Jewel") card->gameObjectJewelry = ref;
            if (std::string(n) == "Upgrade") card->gameObjectUpgradeGroup = ref;
            if (std::string(n) == "Effect") card->gameObjectUpgradeEffect = ref;
        }
        card->imageUpgradeCountBar = Ref<Image>(GameObject::Create("Bar", go->GetTransform())->AddComponent<Image>());
        // Has to come last: it writes to the texts, objects and bar set above. Shop data and owned
        // items must therefore be in place before MakeCard is called, or the test must call
        // OnUpdate again.
        card->OnUpdate(false);
        return card;
    }
    // Null until SetUp has loaded the scene. It points at the shared instance, so a test must not
    // delete it.
    InventoryArchive* inv = nullptr;
};

// The catalog lists the packs of 10, 20 and 40 under the values 7-2, 7-1 and 7-3, so the expected
// order 20, 10, 40 can only come from sorting. Pack-A-Again repeats 7-2 and loses to the earlier
// Pack-A-10.
TEST_F(ShopCardTest, BallPackSlotOrderFromTheCatalogAndFromACardsKeys) {
    std::vector<std::string> ids;
    for (auto* p : CatalogBallPacks("Ball-A")) ids.push_back(p->ItemId);
    // Ordered by the value as text; the second bundle of a value and a bundle without one are not packs.
    EXPECT_EQ(ids, (std::vector<std::string>{"Pack-A-20", "Pack-A-10", "Pack-A-40"}));
    ids.clear();
    // A card's keys keep their order; a key naming no pack is skipped and a pack shows once.
    for (auto* p : CardBallPacks({"BALLPOPUP-7-3", "BALLPOPUP-9-9", "BALLPOPUP-7-1", "BALLPOPUP-7-3"})) ids.push_back(p->ItemId);
    EXPECT_EQ(ids, (std::vector<std::string>{"Pack-A-40", "Pack-A-20"}));
    // The count is the number of bundled entries: this pack lists Ball-A forty times.
    EXPECT_EQ(PackCount(*store->GetCatalog("Pack-A-40")), 40);
}

TEST_F(ShopCardTest, BallPopupFromTheBagFillsItsSlotsInPackOrder) {
    inv->AddItem(Owned("Ball-A", "ball", 12));
    inv->AddItem(Owned("Ball-Default", "ball", std::nullopt));
    GameObject* root = GameObject::Find("BagPopups");
    ASSERT_NE(root, nullptr);
    Transform* t = root->GetTransform()->Find("ballPopup");
    ASSERT_NE(t, nullptr);
    GameObject* popupObject = t->GetGameObject();
    auto* popup = popupObject->GetComponent<BallPopup>();
    const Catalog* ball = store->GetCatalog("Ball-A");
    // The ball is passed both as the item shown and as the item itself, with no bundle, as when it
    // is opened from the bag.
    popup->Show(*ball, *ball, "", nullptr, nullptr);
    ASSERT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->textInvenCount->text, "x12");
    EXPECT_EQ(popup->textDesc->text, "Cuts the wind.");
    // One row for each slot, in the sorted order of the packs. The third pack costs 5000 GC or 90
    // GJ and shows only the jewel price.
    struct Slot {
        const char* count;
        bool coin, jewel;
        const char* price;
    } slots[] = {{"+20", false, true, "40"}, {"+10", true, false, "2000"}, {"+40", false, true, "90"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(popup->textCounts[i]->text, slots[i].count) << i;
        EXPECT_EQ(popup->gameObjectsCoins[i]->ActiveSelf(), slots[i].coin) << i;
        EXPECT_EQ(popup->gameObjectsJewelrys[i]->ActiveSelf(), slots[i].jewel) << i;
        EXPECT_EQ((slots[i].jewel ? popup->textJewelryPrices[i] : popup->textCoinPrices[i])->text, slots[i].price) << i;
    }
    // Slot 2 counts up over 1.5 s.
    popup->OnClickBuy(2);
    // Slots count from 0, so a click on 2 buys the third pack.
    EXPECT_EQ(popup->sendPurchaseItem.ItemId, "Pack-A-40");
    EXPECT_FLOAT_EQ(popup->fEffectBallCountLimitTime, 1.5f);
    // The default ball shows no packs and leaves the slots as they were.
    const Catalog* plain = store->GetCatalog("Ball-Default");
    popup->Show(*plain, *plain, "", nullptr, nullptr);
    EXPECT_TRUE(popup->listPurchaseItems.empty());
    // The jewel object was switched on for the pack of 20 by the first Show, so this check depends
    // on using the same popup twice.
    EXPECT_TRUE(popup->gameObjectsJewelrys[0]->ActiveSelf());
}

// The result key names a bundle, and the item inside that bundle gives the card its title. The buy
// key only decides whether the offer is still for sale.
TEST_F(ShopCardTest, DailyCardShowsTheOfferAndClearsItWhenTheSlotEmpties) {
    store->CheckAddShopData("Driver-1-Slot-Result", "Bundle-Driver-A-1");
    store->CheckAddShopData("Driver-1-Slot-Buy", "none");
    auto* card = MakeCard<CommonCard>("Driver-1-Slot-Result", "Driver-1-Slot-Buy");
    ASSERT_TRUE(card->bundledItem && card->catalogItem);
    EXPECT_EQ(card->catalogItem->ItemId, "Driver-A");
    EXPECT_EQ(card->textTitle->text, "Driver-A");
    EXPECT_EQ(card->textSellCount->text, "x1");
    // Priced in both currencies: the jewel price alone shows.
    EXPECT_FALSE(card->gameObjectCoin->ActiveSelf());
    EXPECT_TRUE(card->gameObjectJewelry->ActiveSelf());
    EXPECT_EQ(card->textPriceJewelry->text, "30");
    EXPECT_TRUE(card->IsSale());
    // Bought: no price.
    store->CheckAddShopData("Driver-1-Slot-Buy", "buy");
    // No engine step runs in this test, so the card is refreshed by hand after each change of the
    // shop data.
    card->OnUpdate(true);
    EXPECT_FALSE(card->IsSale());
    EXPECT_FALSE(card->gameObjectJewelry->ActiveSelf());
    // The next day's slot names a bundle the catalog lacks: nothing of the old offer stays.
    store->CheckAddShopData("Driver-1-Slot-Result", "Bundle-Avatar-Gone-1");
    // The slot goes back to "none" so that the missing price below comes from the missing item and
    // not from the earlier purchase.
    store->CheckAddShopData("Driver-1-Slot-Buy", "none");
    card->OnUpdate(false);
    // Bundle-Avatar-Gone-1 is itself in the catalog, but the Avatar-Gone it holds is not. The card
    // then drops the bundle as well as the item, so it never offers something it cannot show.
    EXPECT_FALSE(card->bundledItem.has_value());
    EXPECT_FALSE(card->catalogItem.has_value());
    EXPECT_EQ(card->textTitle->text, "");
    EXPECT_EQ(card->textPriceJewelry->text, "");
    EXPECT_FALSE(card->gameObjectCoin->ActiveSelf());
    EXPECT_FALSE(card->gameObjectJewelry->ActiveSelf());
    EXPECT_FALSE(card->IsSale());
}

// The bar fills by owned cards over needed cards, so 2 of 4 gives 0.5, and the effect shows once
// there are enough. The cards have no buy key, which leaves the driver's level alone to decide the
// sale.
TEST_F(ShopCardTest, OwnedDriverCardShowsItsProgress) {
    store->CheckAddShopData("Driver-2-Slot-Result", "Bundle-Driver-A-1");
    struct Case {
        const char* level;
        int64_t uses;
        const char* count;
        float fill;
        bool effect, sale;
    } cases[] = {
        {"3", 4, "4/4", 1.0f, true, true},
        {"3", 2, "2/4", 0.5f, false, true},
        {"5", 7, "7", 1.0f, false, false},  // at the maximum: no "/", no effect, not for sale
    };
    for (const auto& c : cases) {
        // Without this the Driver-A of the previous row would still be owned when the next one is
        // added.
        inv->ClearAll();
        inv->AddItem(Owned("Driver-A", "driver", c.uses, c.level));
        auto* card = MakeCard<CommonCard>("Driver-2-Slot-Result");
        EXPECT_TRUE(card->gameObjectUpgradeGroup->ActiveSelf()) << c.level;
        EXPECT_EQ(card->textUpgradeCountBar->text, c.count) << c.level;
        EXPECT_FLOAT_EQ(card->imageUpgradeCountBar->fillAmount, c.fill) << c.level;
        EXPECT_EQ(card->gameObjectUpgradeEffect->ActiveSelf(), c.effect) << c.level;
        EXPECT_EQ(card->textLevel->text, c.level);
        EXPECT_EQ(card->IsSale(), c.sale) << c.level;
        EXPECT_EQ(card->gameObjectJewelry->ActiveSelf(), c.sale) << c.level;
    }
}

// No shop data is set here: the key joins the name and value of Pack-A-10's "BALLCARD":"7" with a
// dash, and the card finds its pack by that.
TEST_F(ShopCardTest, BallCardTakesItsPackFromTheCatalogsCardKey) {
    auto* card = MakeCard<BallCard>("BALLCARD-7");
    ASSERT_TRUE(card->bundledItem);
    EXPECT_EQ(card->bundledItem->ItemId, "Pack-A-10");
    EXPECT_EQ(card->textSellCount->text, "x10");
    EXPECT_EQ(card->textPriceCoin->text, "2000");
    // 9999 is the full stack, from which balls are no longer sold, so the price has to go too.
    inv->AddItem(Owned("Ball-A", "ball", 9999));
    card->OnUpdate(false);
    EXPECT_FALSE(card->IsSale());
    EXPECT_FALSE(card->gameObjectCoin->ActiveSelf());
}

}  // namespace
