// Shop purchases through the golf program itself and the scripted UI driver, against a real
// backend with its clock injected: a new guest buys a ball pack and a coin pack, a daily slot offer
// the backend refuses shows only the shortage notice, and a mega deal added to the catalog for the
// test is shown, opened and bought. Balances and items are checked on screen and on the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;

namespace {

// Both prefixes end in a slash, so an object name is appended to them directly. popups is built
// from g and must stay below it, because namespace-scope objects of one file are initialised in
// the order they are defined.
const std::string g = "MainScreenGroup/";
const std::string popups = g + "ShopItemPopups/";

// The one player of a fresh backend: balances and owned items.
struct PlayerState {
    // Stays empty when the Players call fails or the backend does not hold exactly one player, so
    // a test can assert on it before it relies on the balances.
    std::string id;
    // -1 stands for "not read" and cannot be taken for a real balance of zero.
    int64_t coins = -1, jewels = -1;
    std::map<std::string, int64_t> uses;  // item id -> remaining uses (-1 when unlimited)
};
// Asks the backend through its admin interface and not through the client, so the result is
// independent of what the screen shows. It is a snapshot: tests take one before the purchase and
// one after, and compare the two.
PlayerState OnlyPlayer(Backend& b) {
    PlayerState p;
    nlohmann::json reply;
    if (!b.Admin("Players", nlohmann::json::object(), &reply)) return p;
    const auto& players = reply["Players"];
    // With no player or several there is no telling which one belongs to the test, so the defaults
    // go back and not the first entry.
    if (!players.is_array() || players.size() != 1) return p;
    const auto& j = players[0];
    p.id = j.value("BackendId", "");
    // j is a const reference, so operator[] inserts nothing for an absent key: VirtualCurrency and
    // Inventory have to be in the reply. The currency codes inside may be absent and then read as
    // -1.
    p.coins = j["VirtualCurrency"].value("GC", -1);
    p.jewels = j["VirtualCurrency"].value("GJ", -1);
    // The map is keyed by item id, so a later inventory entry with the same id replaces an earlier
    // one.
    for (const auto& item : j["Inventory"])
        p.uses[item.value("ItemId", "")] = item.contains("RemainingUses") && item["RemainingUses"].is_number()
                                              ? item["RemainingUses"].get<int64_t>()
                                              : -1;
    return p;
}

// Start is called by the test bodies and is not SetUp, because the mega-deal test first has to
// write its catalog file and hand the backend extra arguments. After Start a test talks to the
// client through Run, Text, Active and Shot, and to the backend through OnlyPlayer and Admin.
class PurchaseScript : public ::testing::Test {
protected:
    // Brings up the backend, fixes its clock, launches a guest client and leaves it on the shop
    // tab. The order matters: the client needs the backend's address, and its first requests
    // should already see the fixed time.
    void Start(std::vector<std::string> backendExtra = {}) {
        // The test's name is part of the directory, so the tests of this fixture do not share a
        // database or a client data folder.
        dir = TestDir(std::string("purchase-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        backend = std::make_unique<Backend>((dir / "b.db").string(), 0, backendExtra);
        ASSERT_GT(backend->Port(), 0);
        ASSERT_TRUE(backend->Admin("SetClock", {{"Utc", "2026-12-27T10:00:00.000Z"}}));
        client = std::make_unique<ScriptedClient>(std::vector<std::string>{
            "--backend", backend->Address(), "--data-dir", (dir / "phone").string(), "--login", "guest", "--shots-dir",
            dir.string(), "--timeout", "90"});
        // The side menu has to be up and the logo gone before the shop tab is tapped.
        Run("wait-until " + g + "SideMenuTop active 20");
        Run("wait-until " + g + "LogoScreen inactive 20");
        Run("wait 1");
        Run("tap " + g + "SideMenuBottom/ShopTab");
        Run("wait 1");
        // The shop tab's advert, when one is ready, plays first.
        Run("wait-until " + g + "Popups/AdvertScreen/Panel inactive 30");
    }
    // Sends one driver command and records a failure with the command and its reply if it did not
    // succeed. It uses EXPECT because the ASSERT macros cannot be used in a function that returns
    // a value; the test therefore carries on after a failed command.
    nlohmann::json Run(const std::string& cmd) {
        auto j = client->Run(cmd);
        EXPECT_TRUE(Ok(j)) << cmd << " -> " << j.dump();
        return j;
    }
    // What the driver reads at a path: its text ("" when there is none) and whether it is active.
    std::string Read(const std::string& path) {
        // Text and Active both work on this one detail string: it begins with the active state and
        // may hold the label after " text=".
        auto j = Run("read " + path);
        return j.is_object() ? j.value("detail", "") : "";
    }
    // Takes the whole rest of the string after the 6 characters of " text=", so labels with spaces
    // survive: "active text=Starter Deal" gives "Starter Deal". A missing label and an empty one
    // both give "", which is why a price is checked for being non-empty before it is used.
    std::string Text(const std::string& path) {
        const std::string d = Read(path);
        auto at = d.find(" text=");
        return at == std::string::npos ? "" : d.substr(at + 6);
    }
    // rfind with position 0 is a prefix test. A plain search would also find "active" inside
    // "inactive", at position 2.
    bool Active(const std::string& path) { return Read(path).rfind("active", 0) == 0; }
    void Shot(const std::string& name) {
        Run("shot " + name);
        // The picture is copied out of the test directory when GOLF_SHOTS_DIR is set. The
        // error_code overload keeps a failed copy from throwing, so a missing target folder does
        // not fail the test.
        if (const char* d = std::getenv("GOLF_SHOTS_DIR")) {
            std::error_code ec;
            std::filesystem::copy_file(dir / (name + ".png"), std::filesystem::path(d) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<Backend> backend;
    // Declared after backend and therefore destroyed first, so the client goes away while its
    // server is still there.
    std::unique_ptr<ScriptedClient> client;
};

// The price is read from the card and not written into the test; the popup's button, the coin
// counter and the backend's balance are all measured against that one number. The second tap on
// the same pack then covers the shortage on the client's side.
TEST_F(PurchaseScript, BuyingABallPackRaisesTheOwnedCountOnScreenAndOnTheBackend) {
    Start();
    // A failed ASSERT inside Start leaves Start alone, so the test body has to stop itself before
    // it uses a client that may not exist.
    if (HasFatalFailure()) return;
    const PlayerState before = OnlyPlayer(*backend);
    ASSERT_FALSE(before.id.empty());
    Run("tap " + g + "shop/Tabs/BALLSTab");
    Shot("shop-balls");
    const std::string card = g + "shop/Pages/Balls/Content/BALLCARD-1";
    const std::string price = Text(card + "/Coin/Amount");
    ASSERT_FALSE(price.empty());
    Run("tap " + card);
    const std::string popup = popups + "shopBallPopup/Panel/";
    Run("wait-until " + popups + "shopBallPopup active 5");
    EXPECT_EQ(Text(popup + "InvenCount"), "");  // not owned yet
    EXPECT_EQ(Text(popup + "Pack0/Count"), "+10");
    EXPECT_EQ(Text(popup + "Pack1/Count"), "+20");
    EXPECT_EQ(Text(popup + "Pack2/Count"), "+40");
    EXPECT_EQ(Text(popup + "Pack0/BuyButton/Coin"), price);
    Shot("shop-ball-popup");
    Run("tap " + popup + "Pack0/BuyButton");
    // The count is waited for, since it changes once the purchase has been answered; the checks
    // below rely on that having happened.
    Run("wait-until " + popup + "InvenCount text=x10 10");
    Run("wait-until " + g + "Popups/noticePopup active 5");
    EXPECT_FALSE(Active(g + "Popups/waitingPopup"));
    Shot("shop-ball-bought");
    const PlayerState after = OnlyPlayer(*backend);
    const int64_t paid = std::stoll(price);
    EXPECT_EQ(after.coins, before.coins - paid);
    EXPECT_EQ(Text(g + "SideMenuTop/Coins/Value"), std::to_string(before.coins - paid));
    int64_t tens = 0;
    // The test does not know the ball's item id, so it finds the stack by difference: an id absent
    // before the purchase that now has exactly 10 uses.
    for (auto& [id, uses] : after.uses)
        if (!before.uses.count(id) && uses == 10) ++tens;
    EXPECT_EQ(tens, 1) << "one new ball stack of 10 on the backend";
    // The next pack costs more coins than are left: the shortage notice alone, nothing sent.
    Run("wait-until " + g + "Popups/noticePopup inactive 5");
    Run("tap " + popup + "Pack0/BuyButton");
    // Read straight after the tap with no wait, because the client refuses this purchase by
    // itself. The half second that follows gives a request, had one been sent, time to show up in
    // the count, the notice or the balance.
    EXPECT_TRUE(Active(g + "Popups/coinNotEnoughPopup"));
    EXPECT_FALSE(Active(g + "Popups/waitingPopup"));
    Run("wait 0.5");
    EXPECT_EQ(Text(popup + "InvenCount"), "x10");
    EXPECT_FALSE(Active(g + "Popups/noticePopup"));
    EXPECT_EQ(OnlyPlayer(*backend).coins, before.coins - paid);
}

// Price and amount come from the card on screen. Both balances are then compared twice, on the
// backend and in the top bar, so a purchase that moved just one currency or refreshed just one
// side would fail.
TEST_F(PurchaseScript, BuyingACoinPackMovesJewelsDownAndCoinsUp) {
    Start();
    if (HasFatalFailure()) return;
    const PlayerState before = OnlyPlayer(*backend);
    Run("tap " + g + "shop/Tabs/COINSTab");
    Shot("shop-coins");
    const std::string card = g + "shop/Pages/Coins/Content/COINCARD-1";
    const int64_t price = std::stoll(Text(card + "/Jewel/Amount"));
    const int64_t amount = std::stoll([&] {
        std::string t = Text(card + "/Count");
        // stoll stops at the first character that is not part of a number, so "2,000" would be
        // read as 2 if the comma stayed in.
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return t;
    }());
    // A guest with too few jewels could not buy the pack, and the checks below would then fail for
    // a reason that has nothing to do with the purchase.
    ASSERT_LE(price, before.jewels);
    Run("tap " + card);
    Run("wait-until " + popups + "coinPopup active 5");
    Shot("shop-coin-popup");
    Run("tap " + popups + "coinPopup/Panel/BuyButton");
    Run("wait-until " + g + "Popups/noticePopup active 10");
    EXPECT_EQ(Text(g + "Popups/noticePopup"), "Purchased");
    EXPECT_FALSE(Active(popups + "coinPopup"));
    const PlayerState after = OnlyPlayer(*backend);
    EXPECT_EQ(after.jewels, before.jewels - price);
    EXPECT_EQ(after.coins, before.coins + amount);
    EXPECT_EQ(Text(g + "SideMenuTop/Jewels/Value"), std::to_string(before.jewels - price));
    EXPECT_EQ(Text(g + "SideMenuTop/Coins/Value"), std::to_string(before.coins + amount));
}

// The refusal needs client and backend to disagree: the client must believe the offer is
// affordable while the backend's balance is already zero. The balance is then restored and the
// same offer bought, which shows that the refusal did not use the slot up.
TEST_F(PurchaseScript, ADailyOfferTheBackendRefusesShowsOnlyTheShortageNotice) {
    Start();
    if (HasFatalFailure()) return;
    // Balances that cover every offer: the client learns them from the inventory read that
    // follows a ball pack's purchase.
    std::string id = OnlyPlayer(*backend).id;
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", id}, {"Code", "GC"}, {"Amount", 1000000}}));
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", id}, {"Code", "GJ"}, {"Amount", 100000}}));
    Run("tap " + g + "shop/Tabs/BALLSTab");
    Run("tap " + g + "shop/Pages/Balls/Content/BALLCARD-1");
    // The client still works from its starting coins here, so this pack has to be affordable with
    // those; the raised balances reach it with the inventory read afterwards.
    Run("tap " + popups + "shopBallPopup/Panel/Pack0/BuyButton");
    Run("wait-until " + popups + "shopBallPopup/Panel/InvenCount text=x10 10");
    // The "Purchased" notice of the ball pack has to be gone, or it could be mistaken for a notice
    // of the daily offer checked further down.
    Run("wait-until " + g + "Popups/noticePopup inactive 5");
    Run("tap " + popups + "shopBallPopup/Panel/CloseButton");
    Run("tap " + g + "shop/Tabs/DEALSTab");
    Shot("shop-deals");
    const PlayerState before = OnlyPlayer(*backend);
    // The first daily offer with a price (the backend's draws are seeded).
    std::string card, code;
    // A slot on sale shows either its Coin or its Jewel group, and the active one tells the
    // currency to take away later. card.empty() is tested first in the condition, so once an offer
    // is found the remaining slots are not read from the driver.
    for (const char* slot : {"Avatar-1-Slot", "Avatar-2-Slot", "Avatar-3-Slot", "Driver-1-Slot", "Driver-2-Slot", "Driver-3-Slot"}) {
        const std::string path = g + "shop/Pages/Deals/Content/" + slot;
        for (const char* group : {"Coin", "Jewel"})
            if (card.empty() && Active(path + "/" + group)) {
                card = path;
                code = std::string(group) == "Coin" ? "GC" : "GJ";
            }
    }
    ASSERT_FALSE(card.empty()) << "no daily offer on sale";
    Run("tap " + card);
    Run("wait-until " + popups + "shopItemPopup active 5");
    Shot("shop-item-popup");
    // The balance goes elsewhere before the tap reaches the backend.
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", before.id}, {"Code", code}, {"Amount", 0}}));
    // The client has not heard of the new balance, so it sends the purchase, and the shortage
    // notice comes from the backend's answer.
    Run("tap " + popups + "shopItemPopup/Panel/BuyButton");
    const std::string notice = code == "GC" ? "coinNotEnoughPopup" : "jewelryNotEnoughPopup";
    Run("wait-until " + g + "Popups/" + notice + " active 10");
    Run("wait 0.5");
    EXPECT_FALSE(Active(g + "Popups/noticePopup"));
    EXPECT_FALSE(Active(g + "Popups/waitingPopup"));
    EXPECT_FALSE(Active(popups + "shopItemPopupCloseEffect"));
    const PlayerState after = OnlyPlayer(*backend);
    // The whole map is compared, so neither a new item nor a changed number of uses can slip
    // through.
    EXPECT_EQ(after.uses, before.uses);
    // Compares the currency the offer is not priced in. The other one was set to zero by the test
    // itself and says nothing about a charge.
    EXPECT_EQ(code == "GC" ? after.jewels : after.coins, code == "GC" ? before.jewels : before.coins);

    // With the balance back, the same offer goes through: "Purchased", the item on the backend and
    // the slot sold (its card shows no price any more).
    ASSERT_TRUE(backend->Admin("SetBalance", {{"BackendId", before.id}, {"Code", code}, {"Amount", 1000000}}));
    Run("wait-until " + g + "Popups/" + notice + " active 1");
    // The shortage notice is closed by its button before the card under it is tapped again.
    Run("tap " + g + "Popups/" + notice + "/Panel/OkButton");
    Run("tap " + card);
    Run("wait-until " + popups + "shopItemPopup active 5");
    Run("tap " + popups + "shopItemPopup/Panel/BuyButton");
    Run("wait-until " + g + "Popups/noticePopup active 10");
    EXPECT_EQ(Text(g + "Popups/noticePopup"), "Purchased");
    EXPECT_TRUE(Active(popups + "shopItemPopupCloseEffect"));
    Run("wait 0.5");
    EXPECT_FALSE(Active(card + "/Coin"));
    EXPECT_FALSE(Active(card + "/Jewel"));
    Shot("shop-deal-bought");
    const PlayerState bought = OnlyPlayer(*backend);
    size_t added = 0;
    // Counts item ids that were not owned before; more uses of an item already owned would not
    // count.
    for (auto& [id, uses] : bought.uses) added += before.uses.count(id) ? 0 : 1;
    EXPECT_EQ(added, 1u);
}

TEST_F(PurchaseScript, AMegaDealFromExtraCatalogRowsIsShownOpenedAndBoughtInJewels) {
    // The deal holds an avatar, 20 balls and 2,000 coins and is priced in both currencies.
    const std::string ball = "Ball-T2-0010000", avatar = "Avatar-T3-0020002";
    // A bundle lists one entry per unit, so 20 balls are the same id repeated 20 times. The deal's
    // own list is these 20 plus the avatar, 21 entries in all.
    nlohmann::json balls = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) balls.push_back(ball);
    nlohmann::json dealItems = balls;
    dealItems.push_back(avatar);
    // The MEGADEAL value ties the rows together: "1" is the deal with its prices and full
    // contents, and "1-1" to "1-3" describe its tiles. Row "1-1", named Sniper with 20 balls, is
    // what Tile1 shows as SNIPER and x20.
    nlohmann::json rows = {
        {{"ItemId", "Bundle-Ball-SET-0009000-3"}, {"ItemClass", "ball"}, {"DisplayName", "Starter Deal"},
         {"CustomData", {{"MEGADEAL", "1"}}}, {"VirtualCurrencyPrices", {{"GJ", 30}, {"GC", 9000}}},
         {"Bundle", {{"BundledItems", dealItems}, {"BundledVirtualCurrencies", {{"GC", 2000}}}}}},
        {{"ItemId", "Bundle-" + ball + "-20-0009001"}, {"ItemClass", "ball"}, {"DisplayName", "Sniper"},
         {"CustomData", {{"MEGADEAL", "1-1"}}}, {"Bundle", {{"BundledItems", balls}}}},
        {{"ItemId", "Bundle-" + avatar + "-1-0009002"}, {"ItemClass", "avatar"}, {"DisplayName", "Ava"},
         {"CustomData", {{"MEGADEAL", "1-2"}}}, {"Bundle", {{"BundledItems", {avatar}}}}},
        {{"ItemId", "Bundle-Currency-COIN-0000003-2000-0009003"}, {"ItemClass", "currency"}, {"DisplayName", "Coins"},
         {"CustomData", {{"MEGADEAL", "1-3"}}}, {"Bundle", {{"BundledVirtualCurrencies", {{"GC", 2000}}}}}},
    };
    // The file gets a directory of its own, because the fixture's directory is not set until Start
    // runs, and Start already needs the file's path.
    auto file = TestDir("purchase-mega-rows") / "rows.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the backend is started with it.
    std::ofstream(file) << rows.dump();
    Start({"--catalog-extra", file.string()});
    if (HasFatalFailure()) return;
    const PlayerState before = OnlyPlayer(*backend);
    const std::string deal = g + "shop/Pages/Deals/Content/MegaDeal";
    Run("wait-until " + deal + " active 5");
    EXPECT_EQ(Text(deal + "/Title"), "Starter Deal");
    EXPECT_EQ(Text(deal + "/Tile1/Title"), "SNIPER");
    EXPECT_EQ(Text(deal + "/Tile1/Count"), "x20");
    EXPECT_EQ(Text(deal + "/Tile3/Count"), "x2000");
    EXPECT_FALSE(Active(deal + "/Tile4"));  // no fourth content
    Shot("shop-megadeal");
    Run("tap " + deal);
    const std::string popup = popups + "megaDealPopup/Panel/";
    Run("wait-until " + popups + "megaDealPopup active 5");
    EXPECT_TRUE(Active(popup + "Row1/ballLeft"));
    EXPECT_EQ(Text(popup + "Row1/ballLeft/Count"), "x20");
    EXPECT_TRUE(Active(popup + "Row2/avatarLeft"));
    EXPECT_TRUE(Active(popup + "Row3/coinLeft"));
    EXPECT_EQ(Text(popup + "Row3/coinLeft/Amount"), "2000");
    EXPECT_FALSE(Active(popup + "Row4/ballLeft"));
    // The avatar's info button opens the avatar's own bubble.
    Run("tap " + popup + "Row2/avatarRight/InfoButton");
    EXPECT_TRUE(Active(popup + "Row2/avatarRight/Talk"));
    Shot("shop-megadeal-popup");
    Run("tap " + popup + "CloseButton");
    // The deal is bought from the button on the card itself; the popup was closed before.
    Run("tap " + deal + "/BuyButton");
    Run("wait-until " + g + "Popups/noticePopup active 10");
    Run("wait-until " + g + "Popups/waitingPopup inactive 5");
    const PlayerState after = OnlyPlayer(*backend);
    EXPECT_EQ(after.jewels, before.jewels - 30);
    // A charge in both currencies would lower the coins by 9000 and raise them by 2000, a net loss
    // of 7000, so this check tells the two cases apart.
    EXPECT_EQ(after.coins, before.coins + 2000);  // charged in jewels alone
    // The 20 bundle entries end up as a single stack with 20 uses.
    EXPECT_EQ(after.uses.count(ball) ? after.uses.at(ball) : 0, 20);
    EXPECT_TRUE(after.uses.count(avatar));
    EXPECT_EQ(Text(g + "SideMenuTop/Jewels/Value"), std::to_string(before.jewels - 30));
    EXPECT_EQ(Text(g + "SideMenuTop/Coins/Value"), std::to_string(before.coins + 2000));
}

// Runs the backend's program directly with arguments it must refuse and checks its exit code. The
// first three cases, no test clock, an unknown item class and a missing file, expect 2; a
// well-formed row that bundles an item nobody defined expects 1.
TEST(CatalogExtra, RefusedWithoutTheTestClockAndForBadRows) {
    auto dir = TestDir("catalog-extra");
    std::ofstream(dir / "good.json") << R"([{"ItemId":"X-1","ItemClass":"ball","Bundle":{"BundledVirtualCurrencies":{"GC":5}}}])";
    std::ofstream(dir / "bad.json") << R"([{"ItemId":"X-1","ItemClass":"boat"}])";
    std::ofstream(dir / "unknown.json") << R"([{"ItemId":"X-1","ItemClass":"ball","Bundle":{"BundledItems":["Nope"]}}])";
    struct Case {
        std::vector<std::string> args;
        int exit;
    } cases[] = {
        {{"--catalog-extra", (dir / "good.json").string()}, 2},
        {{"--test-clock", "--catalog-extra", (dir / "bad.json").string()}, 2},
        {{"--test-clock", "--catalog-extra", (dir / "missing.json").string()}, 2},
        {{"--test-clock", "--catalog-extra", (dir / "unknown.json").string()}, 1},
    };
    for (const auto& c : cases) {
        std::string cmd = std::string("'") + GOLF_BACKEND_BIN + "' --port 0 --db '" + (dir / "x.db").string() + "'";
        // Each argument is put in single quotes so that the shell passes it on as one word.
        for (const auto& a : c.args) cmd += " '" + a + "'";
        cmd += " >/dev/null 2>&1";
        // std::system waits until the program ends, so this line relies on the backend quitting by
        // itself for each case.
        int status = std::system(cmd.c_str());
        // std::system returns a wait status and not the exit code, so the code has to be unpacked.
        // A program ended by a signal gives -1, which matches none of the expected codes.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit) << cmd;
    }
}

}  // namespace
