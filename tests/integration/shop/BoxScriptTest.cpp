// The reward boxes and the bag through the golf program itself and the scripted UI driver,
// against a backend whose clock the test sets (the client's clock is set to the same instants by
// the script): the free box of each 12-hour window, a slot's unlock, countdown and open-now
// price, the reward-point box at ten points, and a driver's level-up.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "tests/integration/account/AccountProcesses.h"
#include "tests/integration/shop/BackendCalls.h"

using namespace golf::account::test;
using golf::shop::test::Finish;
using golf::shop::test::PlayerIdNamed;

namespace {

const std::string g = "MainScreenGroup/";

class BoxScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir(std::string("shop-box-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        backend = std::make_unique<Backend>((dir / "b.db").string());
        ASSERT_GT(backend->Port(), 0);
        SetBackendClock(kStart);
    }
    void SetBackendClock(const std::string& utc) { ASSERT_TRUE(backend->Admin("SetClock", {{"Utc", utc}})); }
    // The guest's client on the same phone each time, at home with its clock at `utc`.
    void StartClient(const std::string& utc = kStart) {
        client.reset();
        client = std::make_unique<ScriptedClient>(std::vector<std::string>{
            "--backend", backend->Address(), "--data-dir", (dir / "phone").string(), "--login", "guest", "--utc", utc,
            "--shots-dir", dir.string(), "--timeout", "120"});
        Run({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20", "clock " + utc,
             "wait 1.2"});
    }
    // The guest as the backend knows it (made by a first start of the client).
    std::string GuestId() {
        if (guest.empty()) {
            StartClient();
            guest = PlayerIdNamed(backend->Port(), "Guest");
        }
        return guest;
    }
    void Run(const std::vector<std::string>& cmds) { client->RunAll(cmds); }
    std::string Texts(const std::string& name) {
        Run({"dump " + name});
        return DumpTexts(dir / (name + ".json"));
    }
    struct Card {
        std::string type;
        int amount = 0;
    };
    // Taps through an opened box as a person would: each card until no "TAP TO OPEN" is left,
    // then the summary, whose first card is revealed, then the close.
    std::vector<Card> OpenEveryCard(const std::string& shots) {
        std::vector<Card> cards;
        Run({"wait-until " + g + "rewardBox/TapToOpen active 5", "shot " + shots + "-landed"});
        for (int i = 0; i < 20; ++i) {
            Run({"tap " + g + "rewardBox", "wait 1.6"});
            if (i == 0) Run({"shot " + shots + "-card"});
            const std::string texts = Texts(shots + "-card" + std::to_string(i));
            Card c;
            std::smatch m;
            static const std::regex kAmount("\\|X([0-9,]+)\\|");
            if (std::regex_search(texts, m, kAmount)) c.amount = std::stoi(std::regex_replace(m[1].str(), std::regex(","), ""));
            for (const char* t : {"|COIN|", "|JEWEL|", "|ball|", "|driver|", "|avatar|"})
                if (texts.find(t) != std::string::npos) c.type = std::string(t).substr(1, std::string(t).size() - 2);
            cards.push_back(c);
            if (texts.find("TAP TO OPEN") == std::string::npos) break;
        }
        Run({"tap " + g + "rewardBox", "wait-until " + g + "rewardBox/ResultCardList active 3",
             "wait-until " + g + "rewardBox/ResultCardList/Row2/Place1/Card active 3", "wait 2", "shot " + shots + "-summary",
             "tap " + g + "rewardBox", "wait-until " + g + "rewardBox inactive 5", "wait-until " + g + "home active 1"});
        return cards;
    }
    static int Granted(const std::vector<Card>& cards, const std::string& type) {
        int n = 0;
        for (auto& c : cards) n += c.type == type ? c.amount : 0;
        return n;
    }

    static constexpr const char* kStart = "2026-12-27T10:00:00.000Z";
    std::filesystem::path dir;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<ScriptedClient> client;
    std::string guest;
};

TEST_F(BoxScript, FreeBoxLockedToTheEndOfItsWindowAndReadyInTheNext) {
    StartClient();
    // A new player's first box of the day.
    Run({"expect-active " + g + "home/FreeBox/Unlock", "tap " + g + "home/FreeBox/Unlock/ReceiveButton",
         "wait-until " + g + "rewardBox active 10"});
    EXPECT_FALSE(OpenEveryCard("freebox").empty());
    // Taken in this window: locked through 12:00:00, ready from the next second.
    struct Case {
        const char* now;
        const char* timer;
    } locked[] = {{"2026-12-27T11:59:59.000Z", "0h 1m"}, {"2026-12-27T12:00:00.000Z", "0h 0m"}};
    for (auto& c : locked) {
        SetBackendClock(c.now);
        Run({"clock " + std::string(c.now), "wait 1.1", "expect-active " + g + "home/FreeBox/Lock",
             "expect-text " + g + "home/FreeBox/Lock/Timer " + c.timer, "wait-until " + g + "home/FreeBox/Unlock inactive 0"});
    }
    Run({"shot freebox-locked"});
    SetBackendClock("2026-12-27T12:00:01.000Z");
    Run({"clock 2026-12-27T12:00:01.000Z", "wait 1.1", "expect-active " + g + "home/FreeBox/Unlock",
         "wait-until " + g + "home/FreeBox/Lock inactive 0", "tap " + g + "home/FreeBox/Unlock/ReceiveButton",
         "wait-until " + g + "rewardBox active 10"});
    EXPECT_FALSE(OpenEveryCard("freebox2").empty());
    // The backend took it as this window's box: locked until midnight.
    Run({"wait 1.1", "expect-text " + g + "home/FreeBox/Lock/Timer 11h 59m"});
    EXPECT_EQ(client->Finish(), 0);
}

TEST_F(BoxScript, SlotUnlocksCountsDownAndOpenNowChargesThePriceShown) {
    const std::string id = GuestId();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", id}, {"Key", "RewardBox-1"}, {"Value", "unlock"}}));
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", id}, {"Key", "RewardBox-2"}, {"Value", "unlock"}}));
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", id}, {"Code", "GJ"}, {"Amount", 100}}));
    StartClient();
    const std::string slot1 = g + "home/Slot1/Box/", timer = slot1 + "TimerButton/";
    // Three hours from the tap.
    Run({"expect-text " + g + "SideMenuTop/Jewels 100", "expect-active " + slot1 + "UnlockButton", "tap " + slot1 + "UnlockButton",
         "wait 1.2", "expect-active " + slot1 + "TimerButton", "expect-text " + timer + "Hour 3", "expect-text " + timer + "Min 00",
         "expect-text " + timer + "Jewelry 18"});
    // 25 min 30 s before the end.
    SetBackendClock("2026-12-27T12:34:30.000Z");
    Run({"clock 2026-12-27T12:34:30.000Z", "wait 1.1", "expect-text " + timer + "Hour 0", "expect-text " + timer + "Min 26",
         "expect-text " + timer + "Jewelry 3", "shot slot-timer"});
    // Another slot's unlock while one runs only shows its page; nothing is sent.
    const std::string popup = g + "ShopPopups/fourRewardPopup/";
    Run({"tap " + g + "home/Slot2/Box/UnlockButton", "wait-until " + popup + "Panel active 2",
         "expect-active " + popup + "Panel/Page2/Notice", "tap " + popup + "Panel/CloseButton",
         "wait-until " + g + "ShopPopups/fourRewardPopup inactive 2", "expect-active " + g + "home/Slot2/Box/UnlockButton"});
    // The running slot's page: its time and the price that "open now" charges.
    Run({"tap " + slot1 + "TimerButton", "wait-until " + popup + "Panel/Page1 active 2",
         "expect-text " + popup + "Panel/Page1/Timer 0H 26M", "expect-text " + popup + "Panel/Page1/OpenNowButton/Jewelry 3",
         "shot slot-popup", "tap " + popup + "Panel/Page1/OpenNowButton", "wait-until " + g + "rewardBox active 10"});
    auto cards = OpenEveryCard("slotbox");
    EXPECT_FALSE(cards.empty());
    // What the box held comes on top of the charge.
    Run({"wait 1.1", "expect-text " + g + "SideMenuTop/Jewels " + std::to_string(100 - 3 + Granted(cards, "JEWEL")),
         "expect-active " + g + "home/Slot1/None"});
    EXPECT_EQ(client->Finish(), 0);
}

TEST_F(BoxScript, RewardPointBoxOpensAtTenPoints) {
    const std::string id = GuestId();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", id}, {"Key", "RewardPointBox"}, {"Value", "9"}}));
    StartClient();
    const std::string box = g + "home/RewardPointBox/";
    // Nine points: the claim does nothing.
    Run({"expect-text " + box + "Gauge/Count 9/10", "expect-text " + box + "Timer REWARD BOX", "tap " + box + "ReceiveButton",
         "wait 1", "wait-until " + g + "rewardBox inactive 0"});
    ASSERT_TRUE(backend->Admin("SetReadOnlyData", {{"BackendId", id}, {"Key", "RewardPointBox"}, {"Value", "10"}}));
    StartClient();
    Run({"expect-text " + box + "Gauge/Count 10/10", "shot points-ten", "tap " + box + "ReceiveButton",
         "wait-until " + g + "rewardBox active 10"});
    EXPECT_FALSE(OpenEveryCard("pointbox").empty());
    // The points start again and the box waits for its time.
    Run({"wait 1.1", "expect-text " + box + "Gauge/Count 0/10", "expect-active " + box + "Lock"});
    EXPECT_EQ(client->Finish(), 0);
}

TEST_F(BoxScript, ADriverWithItsCardsAndCoinsLevelsUpInTheBag) {
    const std::string id = GuestId();
    ASSERT_FALSE(id.empty());
    // The new player's driver: the one in its inventory from the start.
    engine::backend::ClientSettings s;
    s.port = backend->Port();
    engine::backend::BackendClient c(s);
    ASSERT_TRUE(Finish<engine::backend::LoginResult>([&](auto ok, auto err) { c.LoginWithCustomID("shop-test-observer", true, false, ok, err); }));
    std::vector<engine::backend::CatalogItem> catalog;
    ASSERT_TRUE(Finish<std::vector<engine::backend::CatalogItem>>([&](auto ok, auto err) { c.GetCatalogItems("", ok, err); }, &catalog));
    std::string driver;
    for (auto& item : catalog)
        if (item.ItemClass == "driver" && item.CustomData.find("DefaultDriver") != std::string::npos) driver = item.ItemId;
    ASSERT_FALSE(driver.empty());
    ASSERT_TRUE(backend->Admin("SetItemUses", {{"BackendId", id}, {"ItemId", driver}, {"Uses", 500}}));
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", id}, {"Code", "GC"}, {"Amount", 1000000}}));
    StartClient();
    // Caddies (title, an empty row, end), balls (title, one row, end), then the drivers' title and row.
    const std::string cell = g + "bag/BagScroll/Content/[Row] 7/Slot1";
    const std::string popups = g + "BagPopups/";
    Run({"tap " + g + "SideMenuBottom/BagTab", "wait 1", "expect-text \"" + cell + "/Upgrade/Level\" 1",
         "expect-active \"" + cell + "/UpgradeEnable\"", "shot bag", "tap \"" + cell + "\"",
         "wait-until " + popups + "itemPopup active 2", "wait 0.4", "shot bag-item-popup",
         "tap " + popups + "itemPopup/Panel/UpgradeButton", "wait-until " + popups + "driverLevelUpPopup active 5",
         "wait 0.5", "expect-text " + popups + "driverLevelUpPopup/Panel/LevelUp/NewLevel Lv.2",
         "expect-text " + popups + "driverLevelUpPopup/Panel/LevelUp/PreviousLevel 1", "shot bag-levelup",
         "tap " + popups + "driverLevelUpPopup/Panel/CloseButton", "wait-until " + popups + "driverLevelUpPopup inactive 2",
         "wait 0.3", "expect-text \"" + cell + "/Upgrade/Level\" 2"});
    EXPECT_EQ(client->Finish(), 0);
}

}  // namespace
