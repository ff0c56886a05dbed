// What the player reads and taps on the main scene's screens: the top bar's balances stay on one
// line however large they grow, the item popup names a driver's distance in yards and shows no
// sale count for an item opened from the bag, and an open description bubble of the mega deal
// popup leaves its info button free to close it. In the main scene, without a backend.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/DrawList.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "engine/input/Input.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/MegaDeal.h"
#include "game/shop/ShopCard.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using Catalog = engine::backend::CatalogItem;
using Instance = engine::backend::ItemInstance;

namespace {

// Digits as wide as the game font's (0.64 of the font size), so a count wraps where it would on
// screen.
TextMetrics WideDigits(const std::string& text, int fontSize, float maxWidth) {
    const float glyph = 0.64f * static_cast<float>(fontSize);
    const float width = glyph * static_cast<float>(text.size());
    const int lines = maxWidth > 0 ? std::max(1, static_cast<int>(std::ceil(width / maxWidth - 1e-3f))) : 1;
    return {lines, maxWidth > 0 ? std::min(width, maxWidth) : width, 1.2f * static_cast<float>(fontSize) * static_cast<float>(lines)};
}

class ScreenLayoutTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-screen-text");
        TextMeasurer::Install(WideDigits);
    }
    void TearDown() override {
        TextMeasurer::Install(nullptr);
        MainSceneFixture::TearDown();
    }
    // The drawn text item whose text is `text`; null when none is drawn.
    static const UIDrawItem* Drawn(const std::vector<UIDrawItem>& items, const std::string& text) {
        for (auto& it : items)
            if (it.kind == UIDrawItem::Text && it.text == text) return &it;
        return nullptr;
    }
};

TEST_F(ScreenLayoutTest, TopBarBalancesStayOnOneLineAtAnySize) {
    struct Case {
        int jewels, coins;
    } cases[] = {{50, 3000}, {123456, 1000000}, {999999, 2147483647}};
    for (const auto& c : cases) {
        store->SetJewelry(c.jewels);
        store->SetCoin(c.coins);
        engine.Step(1.0f / 60.0f);
        std::vector<UIDrawItem> items;
        ui::CollectDrawList(1080, 1920, items);
        for (int v : {c.jewels, c.coins}) {
            const UIDrawItem* it = Drawn(items, std::to_string(v));
            ASSERT_NE(it, nullptr) << v;
            EXPECT_LE(it->fontSize, 40) << v;
            EXPECT_GE(it->fontSize, 20) << v;  // still readable
            EXPECT_EQ(TextMeasurer::Measure(it->text, it->fontSize, it->w).lines, 1) << v << " at " << it->fontSize;
        }
    }
    // A small balance keeps the full font.
    store->SetCoin(3000);
    engine.Step(1.0f / 60.0f);
    std::vector<UIDrawItem> items;
    ui::CollectDrawList(1080, 1920, items);
    ASSERT_NE(Drawn(items, "3000"), nullptr);
    EXPECT_EQ(Drawn(items, "3000")->fontSize, 40);
}

TEST_F(ScreenLayoutTest, ItemPopupShowsADriversDistanceInYardsAndNoCountFromTheBag) {
    Catalog driver;
    driver.ItemId = "Driver-BASIC-0001000";
    driver.ItemClass = "driver";
    driver.DisplayName = "Rookie";
    driver.CustomData = R"({"grade":"t1","DISTANCE":"406","maxupgradelevel":"10","upgradeleveldistance-1":"430",)"
                        R"("upgradeleveldistance-2":"443","WIND":"4.6"})";
    Catalog bundle = driver;
    bundle.ItemId = "Bundle-Driver-1";
    bundle.Bundle = engine::backend::CatalogBundle{};
    bundle.Bundle->BundledItems = {driver.ItemId};
    store->OnCompleteGetCatalogItems({driver, bundle});
    Instance owned;
    owned.ItemId = owned.ItemInstanceId = driver.ItemId;
    owned.ItemClass = "driver";
    owned.RemainingUses = 3;
    owned.CustomData["upgradelevel"] = "2";
    InventoryArchive::Instance()->AddItem(owned);
    GameObject* bag = GameObject::Find("BagPopups");
    ASSERT_NE(bag, nullptr);
    Transform* at = bag->GetTransform()->Find("itemPopup");
    ASSERT_NE(at, nullptr);
    auto* popup = at->GetGameObject()->GetComponent<CommonPopup>();
    ASSERT_NE(popup, nullptr);
    struct Case {
        const Catalog* shown;
        const char* count;
    } cases[] = {{&driver, ""}, {&bundle, "x1"}};  // from the bag; from a shop card of one driver
    for (const auto& c : cases) {
        popup->Show(*c.shown, driver, "", nullptr, nullptr);
        ASSERT_TRUE(popup->IsShown()) << c.shown->ItemId;
        EXPECT_EQ(popup->textSellCount->text, c.count) << c.shown->ItemId;
        EXPECT_EQ(popup->textDescKey->text,
                  "WIND\r\nDISTANCE\r\nCONCENTRATION\r\nCOINBONUS\r\nTIME\r\nBACKSPIN\r\nBUNKERIGNORE");
        // The owned level's distance (level 2), whatever the catalog's own figure; other lines keep their percent.
        EXPECT_EQ(popup->textDescValue->text, "+5 %\r\n443Y\r\n--\r\n--\r\n--\r\n--\r\n--") << c.shown->ItemId;
    }
}

TEST_F(ScreenLayoutTest, AnOpenDescriptionBubbleLeavesItsInfoButtonToCloseIt) {
    Catalog kim;
    kim.ItemId = "Avatar-Kim";
    kim.ItemClass = "avatar";
    kim.DisplayName = "Kim";
    kim.CustomData = R"({"grade":"t4","desc":"A steady hand."})";
    Catalog deal = kim;
    deal.ItemId = "Avatar-1";
    deal.CustomData = R"({"MEGADEAL":"1-1"})";
    deal.Bundle = engine::backend::CatalogBundle{};
    deal.Bundle->BundledItems = {kim.ItemId};
    store->OnCompleteGetCatalogItems({kim, deal});
    engine.Step(1.0f / 60.0f);
    auto* pages = GameObject::Find("Pages")->GetComponent<ShopCardPages>();
    ASSERT_TRUE(pages && pages->megaDeal && pages->megaDeal->megaDealPopup);
    MegaDealPopup* popup = pages->megaDeal->megaDealPopup.Get();
    popup->Show({"MEGADEAL-1-1"});
    engine.Step(1.0f / 60.0f);
    auto& row = popup->listMegaDealPopupItems[0];
    ASSERT_EQ(row->ShownView(), "avatar");
    MegaDealPopupItem::MegaDealPopupItemData* view = nullptr;
    for (auto& v : row->megaDealPopupItemDatas)
        if (v.name == "avatar") view = &v;
    ASSERT_TRUE(view && view->buttonInfo && view->gameObjectTalk);
    Vector2 corners[4];
    view->buttonInfo->GetGameObject()->GetComponent<RectTransform>()->GetWorldCorners(corners);
    const Vector2 at = (corners[0] + corners[2]) * 0.5f;
    auto tap = [&] {
        Input::InjectTouchDown(at);
        engine.Step(1.0f / 60.0f);
        Input::InjectTouchUp(at);
        engine.Step(1.0f / 60.0f);
        engine.Step(1.0f / 60.0f);
    };
    tap();
    ASSERT_TRUE(view->gameObjectTalk->ActiveSelf());
    EXPECT_EQ(view->textTalk->text, "A steady hand.");
    tap();  // the same spot, with the bubble open
    EXPECT_FALSE(view->gameObjectTalk->ActiveSelf());
}

}  // namespace
