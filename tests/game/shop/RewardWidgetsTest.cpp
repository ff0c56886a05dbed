// The box widgets and the reward-box screen as the main scene builds them, with the player store's
// state set by hand and the UTC clock fixed (no backend: claims need a signed-in client).
#include <gtest/gtest.h>

#include <filesystem>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UtcClock.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/InterfaceManager.h"
#include "tests/game/shop/CatalogRows.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using golf::test::Catalog;
using golf::test::Instance;
using golf::test::Bundle;
using golf::test::Item;
using nlohmann::json;

namespace {

// The parsed value is used without a check, so the text must be a valid date and time.
UtcMs At(const std::string& text) { return *account::ParseDateTime(text); }


// Builds the main scene under a fixed clock of 10:00 UTC, so each remaining time in the tests can
// be worked out by hand. The tests set the store's state and then call a widget's UpdateTick
// themselves instead of waiting for its next turn.
class RewardWidgetsTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        // Fixed before the scene loads, so the widgets already see this time when they are built.
        UtcClock::Fix(At("2026-12-27T10:00:00Z"));
        LoadMainScene("golf-shop-widgets");
        if (HasFatalFailure()) return;
        ui = InterfaceManager::Existing();
        ASSERT_TRUE(ui);
    }
    void TearDown() override {
        // The fixed time is shared by the whole process and would otherwise stay in force for the
        // tests that run later.
        UtcClock::Release();
        MainSceneFixture::TearDown();
    }
    // Gives null when the scene has no object of that name, so callers assert on the result before
    // using it.
    template <class T>
    T* Widget(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // A child that does not exist counts as not active, so an expected false does not tell a
    // hidden child from an absent one.
    static bool Active(GameObject* root, const std::string& child) {
        auto* t = root->GetTransform()->Find(child);
        return t && t->GetGameObject()->ActiveSelf();
    }
    static std::string TextOf(GameObject* root, const std::string& path) {
        Transform* t = root->GetTransform();
        size_t start = 0;
        while (t && start <= path.size()) {
            size_t end = path.find('/', start);
            t = t->Find(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        auto* text = t ? t->GetGameObject()->GetComponent<Text>() : nullptr;
        return text ? text->text : "<none>";
    }

    InterfaceManager* ui = nullptr;
};

TEST_F(RewardWidgetsTest, SlotLooksTimersAndThePassedEndTurningOpenLocally) {
    auto* slot = Widget<RewardBox>("Slot1");
    ASSERT_NE(slot, nullptr);
    GameObject* go = slot->GetGameObject();
    // The slot's state is either a word or the time its unlocking ends. At 10:00 the end 10:25:30
    // leaves 25.5 minutes, shown as 26, and 11:00:30 leaves 60.5, shown as 1 and 00. Hours run on
    // past a day, up to 26 here. The prices fit one jewel for each started ten minutes: 60.5
    // minutes cost 7, 25.5 cost 3 and 1560 cost 156.
    struct Case {
        std::string state;
        bool none, box, open, unlockButton, timerButton;
        const char* hour;
        const char* minute;
        const char* price;
    } cases[] = {
        {"none", true, false, false, false, false, "", "", ""},
        {"unlock", false, true, false, true, false, "", "", ""},
        {"open", false, false, true, false, false, "", "", ""},
        {"2026-12-27T11:00:30Z", false, true, false, false, true, "1", "00", "7"},
        {"2026-12-27T10:25:30Z", false, true, false, false, true, "0", "26", "3"},
        {"2026-12-28T12:00:00Z", false, true, false, false, true, "26", "00", "156"},
    };
    for (auto& c : cases) {
        store->SetRewardBox(0, c.state);
        slot->UpdateTick();
        EXPECT_EQ(Active(go, "None"), c.none) << c.state;
        EXPECT_EQ(Active(go, "Box"), c.box) << c.state;
        EXPECT_EQ(Active(go, "Open"), c.open) << c.state;
        // The two buttons are children of Box, so they are looked at only in the states that show
        // it.
        if (c.box) {
            EXPECT_EQ(Active(go->GetTransform()->Find("Box")->GetGameObject(), "UnlockButton"), c.unlockButton) << c.state;
            EXPECT_EQ(Active(go->GetTransform()->Find("Box")->GetGameObject(), "TimerButton"), c.timerButton) << c.state;
        }
        if (c.timerButton) {
            EXPECT_EQ(TextOf(go, "Box/TimerButton/Hour"), c.hour) << c.state;
            EXPECT_EQ(TextOf(go, "Box/TimerButton/Min"), c.minute) << c.state;
            EXPECT_EQ(TextOf(go, "Box/TimerButton/Jewelry"), c.price) << c.state;
        }
    }
    // An end time already passed: "open" here, without asking the backend.
    store->SetRewardBox(0, "2026-12-27T09:59:59Z");
    // One second past the end is enough. The store's own value changes as well, not just the look
    // of the slot.
    slot->UpdateTick();
    EXPECT_EQ(store->GetRewardBox(0), "open");
    EXPECT_TRUE(Active(go, "Open"));
    EXPECT_EQ(PlayerData::PendingRequests(), 0);
    // A slot beyond the store's list shows the empty look.
    slot->RewardBoxIndex = 7;
    slot->UpdateTick();
    EXPECT_TRUE(Active(go, "None"));
}

TEST_F(RewardWidgetsTest, ASlotOutsideTheStoresFourShowsEmptyAndSendsNothing) {
    // The valid indices are 0 to 3, so these are one below, the first one above and one far above.
    for (int index : {-1, 4, 99}) {
        GameObject* go = GameObject::Create("StraySlot");
        GameObject* none = GameObject::Create("None", go->GetTransform());
        // Hidden at first, so that UpdateTick has to be what shows it.
        none->SetActive(false);
        auto* slot = go->AddComponent<RewardBox>();
        slot->RewardBoxIndex = index;
        // The empty look is the only part this slot is given, so the update must manage without
        // the box, the open look and the buttons.
        slot->gameObjectNone = Ref<GameObject>(none);
        slot->UpdateTick();
        EXPECT_TRUE(none->ActiveSelf()) << index;
        // The capture begins after UpdateTick, so the message must come from one of the three
        // calls below.
        LogCapture log;
        // Compared with the count before the calls instead of with zero, so only a request sent by
        // this slot would fail the check.
        const int pending = PlayerData::PendingRequests();
        slot->OnUnlockButtonClickForce();
        slot->TimeClearRewardBox();
        slot->OnOpenButtonClick();
        EXPECT_EQ(PlayerData::PendingRequests(), pending) << index;
        EXPECT_TRUE(log.Contains("[RewardBox] no slot " + std::to_string(index))) << index;
        GameObject::Destroy(go);
    }
}

TEST_F(RewardWidgetsTest, DetailPopupShowsOnlyWhileAnotherSlotUnlocksAndPricesItsPage) {
    auto* slot = Widget<RewardBox>("Slot2");
    auto* popup = ui->GetPopupComponent<FourRewardPopup>("fourRewardPopup");
    ASSERT_TRUE(slot && popup);
    // The first slot is still unlocking, with 59.5 minutes left, while the second waits to be
    // unlocked. That is the situation in which the unlock button opens the popup instead of
    // starting.
    store->SetRewardBox(0, "2026-12-27T10:59:30Z");
    store->SetRewardBox(1, "unlock");
    slot->OnUnlockButtonClick();
    EXPECT_TRUE(popup->IsDisplayed());
    EXPECT_EQ(PlayerData::PendingRequests(), 0);  // nothing is sent until the player confirms
    // Pages are counted from 0 like the slots, so Slot2 has page 1. Its notice must be on because
    // the other slot is busy.
    GameObject* page2 = popup->listFourRewardUIs[1].page.Get();
    EXPECT_TRUE(page2->ActiveSelf());
    EXPECT_FALSE(popup->listFourRewardUIs[0].page->ActiveSelf());
    EXPECT_TRUE(popup->listFourRewardUIs[1].notice->ActiveSelf());
    popup->Hide(false);
    // The unlocking slot's page: its time and price.
    popup->Show(0, Widget<RewardBox>("Slot1"));
    // 59.5 minutes round up to a full hour, which carries into the hours instead of reading "0H
    // 60M". The price is 5.95 tens of minutes, rounded up to 6.
    EXPECT_EQ(popup->listFourRewardUIs[0].textTimer->text, "1H 00M");
    EXPECT_EQ(popup->listFourRewardUIs[0].textJewelry->text, "6");
    EXPECT_EQ(popup->ShownPrice(0), 6);
    // A page that does not exist changes nothing.
    popup->Hide(false);
    // The pages are 0 to 3, so 4 is the first one past the end. The popup was hidden just before,
    // so a wrong show would be seen.
    popup->Show(4, slot);
    EXPECT_FALSE(popup->IsDisplayed());
}

TEST_F(RewardWidgetsTest, FreeBoxLockedWithTheWindowsCountdownThenReady) {
    auto* box = Widget<FreeBox>("FreeBox");
    ASSERT_NE(box, nullptr);
    GameObject* go = box->GetGameObject();
    store->SetFreeBoxUpdateTime("2026-12-27T03:00:00Z");  // taken in the window 00:00-12:00
    // The box taken at 03:00 is locked until the window ends at 12:00. With 30 seconds left the
    // timer still reads one minute, and the box is ready only once the clock is past noon.
    struct Case {
        const char* now;
        bool ready;
        const char* timer;
    } cases[] = {
        {"2026-12-27T10:00:00Z", false, "2h 0m"},
        {"2026-12-27T11:59:30Z", false, "0h 1m"},
        {"2026-12-27T12:00:00Z", false, "0h 0m"},  // the instant itself still belongs to the window
        {"2026-12-27T12:00:01Z", true, nullptr},
    };
    for (auto& c : cases) {
        // Only the clock moves from case to case, while the stored time of the last claim stays
        // the same.
        UtcClock::Fix(At(c.now));
        box->UpdateTick();
        EXPECT_EQ(Active(go, "Unlock"), c.ready) << c.now;
        EXPECT_EQ(Active(go, "Lock"), !c.ready) << c.now;
        EXPECT_EQ(Active(go, "Count"), c.ready) << c.now;
        if (c.timer) {
            EXPECT_EQ(TextOf(go, "Lock/Timer"), c.timer) << c.now;
        }
    }
    // Not signed in: a tap sends nothing.
    box->OnReceiveButtonClick();
    EXPECT_EQ(PlayerData::PendingRequests(), 0);
}

TEST_F(RewardWidgetsTest, RewardPointBoxCountGaugeAndTimer) {
    auto* box = Widget<RewardPointBox>("RewardPointBox");
    ASSERT_NE(box, nullptr);
    // The count shows the real number of points even above the ten needed, while the gauge stops
    // at full: 12 points read "12/10" with a fill of 1.0, and 9 give 0.9. A time already past
    // replaces the countdown with the box's title, and 59 minutes and 1 second read as a full
    // hour.
    struct Case {
        int points;
        const char* until;
        const char* count;
        float gauge;
        const char* timer;
    } cases[] = {
        {9, "2026-12-27T09:00:00Z", "9/10", 0.9f, "REWARD BOX"},
        {10, "2026-12-27T13:00:30Z", "10/10", 1.0f, "3H 0M"},
        {12, "2026-12-27T10:00:30Z", "12/10", 1.0f, "0H 1M"},
        {0, "2026-12-27T10:59:01Z", "0/10", 0.0f, "1H 0M"},
    };
    for (auto& c : cases) {
        // The points are stored as text, which is why the number is converted first.
        store->SetRewardPointBox(std::to_string(c.points));
        store->SetRewardPointBoxUpdateTime(c.until);
        box->UpdateTick();
        EXPECT_EQ(box->textCount->text, c.count);
        EXPECT_FLOAT_EQ(box->imageGage->fillAmount, c.gauge) << c.points;
        EXPECT_EQ(box->textTimer->text, c.timer) << c.points;
    }
    // Text that is not a number reads as 0 points instead of failing.
    store->SetRewardPointBox("seven");
    EXPECT_EQ(store->GetRewardPoint(), 0);
}

// Adds what the reward screen reads while it opens cards: bundles to show, an owned driver for the
// upgrade bar and a coin balance. The screen itself comes from the interface manager, and Tap
// drives it step by step.
class RewardScreenTest : public RewardWidgetsTest {
protected:
    void SetUp() override {
        RewardWidgetsTest::SetUp();
        // Every bundle here holds one kind of content. "Not-A-Bundle" does have a catalog row but
        // no bundle in it, so it tests another way of being skipped than an id with no row at all.
        store->OnCompleteGetCatalogItems({
            Bundle("Bundle-Coin-500", "currency", {}, {{"GC", 500}}),
            Bundle("Bundle-Jewel-20", "currency", {}, {{"GJ", 20}}),
            Bundle("Bundle-Ball-A", "ball", {"Ball-A", "Ball-A", "Ball-A"}),
            Bundle("Bundle-Driver-D", "driver", {"Driver-D"}),
            Item("Ball-A", "ball", R"({"grade":"t2"})"),
            Item("Driver-D", "driver", R"({"grade":"t3","upgradelevelcount-2":"10"})"),
            Item("Not-A-Bundle", "ball", "{}"),
        });
        engine::backend::ItemInstance d;
        d.ItemId = "Driver-D";
        d.ItemInstanceId = "d1";
        d.ItemClass = "driver";
        // Twelve cards at level 2, against the 10 that "upgradelevelcount-2" asks for, give the
        // bar text "12/10".
        d.RemainingUses = 12;
        d.CustomData["upgradelevel"] = "2";
        InventoryArchive::Instance()->AddItem(d);
        // The coin card counts up to this balance, not to the amount found in the box.
        store->SetCoin(12000);
        screen = ui->GetUIComponent<RewardBoxScreen>("rewardBox");
        ASSERT_NE(screen, nullptr);
    }
    // A tap anywhere, then frames enough for the step it starts.
    void Tap(float seconds = 0.7f) {
        // The position hardly matters, because the screen takes a tap anywhere. The time decides
        // how far the step gets before the checks.
        engine::Input::InjectTap({540, 960});
        engine.RunFor(seconds);
    }
    RewardBoxScreen* screen = nullptr;
};

TEST_F(RewardScreenTest, CardsFromTheEndSkippingUnknownIdsThenSummaryAndBackToTheScreenBefore) {
    ASSERT_EQ(ui->DisplayedScreenName(), "home");
    // The ids are opened from the last to the first, so the driver comes first and the coins come
    // last, with the two unusable ids between them.
    screen->OnDrawScreen({"Bundle-Coin-500", "Missing-Id", "Not-A-Bundle", "Bundle-Driver-D"}, EBoxType::Silver, nullptr);
    EXPECT_EQ(ui->DisplayedScreenName(), "rewardBox");
    EXPECT_TRUE(GameObject::Find("home")->ActiveSelf());  // over the current screen
    Tap(0.05f);                                            // before it has landed: ignored
    EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Landing);
    engine.RunFor(0.6f);
    ASSERT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Waiting);

    Tap(2.0f);  // the driver card, counted up
    ASSERT_EQ(screen->Revealed().size(), 1u);
    EXPECT_EQ(screen->Revealed()[0], "Bundle-Driver-D");
    // The number of ids still to open: four less the driver. The unusable ids are included until
    // their turn comes.
    EXPECT_EQ(screen->cardAmountText->text, "3");
    EXPECT_EQ(screen->driverCountbarAmountText->text, "12/10");
    EXPECT_FLOAT_EQ(screen->imageDriverCountbar->fillAmount, 1.0f);
    EXPECT_EQ(screen->upgradeText->text, "UPGRADE AVAILABLE");
    EXPECT_TRUE(screen->upgradeNote->ActiveSelf());  // 12 cards reach the 10 needed

    LogCapture log;
    // Each unusable id uses up one tap and adds nothing to the revealed list, but the screen must
    // be ready for the next tap afterwards.
    Tap();  // "Not-A-Bundle": logged and skipped, taps count again
    Tap();  // "Missing-Id": the same
    EXPECT_EQ(screen->Revealed().size(), 1u);
    EXPECT_TRUE(log.Contains("Find Not Catalog Item : Not-A-Bundle"));
    EXPECT_TRUE(log.Contains("Find Not Catalog Item : Missing-Id"));
    Tap(2.0f);  // the coins
    ASSERT_EQ(screen->Revealed().size(), 2u);
    EXPECT_EQ(screen->itemAmountText->text, "X500");
    // The amount found is 500, while the bar shows the whole balance of 12,000.
    EXPECT_EQ(screen->countbarAmountText->text, "12,000");
    EXPECT_EQ(screen->cardAmountText->text, "0");

    Tap(1.5f);  // the summary: two cards in the last row
    EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Summary);
    auto* grid = screen->resultCardList.Get();
    // Only the cards that were revealed reach the summary, so the four ids leave two. They stand
    // in the last row, list index 1, in the order they were opened.
    EXPECT_EQ(grid->cardCount, 2);
    EXPECT_EQ(grid->listCellView[1]->cellIndex, 2);
    EXPECT_EQ(grid->listCellView[1]->arrCardInfo[0].textItemTitle->text, "DRIVER");
    EXPECT_EQ(grid->listCellView[1]->arrCardInfo[1].textItemTitle->text, "COIN");
    EXPECT_TRUE(grid->listCellView[1]->arrCardInfo[1].CardObject->ActiveSelf());
    // The two cards stand centred in their row, at the row's spacing.
    auto xOf = [&](int row, int place) {
        return grid->listCellView[static_cast<size_t>(row)]->arrCardInfo[static_cast<size_t>(place)].parentObj
            ->GetComponent<RectTransform>()->anchoredPosition.x;
    };
    // Opposite positions 250 apart put the two cards at -125 and 125 around the middle of the row.
    EXPECT_FLOAT_EQ(xOf(1, 0), -xOf(1, 1));
    EXPECT_FLOAT_EQ(xOf(1, 1) - xOf(1, 0), 250);

    Tap(1.0f);  // leaves, and the screen before comes back
    EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Hidden);
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
    EXPECT_EQ(ui->DisplayedScreenName(), "home");
    EXPECT_TRUE(GameObject::Find("home")->ActiveSelf());
    Tap(0.2f);  // a tap after hiding does nothing
    EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Hidden);
}

TEST_F(RewardScreenTest, ATapDuringTheCountUpEndsItAndOpensTheNextCard) {
    screen->OnDrawScreen({"Bundle-Coin-500", "Bundle-Driver-D"}, EBoxType::Bronze, nullptr);
    engine.RunFor(0.6f);
    // 0.8 seconds must land inside the count. The ASSERT_NE below proves it, since with the count
    // already finished the next tap would show nothing about ending it early.
    Tap(0.8f);  // the driver card has grown in and its bar started counting
    ASSERT_EQ(screen->Revealed().size(), 1u);
    ASSERT_NE(screen->driverCountbarAmountText->text, "12/10");
    // One tap does two things: it sets the bar to its final text and moves on, so no extra tap is
    // needed for the coins.
    Tap(0.05f);  // before the count ended: it ends at its target, and the next card opens
    EXPECT_EQ(screen->driverCountbarAmountText->text, "12/10");
    engine.RunFor(1.0f);
    ASSERT_EQ(screen->Revealed().size(), 2u);
    EXPECT_EQ(screen->Revealed()[1], "Bundle-Coin-500");
    // The coin card is of its own kind and target: no driver bar, the coin balance counted.
    EXPECT_EQ(screen->itemType, EItemType::Coin);
    EXPECT_FALSE(screen->driverCountbarObj->ActiveSelf());
    // The target must be the coin balance. A value left over from the driver's interrupted count
    // would be far smaller.
    EXPECT_EQ(screen->maxCountbarCount, 12000);
}

TEST_F(RewardScreenTest, SummaryShrinksFromTheThirdCardAndAResetRestoresIt) {
    auto* grid = screen->resultCardList.Get();
    auto* rect = grid->GetComponent<RectTransform>();
    // The starting position is kept because the shift is checked relative to it, and again after
    // the reset.
    const Vector2 before = rect->anchoredPosition;
    screen->OnDrawScreen({"Bundle-Ball-A", "Bundle-Jewel-20", "Bundle-Coin-500"}, EBoxType::Gold, nullptr);
    engine.RunFor(0.6f);
    // One tap for each of the three cards. The grid already has its final size and places after
    // the third, before the summary opens.
    for (int i = 0; i < 3; ++i) Tap(1.5f);
    EXPECT_EQ(screen->Revealed(), (std::vector<std::string>{"Bundle-Coin-500", "Bundle-Jewel-20", "Bundle-Ball-A"}));
    // The third card brings the first row into use, so the whole grid shrinks to 0.8 and moves up
    // by 152 to make room.
    EXPECT_FLOAT_EQ(grid->GetTransform()->LocalScale().x, 0.8f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, before.y + 152);
    // the third card in the first row, the first two in the last
    EXPECT_EQ(grid->listCellView[0]->arrCardInfo[0].textItemTitle->text, "BALL");
    EXPECT_EQ(grid->listCellView[1]->arrCardInfo[0].textItemTitle->text, "COIN");
    EXPECT_EQ(grid->listCellView[1]->arrCardInfo[1].textItemTitle->text, "JEWELRY");
    // One card alone in the first row stands in its middle.
    EXPECT_FLOAT_EQ(grid->listCellView[0]->arrCardInfo[0].parentObj->GetComponent<RectTransform>()->anchoredPosition.x, 0);
    // The reveal: card 3 at once, then 1 and 2 half a second apart.
    engine::Input::InjectTap({540, 960});
    engine.RunFor(0.1f);
    EXPECT_TRUE(grid->listCellView[0]->arrCardInfo[0].CardObject->ActiveSelf());
    EXPECT_FALSE(grid->listCellView[1]->arrCardInfo[0].CardObject->ActiveSelf());
    engine.RunFor(0.5f);
    EXPECT_TRUE(grid->listCellView[1]->arrCardInfo[0].CardObject->ActiveSelf());
    EXPECT_FALSE(grid->listCellView[1]->arrCardInfo[1].CardObject->ActiveSelf());
    engine.RunFor(0.5f);
    EXPECT_TRUE(grid->listCellView[1]->arrCardInfo[1].CardObject->ActiveSelf());
    // Leaving the summary undoes the scale and the shift. Without that, the next box would begin
    // from the shrunken grid and be moved again.
    Tap(1.0f);
    EXPECT_FLOAT_EQ(grid->GetTransform()->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, before.y);
    // A row emptied and given a driver card shows only the driver's picture place.
    screen->OnDrawScreen({"Bundle-Driver-D"}, EBoxType::Bronze, nullptr);
    engine.RunFor(0.6f);
    Tap(1.5f);
    auto& place = grid->listCellView[1]->arrCardInfo[0];
    EXPECT_TRUE(place.itemImage[0]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(place.itemImage[1]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(place.itemImage[2]->GetGameObject()->ActiveSelf());
}

TEST_F(RewardScreenTest, ClaimRepliesApplyGrantsOnlyForTheirOwnAction) {
    ScriptResult r;
    // A claim reply with one grant for each way of handling them. A plain item goes into the
    // inventory, a bundle with contents and a currency bundle go to the reward screen, and a grant
    // of class "drop" goes to neither.
    r.FunctionResult = {
        {"result", "ok"},
        {"action", "FreeBox"},
        {"userData", {{"Data", {{"FreeBox-UpdateTime", {{"Value", "2026-12-27T10:00:00.000Z"}}}}}}},
        {"rewardbox",
         {{"result", "ok"},
          {"ItemGrantResults",
           {{{"ItemId", "Ball-A"}, {"ItemInstanceId", "b1"}, {"ItemClass", "ball"}, {"RemainingUses", 3}},
            {{"ItemId", "Bundle-Ball-A"}, {"ItemInstanceId", "x1"}, {"ItemClass", "ball"}, {"BundleContents", {"Ball-A"}}},
            {{"ItemId", "Empty-Pack"}, {"ItemInstanceId", "x2"}, {"ItemClass", "ball"}, {"BundleContents", json::array()}},
            {{"ItemId", "Drop-1"}, {"ItemInstanceId", "x3"}, {"ItemClass", "drop"}},
            {{"ItemId", "Bundle-Coin-500"}, {"ItemInstanceId", "x4"}, {"ItemClass", "currency"}}}},
          {"VirtualCurrency", {{"GC", 500}}}}},
    };
    // The reply names only the coin balance, so this amount shows that a currency it leaves out
    // keeps its value.
    store->SetJewelry(33);
    // Another box's reply changes nothing here.
    EXPECT_FALSE(ApplyRewardBoxClaim(r, "RewardPointBox", EBoxType::Gold));
    EXPECT_EQ(store->GetCoin(), 12000);
    EXPECT_TRUE(ApplyRewardBoxClaim(r, "FreeBox", EBoxType::Silver));
    // The reply's currency value replaces the balance: 12000 becomes 500, not 12500.
    EXPECT_EQ(store->GetCoin(), 500);
    EXPECT_EQ(store->GetJewelry(), 33);
    EXPECT_TRUE(store->isInitFreeBoxUpdateTime);
    // The claim time in the reply equals the fixed clock, so the box was taken in the current
    // window and is not ready.
    EXPECT_FALSE(store->CheckFreeBox());
    auto* inv = InventoryArchive::Instance();
    ASSERT_NE(inv->GetItem("Ball-A"), nullptr);
    // An item granted by a claim is also marked with a badge.
    EXPECT_TRUE(inv->IsBadge("Ball-A"));
    EXPECT_NE(inv->GetItem("Empty-Pack"), nullptr);  // empty contents count as none
    EXPECT_EQ(inv->GetItem("Drop-1"), nullptr);
    // Only the two bundles are handed to the screen, in the order of the reply. The plain ball and
    // the empty pack went to the inventory without a card.
    EXPECT_EQ(screen->itemIdList, (std::vector<std::string>{"Bundle-Ball-A", "Bundle-Coin-500"}));
    EXPECT_EQ(ui->DisplayedScreenName(), "rewardBox");
}

}  // namespace
