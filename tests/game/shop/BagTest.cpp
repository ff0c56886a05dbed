// The bag's rows, the item popup's stat lines and driver figures, and the level-up popup, from a
// catalog and an inventory set by hand in the main scene (no backend).
#include <gtest/gtest.h>

#include <filesystem>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "engine/ui/Selectable.h"
#include "game/shop/BagList.h"
#include "game/shop/CommonPopup.h"
#include "tests/game/shop/CatalogRows.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using golf::test::Catalog;
using golf::test::Instance;
using golf::test::Item;
using golf::test::Owned;
using C = ItemDefine::ECategory;

namespace {


// Checks what the bag shows for a given inventory: its rows and cell texts, the scroll positions
// of its sections, driver upgrade figures, stat lines, the level-up popup and taps on cells. The
// set-up loads the main scene and fills the catalog, and each test then adds the items the player
// owns. Results are read either from the functions that build the display data or from components
// found by name in the scene. Where a test uses the list itself, the items go in before LoadData,
// which builds the list's rows.
class BagTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-shop-bag");
        // A failed ASSERT in LoadMainScene only returns from that function, so without this check
        // the lines below would go on with a scene that did not load.
        if (HasFatalFailure()) return;
        inv = InventoryArchive::Instance();
        // Numbers are strings in the custom data, and the suffix is the driver's level: at level 2
        // the next step takes 5 cards and 1500 coins, and the distance goes from 250 to 262. The
        // plain DISTANCE of 9 differs from both, so a stat line that used it would show.
        const char* driver = R"({"grade":"t2","maxupgradelevel":"5","upgradelevelcount-1":"2","upgradelevelcount-2":"5",)"
                             R"("upgradelevelcount-3":"4","upgradelevelcoin-2":"1500","upgradeleveldistance-2":"250",)"
                             R"("upgradeleveldistance-3":"262","DISTANCE":"9"})";
        store->OnCompleteGetCatalogItems({
            Item("Ball-Default", "ball", R"({"grade":"t1"})"),
            Item("Ball-1", "ball", R"({"grade":"t2","WIND":"4.6","TIME":"-2"})"),
            Item("Ball-2", "ball", "{}"), Item("Ball-3", "ball", "{}"), Item("Ball-4", "ball", "{}"),
            Item("Driver-A", "driver", driver),
            Item("Driver-Max", "driver", R"({"maxupgradelevel":"5","upgradelevelcount-5":"0"})"),
            Item("Avatar-A", "avatar", R"({"TIME":"5"})"),
        });
        store->stringDefaultBall = "Ball-Default";
    }
    InventoryArchive* inv = nullptr;
};

TEST_F(BagTest, SectionsRowsOfFourAndCellTexts) {
    // An item without a count is unlimited, and its cell shows "x" with no number.
    inv->AddItem(Owned("Ball-Default", "ball", std::nullopt));
    inv->AddItem(Owned("Ball-1", "ball", 12));
    for (const char* b : {"Ball-2", "Ball-3", "Ball-4"}) inv->AddItem(Owned(b, "ball", 1));
    inv->AddItem(Owned("Driver-A", "driver", 3, "2"));
    inv->AddBadge("Ball-1");
    store->SetSelectItemId(C::ball, "Ball-1", false);
    auto rows = BuildBagRows();
    // CADDIES: title, one empty row, end; BALLS: title, 4 + 1, end; DRIVERS: title, 1, end.
    std::vector<std::string> kinds;
    // Each row becomes a short string, T with the title, R with the number of cells or E for the
    // end, so one comparison covers the whole layout. Five balls at four to a row give R4 and R1,
    // and a section with no items still has its R0.
    for (auto& r : rows)
        kinds.push_back(r.kind == ShopData::EKind::Title ? "T:" + r.title
                        : r.kind == ShopData::EKind::End ? std::string("E")
                                                         : "R" + std::to_string(r.listGroup.size()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"T:CADDIES", "R0", "E", "T:BALLS", "R4", "R1", "E", "T:DRIVERS", "R1", "E"}));
    // Returns a pointer into rows, so rows must not be changed while a result is in use.
    auto find = [&](const std::string& id) -> const RowShopDataGroup* {
        for (auto& r : rows)
            for (auto& g : r.listGroup)
                if (g.itemId == id) return &g;
        return nullptr;
    };
    ASSERT_TRUE(find("Ball-Default") && find("Ball-1") && find("Driver-A"));
    EXPECT_TRUE(find("Ball-Default")->unlimited);
    EXPECT_EQ(find("Ball-Default")->count, "x");
    EXPECT_FALSE(find("Ball-1")->unlimited);
    EXPECT_EQ(find("Ball-1")->count, "x12");
    EXPECT_TRUE(find("Ball-1")->badge);
    EXPECT_FALSE(find("Ball-2")->badge);
    const auto* d = find("Driver-A");
    // The player has 3 of the 5 cards that level 2 needs, which gives a fill of 3 / 5 = 0.6 and no
    // upgrade yet.
    EXPECT_EQ(d->count, "3/5");
    EXPECT_EQ(d->upgradelevel, 2);
    EXPECT_FLOAT_EQ(d->upgradecount, 0.6f);
    EXPECT_FALSE(d->upgradeenable);
    // The equipped ball's slot is marked in its row, and no other row has a mark.
    int marked = 0;
    // _index is the slot of the equipped item within its own row, and negative in rows without
    // one.
    for (auto& r : rows)
        if (r._index >= 0) {
            ++marked;
            EXPECT_EQ(r.listGroup[static_cast<size_t>(r._index)].itemId, "Ball-1");
        }
    EXPECT_EQ(marked, 1);
}

TEST_F(BagTest, TheSectionButtonsJumpToTheirTitles) {
    // Five balls fill two rows, which makes the BALLS section 600 high instead of 300 and moves
    // DRIVERS down to 1160. BALLS itself starts at 430.
    for (const char* b : {"Ball-Default", "Ball-1", "Ball-2", "Ball-3", "Ball-4"}) inv->AddItem(Owned(b, "ball", 1));
    inv->AddItem(Owned("Driver-A", "driver", 3, "2"));
    auto* list = GameObject::Find("BagScroll")->GetComponent<ShopScroller>();
    ASSERT_NE(list, nullptr);
    list->LoadData();
    // Title 90, row 300, end 40: CADDIES at 0, BALLS after one row and its end, DRIVERS after two rows.
    struct Case {
        const char* title;
        float y;
    } cases[] = {{"DRIVERS", 90 + 300 + 40 + 90 + 600 + 40}, {"BALLS", 90 + 300 + 40}, {"CADDIES", 0}, {"NOTHING", 0}};
    for (auto& c : cases) {
        list->GotoIndex(c.title);
        EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, c.y) << c.title;
    }
    // The buttons above the list do the same.
    auto* button = GameObject::Find("DRIVERSButton")->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // The last case left the list at 0, so 1160 can only be the result of the click.
    button->onClick.Invoke();
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 1160);
}

TEST_F(BagTest, DriverFiguresBelowAndAtTheMaximum) {
    // ready looks at the cards alone, while CanUpgrade also needs the coins and a level below the
    // maximum. The second and third rows differ only in coins, 1200 against the price of 1500.
    struct Case {
        const char* id;
        int64_t cards;
        const char* level;
        int coins;
        const char* count;
        float fill;
        bool ready, canUpgrade;
    } cases[] = {
        {"Driver-A", 3, "2", 1200, "3/5", 0.6f, false, false},
        {"Driver-A", 5, "2", 1200, "5/5", 1.0f, true, false},  // the cards, not the coins
        {"Driver-A", 5, "2", 1500, "5/5", 1.0f, true, true},
        {"Driver-A", 1, "", 1500, "1/2", 0.5f, false, false},  // no level in the custom data: level 1
        {"Driver-Max", 3, "5", 9999, "3", 1.0f, true, false},  // at the maximum: the count alone, full bar
    };
    for (auto& c : cases) {
        // Several cases use the same driver with other counts, so the inventory is emptied before
        // each one.
        inv->ClearAll();
        inv->AddItem(Owned(c.id, "driver", c.cards, c.level));
        store->SetCoin(c.coins);
        auto u = GetDriverUpgrade(c.id);
        EXPECT_EQ(u.countText, c.count) << c.id << " " << c.cards;
        EXPECT_FLOAT_EQ(u.fill, c.fill) << c.id << " " << c.cards;
        EXPECT_EQ(u.ready, c.ready) << c.id << " " << c.cards;
        EXPECT_EQ(u.CanUpgrade(), c.canUpgrade) << c.id << " " << c.cards << " " << c.coins;
    }
}

TEST_F(BagTest, StatLinesByKind) {
    inv->AddItem(Owned("Driver-A", "driver", 3, "2"));
    // Keys and values are two texts joined with the same line breaks, so the n-th value belongs to
    // the n-th key, and a stat left out must be missing from both. Positive numbers get a plus
    // sign, and the unit depends on the stat.
    struct Case {
        const char* id;
        bool isDefault;
        const char* keys;
        const char* values;
    } cases[] = {
        // a ball other than the default leaves its empty stats out; 4.6 rounds to +5
        {"Ball-1", false, "WIND\r\nTIME", "+5 %\r\n-2 SEC"},
        // the default ball shows "--" for them
        {"Ball-Default", true, "WIND\r\nDISTANCE\r\nCONCENTRATION\r\nCOINBONUS\r\nTIME\r\nBACKSPIN\r\nBUNKERIGNORE",
         "--\r\n--\r\n--\r\n--\r\n--\r\n--\r\n--"},
        // a driver's distance is that of its level, not the catalog's value, in yards
        {"Driver-A", false, "WIND\r\nDISTANCE\r\nCONCENTRATION\r\nCOINBONUS\r\nTIME\r\nBACKSPIN\r\nBUNKERIGNORE",
         "--\r\n250Y\r\n--\r\n--\r\n--\r\n--\r\n--"},
        {"Avatar-A", false, "WIND\r\nDISTANCE\r\nCONCENTRATION\r\nCOINBONUS\r\nTIME\r\nBACKSPIN\r\nBUNKERIGNORE",
         "--\r\n--\r\n--\r\n--\r\n+5 SEC\r\n--\r\n--"},
    };
    for (auto& c : cases) {
        auto lines = GetStatLines(c.id, c.isDefault);
        EXPECT_EQ(lines.keys, c.keys) << c.id;
        EXPECT_EQ(lines.values, c.values) << c.id;
    }
}

TEST_F(BagTest, LevelUpPopupShowsTheStepFromThePreviousLevel) {
    // The driver is already at level 3 with one card left, as it is after an upgrade, so the popup
    // has to work out level 2 and its card count by itself.
    inv->AddItem(Owned("Driver-A", "driver", 1, "3"));
    GameObject* root = GameObject::Find("BagPopups");
    ASSERT_NE(root, nullptr);
    auto* popup = root->GetTransform()->Find("driverLevelUpPopup")->GetGameObject()->GetComponent<DriverLevelUp>();
    const Catalog* c = store->GetCatalog("Driver-A");
    popup->Show(*c, *c, "", nullptr, nullptr);
    ASSERT_TRUE(popup->IsShown());
    // N(2) is 5 and U, the cards left, is 1, so the count is 5 + 1 - 1 = 5 over 5 and the bar is
    // full.
    EXPECT_EQ(popup->textPreviousUpgradeCountBar->text, "5/5");  // N(2) + U - 1 over N(2)
    EXPECT_FLOAT_EQ(popup->imagePreviousUpgradeCountBar->fillAmount, 1.0f);
    EXPECT_EQ(popup->textPreviousLevel->text, "2");
    EXPECT_EQ(popup->textDescLevel->text, "Lv.3");
    EXPECT_EQ(popup->textDistanceMin->text, "250Y");
    EXPECT_EQ(popup->textDistanceMax->text, "262Y");
    // The gap is the difference between the two distances, 262 - 250 = 12.
    EXPECT_EQ(popup->textDistanceGap->text, "+12");
    EXPECT_FLOAT_EQ(popup->imageGageHandle->fillAmount, 0.0f);
    EXPECT_FLOAT_EQ(popup->fillAmountendValue, 0.25f);
    // Show leaves the gauge at 0 and only sets its target. The gauge moves once StartGage is
    // called, and 1.2 s of frames must be enough for it to arrive at 0.25.
    popup->StartGage();
    engine.RunFor(1.2f);
    EXPECT_FLOAT_EQ(popup->imageGageHandle->fillAmount, 0.25f);
}

TEST_F(BagTest, ATapOnACellWhoseItemMovedReloadsInsteadOfOpeningAnotherItem) {
    inv->AddItem(Owned("Ball-2", "ball", 1));
    inv->AddItem(Owned("Ball-3", "ball", 1));
    GameObject* bag = GameObject::Find("bag");
    auto* list = bag->GetTransform()->Find("BagScroll")->GetGameObject()->GetComponent<ShopScroller>();
    // The list now holds both balls in one row, Ball-2 in slot 0 and Ball-3 in slot 1. It is not
    // reloaded after the removal below, so its cells no longer match the inventory.
    list->LoadData();
    // Ball-2 goes: index 0 now holds Ball-3, which the cell built for Ball-2 must not open.
    inv->DelItem("ball", "Ball-2");
    // The loop keeps the last row of the ball category, which is the one with the cells, since two
    // balls fit into a single row.
    int row = -1;
    for (size_t r = 0; r < list->_data.size(); ++r)
        if (list->_data[r].eCategory == C::ball) row = static_cast<int>(r);
    ASSERT_GE(row, 0);
    list->CellViewSelected(row, 0);
    GameObject* popup = GameObject::Find("BagPopups")->GetTransform()->Find("itemPopup")->GetGameObject();
    // The tap on slot 0 must open nothing, neither the removed Ball-2 nor the Ball-3 that took its
    // index.
    EXPECT_FALSE(popup->ActiveSelf());
    // The rows are checked after one more frame, so the reload may take place in the frame that
    // follows the tap.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(list->_data[static_cast<size_t>(row)].listGroup.size(), 1u);
    EXPECT_EQ(list->_data[static_cast<size_t>(row)].listGroup[0].itemId, "Ball-3");
}

}  // namespace
