/*
 * Checks how the inventory stores items and how it uses up balls. Items enter through AddItem and
 * are read back by category, index or id. A consumption goes out through consumeSender, which the
 * tests replace with a recorder, and then waits under the ball's instance id until
 * OnCompleteConsumeItem or OnFailedConsumeItem is called by hand. That makes the order of request
 * and answer explicit, with no backend involved.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/account/InventoryArchive.h"

using namespace golf;
using Item = engine::backend::ItemInstance;

namespace {
// The item id names the kind of item and the instance id one owned piece of it. Two pieces can
// share the first, while the archive replaces by the second.
Item Make(const std::string& id, const std::string& instance, const std::string& cls, int uses = 1) {
    Item i;
    i.ItemId = id;
    i.ItemInstanceId = instance;
    i.ItemClass = cls;
    i.RemainingUses = uses;
    return i;
}

// The engine has to be declared before inv: members are initialised in order of declaration, and
// inv's initialiser already creates a game object.
class InventoryTest : public ::testing::Test {
protected:
    engine::Engine engine;
    InventoryArchive* inv = engine::GameObject::Create("Inv")->AddComponent<InventoryArchive>();
};
}  // namespace

// Items are added out of order, B, C, A, and come back sorted by item id. Adding an instance id
// that is already there overwrites the entry instead of lengthening the list.
TEST_F(InventoryTest, ListsStaySortedAndSameInstancesAreReplacedInPlace) {
    inv->AddItem(Make("Driver-B", "i2", "driver"));
    inv->AddItem(Make("Driver-C", "i3", "driver"));
    inv->AddItem(Make("Driver-A", "i1", "driver"));
    ASSERT_EQ(inv->GetCount(ItemDefine::ECategory::driver), 3);
    EXPECT_EQ(inv->GetItemIndex(ItemDefine::ECategory::driver, 0)->ItemId, "Driver-A");
    EXPECT_EQ(inv->GetItemIndex(ItemDefine::ECategory::driver, 2)->ItemId, "Driver-C");
    // the same instance again replaces it where it stands
    Item upgraded = Make("Driver-B", "i2", "driver");
    // The upgrade level is read from this text entry of the item's custom data.
    upgraded.CustomData["upgradelevel"] = "4";
    inv->AddItem(upgraded);
    EXPECT_EQ(inv->GetCount(ItemDefine::ECategory::driver), 3);
    EXPECT_EQ(inv->GetItemIndex(ItemDefine::ECategory::driver, 1)->ItemId, "Driver-B");
    EXPECT_EQ(inv->GetItemUpgradeLevel("Driver-B"), 4);
    // another instance of the same id is kept beside it
    inv->AddItem(Make("Driver-B", "i9", "driver"));
    EXPECT_EQ(inv->GetCount(ItemDefine::ECategory::driver), 4);
    EXPECT_EQ(inv->GetItem("Driver-B")->ItemInstanceId, "i2");  // the first in list order
    // what is never stored
    Item bundle = Make("Pack", "i5", "ball");
    // A non-empty BundleContents is what makes this a bundle; its class "ball" would otherwise be
    // stored. The count stays at the four drivers after all three refused items.
    bundle.BundleContents = {"Ball-1"};
    inv->AddItem(bundle);
    inv->AddItem(Make("Coins", "i6", "currency"));
    inv->AddItem(Make("Drop", "i7", "drop"));
    EXPECT_EQ(inv->GetCount(), 4);
    // indices outside the list, and upgrade levels that are not numbers
    EXPECT_EQ(inv->GetItemIndex(ItemDefine::ECategory::driver, -1), nullptr);
    EXPECT_EQ(inv->GetItemIndex(ItemDefine::ECategory::driver, 4), nullptr);
    // The stored 4 is overwritten by text that is no number, and the level falls back to 1, not to
    // the earlier value. An id that is not owned gives 1 as well.
    upgraded.CustomData["upgradelevel"] = "four";
    inv->AddItem(upgraded);
    EXPECT_EQ(inv->GetItemUpgradeLevel("Driver-B"), 1);
    EXPECT_EQ(inv->GetItemUpgradeLevel("Nothing"), 1);
}

// ConsumeItemBall answers whether a request was sent, not whether the ball was used. A second call
// for a waiting ball and a call for a ball that is not owned both return false and send nothing.
TEST_F(InventoryTest, BallConsumptionOnePendingAtATimeAndAFailureFreesIt) {
    std::vector<std::string> sent;
    inv->consumeSender = [&](const std::string& id, int) { sent.push_back(id); };
    inv->AddItem(Make("Ball-X", "b1", "ball", 1));
    inv->AddBadge("Ball-X");
    std::string done;
    EXPECT_TRUE(inv->ConsumeItemBall("Ball-X", 1, [&](const std::string& id) { done = id; }));
    EXPECT_FALSE(inv->ConsumeItemBall("Ball-X", 1, nullptr));  // still waiting: nothing sent
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(inv->ConsumeItemBall("Ball-None", 1, nullptr));
    // a failed request removes its pending entry, so the ball can be used again
    inv->OnFailedConsumeItem("b1");
    EXPECT_TRUE(inv->ConsumeItemBall("Ball-X", 1, [&](const std::string& id) { done = id; }));
    EXPECT_EQ(sent.size(), 2u);
    // the last use: the callback first, then the ball and its badge go
    inv->OnCompleteConsumeItem({"b1", 0});
    EXPECT_EQ(done, "Ball-X");
    EXPECT_EQ(inv->GetBallCount(), 0);
    EXPECT_FALSE(inv->IsBadge("Ball-X"));
}

// A failed consumption is handled by its error code. When the backend says that the item or its
// uses are gone, the local ball is removed as if the last use had succeeded; otherwise a ball the
// backend no longer knows could be chosen again and again. Other failures leave the ball and drop
// just the waiting entry.
TEST_F(InventoryTest, ARefusalThatSaysTheBallIsGoneUsesItUpAndAnyOtherFreesIt) {
    using engine::backend::ErrorCodes;
    struct Case {
        int code;
        std::optional<int64_t> uses;
        bool usedUp;
    } cases[] = {
        {static_cast<int>(ErrorCodes::ItemNotFound), 3, true},
        {static_cast<int>(ErrorCodes::NotEnoughUses), 1, true},
        {static_cast<int>(ErrorCodes::NotEnoughUses), std::nullopt, false},  // a ball without a count is never used up
        {0, 2, false},                                                       // no answer (time-out, lost link)
        {static_cast<int>(ErrorCodes::AccountNotFound), 2, false},
    };
    for (const auto& c : cases) {
        inv->ClearAll();
        // A row whose ball is freed sends a second request at its end and leaves that waiting.
        // Without this line the next row's request for the same instance "y1" would be turned
        // down.
        inv->dicConsumeItems.clear();
        Item ball = Make("Ball-Y", "y1", "ball");
        ball.RemainingUses = c.uses;
        inv->AddItem(ball);
        inv->AddBadge("Ball-Y");
        std::vector<std::string> sent, done;
        inv->consumeSender = [&](const std::string& id, int) { sent.push_back(id); };
        ASSERT_TRUE(inv->ConsumeItemBall("Ball-Y", 1, [&](const std::string& id) { done.push_back(id); }));
        inv->OnFailedConsumeItem("y1", c.code);
        const std::string what = std::to_string(c.code) + (c.uses ? " with a count" : " without a count");
        if (c.usedUp) {
            EXPECT_EQ(done, std::vector<std::string>{"Ball-Y"}) << what << ": the caller hears of it as of a last use";
            EXPECT_EQ(inv->GetBallCount(), 0) << what;
            EXPECT_FALSE(inv->IsBadge("Ball-Y")) << what;
        } else {
            EXPECT_TRUE(done.empty()) << what;
            EXPECT_EQ(inv->GetBallCount(), 1) << what;
            // The accepted second request proves that the waiting entry is gone, which an
            // unchanged ball count alone would not show.
            EXPECT_TRUE(inv->ConsumeItemBall("Ball-Y", 1, nullptr)) << what << ": the ball can be used again";
            EXPECT_EQ(sent.size(), 2u) << what;
        }
    }
}
