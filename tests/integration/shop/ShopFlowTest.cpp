// The box widgets and the reward-box screen in the client's main scene against a real backend
// started as a process with its clock injected: a guest signs in through the login popup, the
// start-up load runs, and every claim, unlock and open is the backend's to decide. Screenshots go
// to GOLF_SHOTS_DIR when it is set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UtcClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/BagList.h"
#include "game/shop/BallPopup.h"
#include "game/shop/CoinPopup.h"
#include "game/shop/LeaderboardList.h"
#include "game/shop/LeaderboardScreen.h"
#include "game/shop/ShopCard.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/InterfaceManager.h"
#include "engine/platform/Adverts.h"
#include "tests/integration/account/AccountProcesses.h"

using namespace engine;
using namespace golf;
using golf::account::test::Backend;
using golf::account::test::TestDir;

namespace {

// Runs the client's engine inside the test process against a backend in a process of its own.
// SetUp takes a new guest through login, the first load and the first free box, so a test begins
// on the home screen with that box already taken. Tests change the backend's state through Admin,
// let the store reload it, tap, wait with Settled until the requests are answered, and then
// compare widgets, store and backend. Widgets change as frames run, so RunFor or Step has to come
// before a look at a timer or an animation.
class ShopFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir(std::string("shop-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        backend = std::make_unique<Backend>((dir / "b.db").string());
        ASSERT_GT(backend->Port(), 0);
        // The data folder, the backend address, the screen size and the clock are all put in place
        // before MainScene is loaded, so that the client starts with them.
        DataFolder::SetPath((dir / "phone").string());
        std::filesystem::create_directories(dir / "phone");
        AccountConfig::Current().backend.host = "127.0.0.1";
        AccountConfig::Current().backend.port = backend->Port();
        Screen::Reset();
        // The interface is laid out at 1080 by 1920 and drawn at half that size. Taps use layout
        // units, so {540, 960} is the middle of the screen.
        UIScreen::SetSize(1080, 1920);
        renderer = engine.GetOrAddSystem<SoftwareRenderer>();
        renderer->SetSize(540, 960);
        // With automatic rendering off, the many frames stepped by the tests are not drawn; Shot
        // asks for a picture when one is wanted.
        renderer->SetAutoRender(false);
        SetClock("2026-12-27T10:00:00.000Z");
        // No advert network has content: the shop tab's advert placement does not cover the shop.
        AdSettings::Current().mode = AdSettings::Mode::None;
        content::RegisterUiScenes();
        ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
        // The guest button once the login popup is up, then the start-up load to the home screen.
        ASSERT_TRUE(Until([] {
            // The object may not be found at all until the popup is up, so a null result counts as
            // "not yet".
            auto* go = GameObject::Find("GuestLoginButton");
            return go && go->ActiveInHierarchy();
        }));
        engine.RunFor(0.6f);
        TapAt("GuestLoginButton");
        // Existing() may be null before the account data is created, so it is tested first. The
        // load takes several replies from the backend and gets 20 seconds of real time.
        ASSERT_TRUE(Until([] { return PlayerData::Existing() && PlayerData::Existing()->LoadCompleted(); }, 20));
        engine.RunFor(2.0f);  // the logo fades out
        store = PlayerData::Existing();
        ui = InterfaceManager::Existing();
        screen = ui->GetUIComponent<RewardBoxScreen>("rewardBox");
        ASSERT_NE(screen, nullptr);
        // A new player's box time is unknown to the store: the free box shows ready, its claim asks
        // the backend, which grants the box of this window.
        engine.RunFor(1.1f);
        // False means that the store has no time for the free box yet. The claim's answer fills it
        // in, which the check after Settled confirms.
        ASSERT_FALSE(store->isInitFreeBoxUpdateTime);
        TapAt("FreeBox/Unlock/ReceiveButton");
        // The reward screen reaching Waiting shows that the claim was granted and the box is ready
        // to be tapped.
        ASSERT_TRUE(Until([this] { return screen->Phase() == RewardBoxScreen::EPhase::Waiting; }));
        ASSERT_TRUE(Settled());
        EXPECT_TRUE(store->isInitFreeBoxUpdateTime);
        // Noted while the box is still closed, so the first test can compare it with the cards
        // that were revealed.
        welcomeCards = screen->itemIdList.size();
        Shot("freebox-landed");
        // Leaves the reward screen closed again. Without this step it would lie over the home
        // screen and the taps of the test itself.
        OpenEveryCard(firstShots);
        EXPECT_EQ(ui->DisplayedScreenName(), "home");
    }
    // The fixed clock and the advert mode are process-wide, so they are put back here for the
    // tests that follow in the same run.
    void TearDown() override {
        UtcClock::Release();
        AdSettings::Current().mode = AdSettings::Mode::Placeholder;
    }

    // The backend's clock and the client's, at the same instant.
    void SetClock(const std::string& utc) {
        // The backend's clock is set first and asserted: if it refuses, the client's clock is left
        // alone too and the two do not drift apart.
        ASSERT_TRUE(backend->Admin("SetClock", {{"Utc", utc}}));
        // The parse result is dereferenced without a check, so the string has to be a valid date
        // and time in the backend's format.
        UtcClock::Fix(*account::ParseDateTime(utc));
    }
    // Frames (wall time between them, so the backend's replies come in) until `done` or the time-out.
    template <class F>
    bool Until(F done, double wallSeconds = 10) {
        // The time-out is real time, while each pass moves the game by 1/60 second. With at least
        // 1 ms of sleep per pass, a 10 second wait is at most 10,000 passes, or about 167 seconds
        // of game time, so animations and short-lived popups may be over when this returns.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (std::chrono::steady_clock::now() < end) {
            // Tested before the step, so a condition that already holds costs no frame and the
            // screen stays as it was.
            if (done()) return true;
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last step may have made the condition true just as the time ran out, so it is asked
        // once more.
        return done();
    }
    // Waits until no store request is pending. With nothing in flight it returns at once without
    // running a frame. A time-out is recorded as a failure with the number of open requests, and
    // the result lets the caller stop with ASSERT_TRUE.
    bool Settled() {
        bool ok = Until([] { return PlayerData::PendingRequests() == 0; });
        if (!ok) ADD_FAILURE() << PlayerData::PendingRequests() << " requests still in flight";
        return ok;
    }
    // Taps the middle of an object that must exist and be visible. A failed check ends this helper
    // but not the test that called it, so later checks still run.
    void TapAt(const std::string& path) {
        GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->ActiveInHierarchy()) << path;
        Vector2 corners[4];
        go->GetComponent<RectTransform>()->GetWorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so half their sum is the centre: (100, 200) and
        // (300, 260) give (200, 230).
        Input::InjectTap((corners[0] + corners[2]) * 0.5f);
        // Two frames run before returning, so a caller can check what the tap opened on its very
        // next line.
        engine.Step(1.0f / 60.0f);
        engine.Step(1.0f / 60.0f);
    }
    // An object by its path of names below a root object ("FreeBox/Unlock/ReceiveButton").
    static GameObject* Find(const std::string& path) {
        // The root is looked up by name in the scene and the rest is walked child by child. For
        // "FreeBox/Unlock/ReceiveButton" the slashes are at 7 and 14, so the second name is the 6
        // characters from 8, "Unlock", and the last one runs to the end. A missing step gives
        // null. Inactive children are found, an inactive root is not.
        size_t slash = path.find('/');
        GameObject* go = GameObject::Find(path.substr(0, slash));
        while (go && slash != std::string::npos) {
            size_t next = path.find('/', slash + 1);
            Transform* t = go->GetTransform()->Find(path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
            go = t ? t->GetGameObject() : nullptr;
            slash = next;
        }
        return go;
    }
    // An object that does not exist counts as inactive, so a false result alone does not show that
    // the path is right.
    static bool ActiveAt(const std::string& path) {
        GameObject* go = Find(path);
        return go && go->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) {
        GameObject* go = Find(path);
        auto* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    void Shot(const std::string& name) {
        // The frame is drawn even when no picture is saved, so rendering runs in each test that
        // takes a shot.
        renderer->RenderNow();
        if (const char* d = std::getenv("GOLF_SHOTS_DIR")) renderer->SavePng(std::string(d) + "/" + name + ".png");
    }
    // Taps through an opened box: each card, the summary, the close.
    void OpenEveryCard(const std::string& shotName = "") {
        ASSERT_TRUE(Until([this] { return screen->Phase() == RewardBoxScreen::EPhase::Waiting; }));
        int guard = 0;
        // itemCount falls as the taps reveal cards. The guard ends the loop after 20 taps, so a
        // box that stops responding fails at the Summary check below and does not hang the test.
        while (screen->itemCount > 0 && guard++ < 20) {
            Input::InjectTap({540, 960});
            engine.RunFor(1.6f);
            // guard has already been raised by the loop condition, so 1 means the first card.
            if (guard == 1 && !shotName.empty()) Shot(shotName + "-card");
        }
        // Once the last card is out, one more tap leads to the summary and another one closes the
        // screen. Each tap is followed by enough game time for the phase to change before it is
        // checked.
        Input::InjectTap({540, 960});
        engine.RunFor(2.0f);
        EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Summary);
        if (!shotName.empty()) Shot(shotName + "-summary");
        Input::InjectTap({540, 960});
        engine.RunFor(1.0f);
        EXPECT_EQ(screen->Phase(), RewardBoxScreen::EPhase::Hidden);
    }
    // Asks the backend anew instead of reading the store, so a wrong balance in the client cannot
    // hide. A currency the player does not have gives 0, an error -1 and no reply in time -2, so
    // neither failure looks like a valid balance.
    int64_t BackendBalance(const std::string& code) {
        engine::backend::ClientSettings s;
        s.port = backend->Port();
        std::optional<int64_t> v;
        store->Client().GetUserInventory([&](const engine::backend::InventoryResult& r) { v = r.VirtualCurrency.count(code) ? r.VirtualCurrency.at(code) : 0; },
                                         [&](const engine::backend::BackendError&) { v = -1; });
        Until([&] { return v.has_value(); });
        return v.value_or(-2);
    }

    std::filesystem::path dir;
    std::unique_ptr<Backend> backend;
    // Declared after backend, so it is destroyed before it and the client's side ends while the
    // backend object still exists.
    Engine engine;
    // These four pointers are borrowed: the engine and the loaded scene hold the objects, and the
    // fixture must not delete them.
    SoftwareRenderer* renderer = nullptr;
    PlayerData* store = nullptr;
    InterfaceManager* ui = nullptr;
    RewardBoxScreen* screen = nullptr;
    size_t welcomeCards = 0;
    // Name prefix for the pictures SetUp takes while it opens the first box. Derived fixtures
    // empty it, and OpenEveryCard then takes none.
    std::string firstShots = "freebox";
};

// Steps both clocks across the edge of the window. SetUp took the box at 10:00:00, so it must stay
// locked through 12:00:00 and be ready one second later.
TEST_F(ShopFlow, FreeBoxOncePerWindowClaimedOpensTheRewardScreen) {
    EXPECT_GT(welcomeCards, 0u);
    EXPECT_EQ(screen->Revealed().size(), welcomeCards);
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    Shot("home-boxes");
    // Taken in this window: locked until the next one, whose first instant is 12:00:01.
    struct Case {
        const char* now;
        bool ready;
        // The expected texts fit a countdown to 12:00:00 rounded up to the minute: one second left
        // reads "0h 1m", none left reads "0h 0m" while the box is still locked. Null means that no
        // timer is compared, because the box is ready.
        const char* timer;
    } cases[] = {
        {"2026-12-27T11:59:59.000Z", false, "0h 1m"},
        {"2026-12-27T12:00:00.000Z", false, "0h 0m"},
        {"2026-12-27T12:00:01.000Z", true, nullptr},
    };
    for (auto& c : cases) {
        SetClock(c.now);
        // Setting the clock alone changes nothing on screen; the widgets pick the new time up as
        // frames run.
        engine.RunFor(1.1f);
        EXPECT_EQ(Find("FreeBox/Unlock")->ActiveSelf(), c.ready) << c.now;
        if (c.timer) {
            EXPECT_EQ(TextAt("FreeBox/Lock/Timer"), c.timer) << c.now;
        }
    }
    // The backend agrees: the claim of the new window is granted.
    TapAt("FreeBox/Unlock/ReceiveButton");
    // Both clocks still stand at 12:00:01 from the last case, so client and backend agree that a
    // new window has begun.
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ui->DisplayedScreenName(), "rewardBox");
    OpenEveryCard();
}

// Follows one slot through its states. The stored value is "unlock" while it waits for a tap, a
// date and time while the timer runs, and "none" once the box has been opened. The backend's keys
// and the widget names count from 1, GetRewardBox from 0, so RewardBox-1, Slot1 and index 0 are
// the same slot.
TEST_F(ShopFlow, SlotUnlocksCountsDownAndOpenNowChargesThePriceShown) {
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", store->BackendID}, {"Key", "RewardBox-1"}, {"Value", "unlock"}}));
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", store->BackendID}, {"Key", "RewardBox-2"}, {"Value", "unlock"}}));
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GJ"}, {"Amount", 100}}));
    store->LoadBackendUserData();  // the store reads the new state
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(1.1f);
    ASSERT_TRUE(ActiveAt("Slot1/Box/UnlockButton"));
    TapAt("Slot1/Box/UnlockButton");
    ASSERT_TRUE(Settled());
    // After the unlock the slot holds the instant at which its timer ends. If the backend had
    // refused, the text would still be "unlock" and the parse would fail here.
    auto end = account::ParseDateTime(store->GetRewardBox(0));
    ASSERT_TRUE(end) << store->GetRewardBox(0);
    engine.RunFor(1.1f);
    EXPECT_TRUE(ActiveAt("Slot1/Box/TimerButton"));
    const std::string hourBefore = TextAt("Slot1/Box/TimerButton/Hour") + ":" + TextAt("Slot1/Box/TimerButton/Min");
    // The timer counts down with the clock.
    SetClock(account::FormatUtc(*end - 25 * 60 * 1000 - 30 * 1000));
    engine.RunFor(1.1f);
    EXPECT_NE(TextAt("Slot1/Box/TimerButton/Hour") + ":" + TextAt("Slot1/Box/TimerButton/Min"), hourBefore);
    EXPECT_EQ(TextAt("Slot1/Box/TimerButton/Hour"), "0");
    EXPECT_EQ(TextAt("Slot1/Box/TimerButton/Min"), "26");
    EXPECT_EQ(TextAt("Slot1/Box/TimerButton/Jewelry"), "3");
    Shot("home-slot-timer");

    // A second slot's unlock while one runs goes through the detail popup; there "open now" on the
    // running slot finishes it for the jewels the page shows.
    TapAt("Slot2/Box/UnlockButton");
    auto* popup = ui->GetPopupComponent<FourRewardPopup>("fourRewardPopup");
    ASSERT_TRUE(popup->IsDisplayed());
    // Closed again so that the next tap reaches the first slot, and so that the popup seen
    // afterwards is the one opened by that slot.
    popup->Hide(false);
    TapAt("Slot1/Box/TimerButton");
    ASSERT_TRUE(popup->IsDisplayed());
    // Page index 0 belongs to the first slot, the same page that the button path below calls
    // Page1. The price has to agree with the 3 jewels on the slot itself.
    const int price = popup->ShownPrice(0);
    EXPECT_EQ(price, 3);
    Shot("slot-popup");
    // Read before the tap, because the charge and the box's contents reach the store together.
    const int jewelsBefore = store->GetJewelry();
    TapAt("fourRewardPopup/Panel/Page1/OpenNowButton");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(ui->DisplayedScreenName(), "rewardBox");  // finishing early opens the box at once
    // The box itself may hold jewels: what it granted comes on top of the charge.
    int64_t granted = 0;
    // Adds up the jewels of the currency bundles among the received items. With 100 jewels, a
    // price of 3 and a box holding 5, the balance has to end at 102.
    for (auto& id : screen->itemIdList)
        if (auto* c = store->GetCatalog(id); c && c->Bundle && c->Bundle->BundledVirtualCurrencies.count("GJ"))
            granted += c->Bundle->BundledVirtualCurrencies.at("GJ");
    EXPECT_EQ(store->GetJewelry(), jewelsBefore - price + granted);
    EXPECT_EQ(BackendBalance("GJ"), jewelsBefore - price + granted);
    EXPECT_EQ(store->GetRewardBox(0), "none");
    OpenEveryCard("slotbox");
}

// Starts a slot's timer, then tries to finish it with a jewel balance of zero. Besides the
// shortage popup, the test makes sure that the timer was not touched and the reward screen did not
// open.
TEST_F(ShopFlow, OpenNowWithoutTheJewelsShowsOnlyTheShortage) {
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", store->BackendID}, {"Key", "RewardBox-1"}, {"Value", "unlock"}}));
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GJ"}, {"Amount", 0}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(1.1f);
    TapAt("Slot1/Box/UnlockButton");
    ASSERT_TRUE(Settled());
    // The end time as text. Comparing it afterwards shows that the slot is still running with the
    // very same end.
    const std::string running = store->GetRewardBox(0);
    engine.RunFor(1.1f);
    TapAt("Slot1/Box/TimerButton");
    TapAt("fourRewardPopup/Panel/Page1/OpenNowButton");
    ASSERT_TRUE(Settled());
    engine.RunFor(0.5f);
    EXPECT_TRUE(ui->GetPopup("jewelryNotEnoughPopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    EXPECT_NE(ui->DisplayedScreenName(), "rewardBox");
    EXPECT_EQ(store->GetRewardBox(0), running);
    EXPECT_EQ(BackendBalance("GJ"), 0);
}

// Checks both sides of the limit: at 9 points a tap sends nothing, at 10 it opens the box and the
// points go back to 0.
TEST_F(ShopFlow, RewardPointBoxOpensAtTenPoints) {
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", store->BackendID}, {"Key", "RewardPointBox"}, {"Value", "9"}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(1.1f);
    EXPECT_EQ(TextAt("RewardPointBox/Gauge/Count"), "9/10");
    ASSERT_TRUE(Settled());
    TapAt("RewardPointBox/ReceiveButton");  // nine points: nothing is sent
    // Settled came just before the tap, so the count started at zero and a request sent by the tap
    // would show here at once.
    EXPECT_EQ(PlayerData::PendingRequests(), 0);
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", store->BackendID}, {"Key", "RewardPointBox"}, {"Value", "10"}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(1.1f);
    EXPECT_EQ(TextAt("RewardPointBox/Gauge/Count"), "10/10");
    Shot("home-points");
    TapAt("RewardPointBox/ReceiveButton");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(ui->DisplayedScreenName(), "rewardBox");
    EXPECT_EQ(store->GetRewardPoint(), 0);
    // Opening the box also puts its next time into the future, measured by the client's own clock.
    EXPECT_GT(store->rewardPointBoxUpdateTime, PlayerData::GetDateTime());
    OpenEveryCard("pointbox");
    engine.RunFor(1.1f);
    EXPECT_EQ(TextAt("RewardPointBox/Gauge/Count"), "0/10");
}

}  // namespace

namespace {

// Adds the bag screen to the shop fixture. OpenBag has to run first, since it sets the list that
// CellOf searches; a pair from CellOf then goes to CellPath to get something that can be tapped.
class BagFlow : public ShopFlow {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which reads the prefix while it opens the first box.
        firstShots.clear();
        ShopFlow::SetUp();
    }
    void OpenBag() {
        TapAt("SideMenuBottom/BagTab");
        engine.RunFor(1.0f);
        GameObject* bag = Find("bag");
        ASSERT_TRUE(bag && bag->ActiveInHierarchy());
        EXPECT_NEAR(bag->GetComponent<RectTransform>()->anchoredPosition.x, 0, 1);  // slid into view
        list = Find("bag/BagScroll")->GetComponent<ShopScroller>();
        ASSERT_NE(list, nullptr);
    }
    // The row and slot of the first cell of `category` holding `itemId`.
    std::pair<int, int> CellOf(ItemDefine::ECategory category, const std::string& itemId) {
        // Walks rows and then slots, so the first match in display order wins. An item that is not
        // in the list gives {-1, -1}, which must not be used as an index. The pair holds until the
        // list is loaded again.
        for (size_t r = 0; r < list->_data.size(); ++r)
            if (list->_data[r].eCategory == category)
                for (size_t k = 0; k < list->_data[r].listGroup.size(); ++k)
                    if (list->_data[r].listGroup[k].itemId == itemId) return {static_cast<int>(r), static_cast<int>(k)};
        return {-1, -1};
    }
    std::string CellPath(std::pair<int, int> at) {
        // Row names count from 0 but slot names from 1: the pair {4, 0} becomes "[Row] 4/Slot1".
        return "bag/BagScroll/Content/[Row] " + std::to_string(at.first) + "/Slot" + std::to_string(at.second + 1);
    }
    ShopScroller* list = nullptr;
};

// Goes through the bag in three steps: the section titles in their order, a change of the ball in
// use, and a driver's level-up. The level-up is checked in the inventory, the balances, the popup
// and the list.
TEST_F(BagFlow, SectionsEquipABallAndLevelADriverUp) {
    OpenBag();
    if (HasFatalFailure()) return;
    ASSERT_GE(list->_data.size(), 9u);
    std::vector<std::string> titles;
    for (auto& d : list->_data)
        if (d.kind == ShopData::EKind::Title) titles.push_back(d.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"CADDIES", "BALLS", "DRIVERS"}));
    Shot("bag");

    // Equip a ball other than the one in use; the backend keeps the choice.
    auto* inv = InventoryArchive::Instance();
    std::string other;
    // Ends with the last owned ball that is not selected. If the player has no second ball, other
    // stays empty and the equip step is left out.
    for (auto& b : inv->listBalls)
        if (b.ItemId != store->GetSelectItemId(ItemDefine::ECategory::ball)) other = b.ItemId;
    if (!other.empty()) {
        auto at = CellOf(ItemDefine::ECategory::ball, other);
        ASSERT_GE(at.first, 0);
        TapAt(CellPath(at));
        // The default ball opens the item popup, any other ball the ball popup.
        const std::string name = other == store->GetDefaultBall() ? "itemPopup" : "ballPopup";
        GameObject* popupObject = Find(name);
        ASSERT_NE(popupObject, nullptr) << name;
        ASSERT_TRUE(popupObject->GetComponent<CommonPopup>()->IsShown());
        Shot("bag-item-popup");
        TapAt(name + "/Panel/UseButton");
        ASSERT_TRUE(Settled());
        EXPECT_EQ(store->GetSelectItemId(ItemDefine::ECategory::ball), other);
        // The row keeps the slot of the item in use in _index, so it has to point at the tapped
        // cell.
        EXPECT_EQ(list->_data[static_cast<size_t>(at.first)]._index, at.second);
        EXPECT_TRUE(ActiveAt(CellPath(at) + "/Use"));
    }

    // A driver with enough cards and coins levels up; the level-up popup shows the new level.
    ASSERT_FALSE(inv->listDrivers.empty());
    const std::string driver = inv->listDrivers.front().ItemId;
    // Taken before the upgrade: need and cost set up the account, and level is the number that the
    // later checks count from.
    auto u = GetDriverUpgrade(driver);
    ASSERT_GT(u.need, 0) << driver;
    ASSERT_TRUE(backend->Admin("SetItemUses", {{"BackendId", store->BackendID}, {"ItemId", driver}, {"Uses", u.need + 1}}));
    // The 100 coins on top of the cost must be what is left, so a charge that is too high or too
    // low shows in the exact balance: a cost of 400 means 500 before and 100 after.
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GC"}, {"Amount", u.cost + 100}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    // The rows are rebuilt from the reloaded inventory, so the driver's cell is looked up after
    // this line.
    list->LoadData();
    auto at = CellOf(ItemDefine::ECategory::driver, driver);
    ASSERT_GE(at.first, 0);
    EXPECT_TRUE(list->_data[static_cast<size_t>(at.first)].listGroup[static_cast<size_t>(at.second)].upgradeenable);
    TapAt(CellPath(at));
    ASSERT_TRUE(ActiveAt("itemPopup/Panel/UpgradeButton"));
    TapAt("itemPopup/Panel/UpgradeButton");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(inv->GetItemUpgradeLevel(driver), u.level + 1);
    EXPECT_EQ(store->GetCoin(), 100);
    EXPECT_EQ(BackendBalance("GC"), 100);
    auto* levelUp = Find("driverLevelUpPopup")->GetComponent<DriverLevelUp>();
    ASSERT_TRUE(levelUp->IsShown());
    EXPECT_EQ(levelUp->textDescLevel->text, "Lv." + std::to_string(u.level + 1));
    EXPECT_EQ(levelUp->textPreviousLevel->text, std::to_string(u.level));
    Shot("bag-levelup");
    levelUp->OnClickClose();
    // The cell is looked up afresh and not through the earlier pair, so the check holds even if
    // the upgrade changed the order of the cells.
    EXPECT_EQ(list->_data[static_cast<size_t>(CellOf(ItemDefine::ECategory::driver, driver).first)]
                  .listGroup[static_cast<size_t>(CellOf(ItemDefine::ECategory::driver, driver).second)]
                  .upgradelevel,
              u.level + 1);
}

// The client has loaded enough cards and still knows its old coins, so it offers the upgrade. The
// backend has the last word, and its refusal must leave the level as it was and keep the level-up
// popup closed.
TEST_F(BagFlow, AnUpgradeRefusedForCoinsShowsOnlyTheShortageAndNoLevelUp) {
    OpenBag();
    if (HasFatalFailure()) return;
    auto* inv = InventoryArchive::Instance();
    ASSERT_FALSE(inv->listDrivers.empty());
    const std::string driver = inv->listDrivers.front().ItemId;
    auto u = GetDriverUpgrade(driver);
    ASSERT_TRUE(backend->Admin("SetItemUses", {{"BackendId", store->BackendID}, {"ItemId", driver}, {"Uses", u.need}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    list->LoadData();
    TapAt(CellPath(CellOf(ItemDefine::ECategory::driver, driver)));
    ASSERT_TRUE(ActiveAt("itemPopup/Panel/UpgradeButton"));
    // The coins go before the tap reaches the backend: the backend refuses.
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GC"}, {"Amount", 0}}));
    TapAt("itemPopup/Panel/UpgradeButton");
    ASSERT_TRUE(Settled());
    engine.RunFor(0.5f);
    EXPECT_EQ(inv->GetItemUpgradeLevel(driver), u.level);
    EXPECT_TRUE(ui->GetPopup("coinNotEnoughPopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    EXPECT_FALSE(ActiveAt("driverLevelUpPopup"));
}

}  // namespace

namespace {

// The shop fixture without the pictures of the first free box.
class BoardFlow : public ShopFlow {
protected:
    void SetUp() override {
        firstShots.clear();
        ShopFlow::SetUp();
    }
};

// Goes through the boards in one session, because each step depends on what the one before left: a
// filled grade board, replies that arrive after the tab has changed, a guest's friends tab and
// finally a lost backend.
TEST_F(BoardFlow, TabsShowTheSignedInPlayersBarAndALateReplyOfAnEarlierTabIsDropped) {
    TapAt("SideMenuBottom/LeaderboardTab");
    engine.RunFor(1.0f);
    auto* board = Find("leaderboard")->GetComponent<UILeaderboard>();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(Settled());
    LeaderBoardScroller* grade = board->ListOf(UILeaderboard::EBoard::Grade);
    ASSERT_FALSE(grade->_data.empty());
    bool own = false;
    // The list also has separator rows, so a row counts as the player's own when it is marked as
    // such and is not a separator.
    for (auto& r : grade->_data) own = own || (r.me && !r.separator);
    EXPECT_TRUE(own);
    EXPECT_EQ(grade->_data.front().type, LeaderBoardType::rookie);
    // Ranks start at 1, so a value above zero means that the player was given a place.
    EXPECT_GT(store->playerInfoData.gradeRankeNumber, 0);
    Shot("leaderboard");
    // The grade board read again in the background (after a game), and the record tab chosen
    // before its replies come: they are dropped, and the total board (nobody on it yet) stays
    // empty instead of taking the grade board's top entries.
    board->OnUpdateGrade();
    board->OnClickRecord();  // in the same frame: no reply can have come yet
    ASSERT_TRUE(Settled());
    EXPECT_EQ(board->CurrentBoard(), UILeaderboard::EBoard::Total);
    // If a late grade reply were taken for the current tab, its rows would turn up in this list.
    // Emptiness is the proof here, since nobody has a total score yet.
    EXPECT_TRUE(board->ListOf(UILeaderboard::EBoard::Total)->_data.empty());
    EXPECT_TRUE(ActiveAt("leaderboard/RecordContents/TotalScroll"));
    EXPECT_TRUE(ActiveAt("leaderboard/RecordContents/TotalScroll/EmptyNote"));
    EXPECT_FALSE(ActiveAt("leaderboard/GradeContents/BoardScroll/EmptyNote"));
    EXPECT_FALSE(ActiveAt("leaderboard/GradeContents"));
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    TapAt("leaderboard/Tabs/GRADETab");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(board->CurrentBoard(), UILeaderboard::EBoard::Grade);
    // A guest's friends tab asks nothing and offers the social sign-in.
    TapAt("leaderboard/Tabs/FRIENDSTab");
    // Read right after the tap, with no wait in between, so a request made by the friends tab
    // would still be counted.
    EXPECT_EQ(PlayerData::PendingRequests(), 0);
    EXPECT_TRUE(ActiveAt("leaderboard/FriendContents/ConnectPrompt"));
    EXPECT_FALSE(ActiveAt("leaderboard/FriendContents/FriendBoard"));
    TapAt("leaderboard/Tabs/GRADETab");
    ASSERT_TRUE(Settled());
    // The backend gone: the board shown stays, and no waiting popup is left over it.
    const size_t rows = grade->_data.size();
    // With an empty board the later comparison of sizes would hold without showing anything.
    ASSERT_GT(rows, 0u);
    backend->Stop();
    TapAt("leaderboard/Tabs/GRADETab");
    // Requests to a stopped backend have to fail before the count falls to zero, so they get 30
    // seconds instead of the usual 10.
    ASSERT_TRUE(Until([] { return PlayerData::PendingRequests() == 0; }, 30));
    engine.RunFor(0.2f);
    EXPECT_EQ(grade->_data.size(), rows);
    EXPECT_EQ(grade->_data.front().type, LeaderBoardType::rookie);
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
}

}  // namespace

namespace {

// Adds the coin page of the shop. The tests take a real card from the page and read price and
// amount from its catalog item, so they do not depend on particular numbers in the catalog.
class CoinShopFlow : public ShopFlow {
protected:
    void SetUp() override {
        firstShots.clear();
        ShopFlow::SetUp();
    }
    void OpenShop() {
        TapAt("SideMenuBottom/ShopTab");
        engine.RunFor(1.0f);
        TapAt("shop/Tabs/COINSTab");
        auto* go = Find("shop/Pages");
        ASSERT_NE(go, nullptr);
        pages = go->GetComponent<ShopCardPages>();
        ASSERT_FALSE(pages->Cards(ShopCardPages::EKind::Coin).empty());
    }
    // The card of the cheapest pack priced in jewels.
    CommonCard* JewelCard() {
        // Packs without a jewel price are passed over, and null comes back if none has one. !best
        // is tested before the comparison, so the first jewel pack is taken without looking into a
        // card that is not there yet.
        CommonCard* best = nullptr;
        for (auto* c : pages->Cards(ShopCardPages::EKind::Coin)) {
            const auto& p = c->bundledItem->VirtualCurrencyPrices;
            if (p.count("GJ") && (!best || p.at("GJ") < best->bundledItem->VirtualCurrencyPrices.at("GJ"))) best = c;
        }
        return best;
    }
    ShopCardPages* pages = nullptr;
};

TEST_F(CoinShopFlow, BuyingACoinPackMovesBothBalancesOnTheBackendAndOnScreen) {
    OpenShop();
    if (HasFatalFailure()) return;
    CommonCard* card = JewelCard();
    ASSERT_NE(card, nullptr);
    const CatalogItem* pack = &*card->bundledItem;
    // Price, amount and the card's name are copied before the account is reloaded, so nothing
    // below needs the card or its item any more.
    const int64_t price = pack->VirtualCurrencyPrices.at("GJ");
    const int64_t amount = pack->Bundle->BundledVirtualCurrencies.at("GC");
    const std::string cardName = card->GetGameObject()->Name();
    // Five jewels more than the price, so a correct charge leaves exactly 5 in the store and on
    // the backend.
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GJ"}, {"Amount", price + 5}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(0.5f);
    Shot("shop");
    // Read after the reload, so it is the balance the purchase really starts from.
    const int coinsBefore = store->GetCoin();
    TapAt("shop/Pages/Coins/Content/" + cardName);
    ASSERT_TRUE(ActiveAt("coinPopup"));
    Shot("shop-coin-popup");
    TapAt("coinPopup/Panel/BuyButton");
    ASSERT_TRUE(Settled());
    engine.RunFor(0.3f);
    EXPECT_EQ(store->GetJewelry(), 5);
    EXPECT_EQ(store->GetCoin(), coinsBefore + amount);
    EXPECT_EQ(BackendBalance("GJ"), 5);
    EXPECT_EQ(BackendBalance("GC"), coinsBefore + amount);
    EXPECT_EQ(TextAt("SideMenuTop/Coins/Value"), std::to_string(coinsBefore + amount));
    auto* notice = ui->GetPopup("noticePopup");
    EXPECT_TRUE(notice->IsDisplayed());
    EXPECT_EQ(notice->GetMessage(), "Purchased");
    EXPECT_FALSE(ActiveAt("coinPopup"));
}

// The client loads a balance that just covers the price, and the backend's balance is emptied once
// the popup is open. The client therefore lets the tap through, and the test sees how it handles
// the backend's refusal.
TEST_F(CoinShopFlow, APurchaseTheBackendRefusesShowsOnlyTheShortage) {
    OpenShop();
    if (HasFatalFailure()) return;
    CommonCard* card = JewelCard();
    ASSERT_NE(card, nullptr);
    const int64_t price = card->bundledItem->VirtualCurrencyPrices.at("GJ");
    const std::string cardName = card->GetGameObject()->Name();
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GJ"}, {"Amount", price}}));
    store->LoadBackendUserData();
    ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
    engine.RunFor(0.5f);
    TapAt("shop/Pages/Coins/Content/" + cardName);
    // The jewels go elsewhere before the tap reaches the backend.
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GJ"}, {"Amount", 0}}));
    const int coinsBefore = store->GetCoin();
    TapAt("coinPopup/Panel/BuyButton");
    ASSERT_TRUE(Settled());
    engine.RunFor(0.3f);
    EXPECT_TRUE(ui->GetPopup("jewelryNotEnoughPopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("noticePopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    EXPECT_EQ(store->GetCoin(), coinsBefore);
    EXPECT_EQ(BackendBalance("GC"), coinsBefore);
    EXPECT_EQ(BackendBalance("GJ"), 0);
}

}  // namespace

namespace {

// Adds the ball page of the shop. OpenShop fills in card, pack, ballId and popup for the other
// helpers. Owned reads the client's inventory and BackendOwned the backend's, so a test can tell a
// wrong display from a wrong purchase.
class BallShopFlow : public ShopFlow {
protected:
    void SetUp() override {
        firstShots.clear();
        ShopFlow::SetUp();
    }
    // The shop's first ball card and the pack of its first slot.
    void OpenShop() {
        TapAt("SideMenuBottom/ShopTab");
        engine.RunFor(1.0f);
        TapAt("shop/Tabs/BALLSTab");
        GameObject* go = Find("shop/Pages/Balls/Content/BALLCARD-1");
        ASSERT_NE(go, nullptr);
        card = go->GetComponent<BallCard>();
        ASSERT_FALSE(card->listKeys.empty());
        // Two lookups lead to the pack: the card's key gives a catalog id through the shop data,
        // and that id gives the catalog item.
        pack = store->GetCatalog(store->GetShopData(card->listKeys[0]));
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(pack->Bundle && !pack->Bundle->BundledItems.empty());
        // The first entry is enough to name the ball; the length of the same list is taken as the
        // number of balls in the pack.
        ballId = pack->Bundle->BundledItems[0];
        // An inactive object is not found by name: the card holds its popup.
        popup = dynamic_cast<BallPopup*>(card->commonPopup.Get());
        ASSERT_NE(popup, nullptr);
    }
    // Changes the backend alone. The client goes on with its old balance until Reload, and the
    // refusal test uses that gap on purpose.
    void SetCoins(int64_t amount) {
        ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", store->BackendID}, {"Code", "GC"}, {"Amount", amount}}));
    }
    void Reload() {
        store->LoadBackendUserData();
        ASSERT_TRUE(Until([this] { return store->LoadCompleted(); }, 20));
        engine.RunFor(0.5f);
    }
    // What the client believes it owns. A ball that is not in the inventory gives 0, and so does
    // one without a number of uses.
    int64_t Owned() {
        const auto* it = InventoryArchive::Instance()->GetItem(ItemDefine::ECategory::ball, ballId);
        return it ? it->RemainingUses.value_or(0) : 0;
    }
    int64_t BackendOwned() {
        std::optional<int64_t> v;
        store->Client().GetUserInventory(
            [&](const engine::backend::InventoryResult& r) {
                // Set first, so a reply without this ball means 0 owned. An error gives -1 and no
                // reply in time -2, which keeps both apart from an empty inventory.
                v = 0;
                for (auto& i : r.Inventory)
                    if (i.ItemId == ballId) v = i.RemainingUses.value_or(0);
            },
            [&](const engine::backend::BackendError&) { v = -1; });
        Until([&] { return v.has_value(); });
        return v.value_or(-2);
    }
    BallCard* card = nullptr;
    const CatalogItem* pack = nullptr;
    std::string ballId;
    BallPopup* popup = nullptr;
};

// Follows a purchase in two stages: right after the replies, when the count-up has just begun, and
// a second later, when the final number has to stand on screen, in the client's inventory and on
// the backend.
TEST_F(BallShopFlow, BuyingAPackGrantsTheBallsOnTheBackendAndCountsTheOwnedNumberUp) {
    OpenShop();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pack->VirtualCurrencyPrices.count("GC"));
    const int64_t price = pack->VirtualCurrencyPrices.at("GC");
    // Seven coins more than the price, so the exact remainder of 7 can be looked for in the store,
    // on the backend and in the top bar.
    SetCoins(price + 7);
    Reload();
    Shot("shop-balls");
    const int64_t before = Owned();
    const int64_t packCount = static_cast<int64_t>(pack->Bundle->BundledItems.size());
    TapAt("shop/Pages/Balls/Content/BALLCARD-1");
    ASSERT_TRUE(ActiveAt("shopBallPopup"));
    EXPECT_EQ(TextAt("shopBallPopup/Panel/Pack0/Count"), "+" + std::to_string(packCount));
    EXPECT_EQ(TextAt("shopBallPopup/Panel/Pack0/BuyButton/Coin"), std::to_string(price));
    EXPECT_TRUE(ActiveAt("shopBallPopup/Panel/Pack0/BuyButton/Coin"));
    EXPECT_FALSE(ActiveAt("shopBallPopup/Panel/Pack0/BuyButton/Jewel"));
    // A ball that is not owned shows an empty text and not "x0".
    EXPECT_EQ(TextAt("shopBallPopup/Panel/InvenCount"), before ? "x" + std::to_string(before) : "");
    Shot("shop-ball-popup");
    TapAt("shopBallPopup/Panel/Pack0/BuyButton");
    ASSERT_TRUE(Settled());
    // The purchase and the inventory read are answered: the count-up runs from the old number.
    EXPECT_TRUE(popup->bEffectBallCount);
    EXPECT_TRUE(ActiveAt("shopBallPopup/Panel/Pack0/Effect"));
    EXPECT_FLOAT_EQ(popup->fEffectBallStartCount, static_cast<float>(before));
    EXPECT_FLOAT_EQ(popup->fEffectBallEndCount, static_cast<float>(before + packCount));
    engine.RunFor(1.0f);
    EXPECT_FALSE(popup->bEffectBallCount);
    EXPECT_TRUE(ActiveAt("shopBallPopup/Panel/Pack0/Effect"));  // left on once the count-up is done
    EXPECT_EQ(TextAt("shopBallPopup/Panel/InvenCount"), "x" + std::to_string(before + packCount));
    Shot("shop-ball-bought");
    EXPECT_EQ(Owned(), before + packCount);
    EXPECT_EQ(BackendOwned(), before + packCount);
    EXPECT_EQ(store->GetCoin(), 7);
    EXPECT_EQ(BackendBalance("GC"), 7);
    EXPECT_EQ(TextAt("SideMenuTop/Coins/Value"), "7");
    // The purchase also marks the ball with a badge in the client's inventory.
    EXPECT_TRUE(InventoryArchive::Instance()->IsBadge(ballId));
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    auto* notice = ui->GetPopup("noticePopup");
    EXPECT_TRUE(notice->IsDisplayed());
    EXPECT_EQ(notice->GetMessage(), "Purchased");
}

// One coin short on the backend is the closest case it must refuse. The client loaded exactly the
// price and so sends the request; afterwards the ball count and the coins have to be unchanged on
// the backend.
TEST_F(BallShopFlow, APurchaseTheBackendRefusesShowsTheShortageAndGrantsNothing) {
    OpenShop();
    if (HasFatalFailure()) return;
    const int64_t price = pack->VirtualCurrencyPrices.at("GC");
    SetCoins(price);
    Reload();
    const int64_t before = Owned();
    TapAt("shop/Pages/Balls/Content/BALLCARD-1");
    SetCoins(price - 1);  // the coins go elsewhere before the tap reaches the backend
    TapAt("shopBallPopup/Panel/Pack0/BuyButton");
    ASSERT_TRUE(Settled());
    engine.RunFor(0.3f);
    EXPECT_TRUE(ui->GetPopup("coinNotEnoughPopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("noticePopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    EXPECT_FALSE(popup->bEffectBallCount);
    EXPECT_EQ(Owned(), before);
    EXPECT_EQ(BackendOwned(), before);
    EXPECT_EQ(BackendBalance("GC"), price - 1);
}

// Here the client itself knows that it is one coin short, because Reload runs after SetCoins. It
// has to stop the purchase without asking the backend.
TEST_F(BallShopFlow, TooFewCoinsOnTheClientSendsNothing) {
    OpenShop();
    if (HasFatalFailure()) return;
    const int64_t price = pack->VirtualCurrencyPrices.at("GC");
    SetCoins(price - 1);
    Reload();
    TapAt("shop/Pages/Balls/Content/BALLCARD-1");
    const int64_t before = Owned();
    TapAt("shopBallPopup/Panel/Pack0/BuyButton");
    // Checked before Settled runs further frames: the shortage shows at once and the waiting popup
    // was not opened.
    EXPECT_TRUE(ui->GetPopup("coinNotEnoughPopup")->IsDisplayed());
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(BackendBalance("GC"), price - 1);
    EXPECT_EQ(BackendOwned(), before);
}

}  // namespace

namespace {

// The connection is lost between opening the popup and the purchase. The waiting popup has to
// appear while the request is open and go away when it fails, and the client must not count balls
// or coins that were not confirmed.
TEST_F(BallShopFlow, ABackendThatIsGoneHidesTheWaitingPopupAndShowsNoPurchase) {
    OpenShop();
    if (HasFatalFailure()) return;
    const int64_t before = Owned();
    const int coins = store->GetCoin();
    // With too few coins the client would refuse by itself, and the request that this test is
    // about would not be sent.
    ASSERT_GE(coins, pack->VirtualCurrencyPrices.at("GC"));
    TapAt("shop/Pages/Balls/Content/BALLCARD-1");
    backend->Stop();
    TapAt("shopBallPopup/Panel/Pack0/BuyButton");
    EXPECT_TRUE(ui->GetPopup("waitingPopup")->IsDisplayed());
    // Failing against a stopped backend can take much longer than a normal reply, so the wait is
    // 40 seconds of real time.
    ASSERT_TRUE(Until([] { return PlayerData::PendingRequests() == 0; }, 40));
    engine.RunFor(0.3f);
    EXPECT_FALSE(ui->GetPopup("waitingPopup")->IsDisplayed());
    // Another message in the notice popup is allowed; the one that must not appear is "Purchased".
    EXPECT_FALSE(ui->GetPopup("noticePopup")->IsDisplayed() && ui->GetPopup("noticePopup")->GetMessage() == "Purchased");
    EXPECT_FALSE(popup->bEffectBallCount);
    EXPECT_TRUE(popup->IsShown());  // the popup stays open with what it showed
    EXPECT_EQ(Owned(), before);
    EXPECT_EQ(store->GetCoin(), coins);
}

}  // namespace
