#include <sqlite3.h>

#include "tests/services/backend/TestBackend.h"

namespace golf::backend::test {
namespace {

using nlohmann::json;

TEST_F(BackendFixture, AccountsSurviveAReopenAndTheSchemaVersionIsChecked) {
    Player p = NewPlayer("device-1");
    EXPECT_EQ(p.id.find('-'), std::string::npos);
    EXPECT_EQ(p.id.size(), 16u);
    backend.reset();
    Open();
    auto again = Ok("LoginWithCustomID", {{"CustomId", "device-1"}}, "");
    EXPECT_EQ(again["BackendId"], p.id);
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    backend.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Open(), DbError);
}

TEST_F(BackendFixture, BadInputGetsAClearErrorAndChangesNothing) {
    Player p = NewPlayer("bad-input");
    int64_t coins = Balance(p, "GC");
    struct Case {
        const char* op;
        std::string body;
        bool withTicket;
        int http, code;
    } cases[] = {
        {"GetTitleData", "{not json", true, 400, kInvalidRequest},
        {"GetTitleData", "[1,2]", true, 400, kInvalidRequest},
        {"GetTitleData", R"({"Keys":"Score"})", true, 400, kInvalidArguments},
        {"GetTitleData", R"({"Kyes":[]})", true, 400, kInvalidArguments},
        {"GetTitleData", "{}", false, 401, kNotAuthenticated},
        {"NoSuchCall", "{}", true, 404, kUnknownOperation},
        {"PurchaseItem", R"({"ItemId":"Bundle-Ball-T2-0010000-10-0000200","VirtualCurrency":"GC","Price":"2000"})", true, 400, kInvalidArguments},
        {"PurchaseItem", R"({"ItemId":"Nope","VirtualCurrency":"GC","Price":2000})", true, 404, kItemNotFound},
        {"ExecuteScript", R"({"FunctionName":"NoSuchFunction"})", true, 404, kUnknownFunction},
        {"ExecuteScript", R"({"FunctionName":"RewardBox","FunctionParameter":{"condition":"Open","index":9}})", true, 400, kInvalidArguments},
        {"ExecuteScript", R"({"FunctionName":"GetRewardBox","FunctionParameter":{"Box":"FreeBox","extra":1}})", true, 400, kInvalidArguments},
        {"ExecuteScript", R"({"FunctionName":"GetRewardCoin","FunctionParameter":{"Win":"yes","MapName":"Pro"}})", true, 400, kInvalidArguments},
        {"UpdateUserData", R"({"Data":{"Score":"99999"},"Permission":"Public"})", true, 403, kNotAuthorized},
        {"UpdatePlayerStatistics", R"({"Statistics":[{"StatisticName":"grade","Value":5000}]})", true, 400, kInvalidArguments},
        {"GetTitleData", std::string(Backend::kMaxBody + 10, ' '), true, 413, kRequestTooLarge},
    };
    for (const auto& c : cases) {
        Reply r = backend->Handle(c.op, c.withTicket ? p.ticket : "", "", c.body);
        EXPECT_EQ(r.http, c.http) << c.op << " " << c.body.substr(0, 80);
        EXPECT_EQ(ErrorCode(r), c.code) << c.op << " " << r.body.dump();
        EXPECT_TRUE(r.body["error"]["message"].is_string());
    }
    EXPECT_EQ(Balance(p, "GC"), coins);
    EXPECT_EQ(Ok("GetUserData", json::object(), p.ticket)["Data"]["Score"]["Value"], "1000");
    EXPECT_EQ(ErrorCode(Raw("GetTitleData", json::object(), "not-a-ticket")), kNotAuthenticated);
}

TEST_F(BackendFixture, ARepeatedRequestIdIsAppliedOnce) {
    Player p = NewPlayer("retry");
    json buy = {{"ItemId", "Bundle-Ball-T2-0010000-10-0000200"}, {"VirtualCurrency", "GC"}, {"Price", 2000}};
    Reply first = Raw("PurchaseItem", buy, p.ticket, "req-1");
    Reply again = Raw("PurchaseItem", buy, p.ticket, "req-1");
    ASSERT_EQ(first.http, 200);
    EXPECT_EQ(first.body, again.body);
    EXPECT_EQ(Balance(p, "GC"), 1000);
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", buy, p.ticket, "req-2")), kInsufficientFunds);
    EXPECT_EQ(Balance(p, "GC"), 1000);
    auto inv = Ok("GetUserInventory", json::object(), p.ticket)["Inventory"];
    int64_t sniper = 0;
    for (const auto& i : inv)
        if (i["ItemId"] == "Ball-T2-0010000") sniper = i["RemainingUses"];
    EXPECT_EQ(sniper, 10);
}

// The free box's windows as the client computes them: [00:00, 12:00) and [12:00, 24:00) UTC,
// an instant exactly on 00:00:00 or 12:00:00 belonging to the window before.
TEST_F(BackendFixture, FreeBoxWindowsAtTheirBoundaries) {
    struct Case {
        const char* takenAt;
        const char* askedAt;
        const char* result;
    } cases[] = {
        {"2026-03-10T11:00:00.000Z", "2026-03-10T11:59:59.000Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:00.000Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:00.999Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:01.000Z", "ok"},
        {"2026-03-10T23:00:00.000Z", "2026-03-11T00:00:00.000Z", "errortime"},
        {"2026-03-10T23:00:00.000Z", "2026-03-11T00:00:01.000Z", "ok"},
        // Taken on the instant that starts the next window: equal to its start, so not before it.
        {"2026-03-10T12:00:00.000Z", "2026-03-10T12:00:01.000Z", "errortime"},
        {"2026-03-10T12:00:00.000Z", "2026-03-11T00:00:01.000Z", "ok"},
        {"2026-03-10T12:00:01.000Z", "2026-03-10T23:59:59.000Z", "errortime"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Player p = NewPlayer("free-" + std::to_string(n++));
        SetTime(c.takenAt);
        ASSERT_EQ(Script(p, "GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}})["result"], "ok");
        SetTime(c.askedAt);
        json r = Script(p, "GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}});
        EXPECT_EQ(r["result"], c.result) << c.takenAt << " -> " << c.askedAt;
        EXPECT_EQ(r["action"], "FreeBox");
        std::string stored = Text(r, "userData")["Data"]["FreeBox-UpdateTime"]["Value"];
        EXPECT_EQ(stored, std::string(r["result"] == "ok" ? c.askedAt : c.takenAt));
        EXPECT_TRUE(Text(r, "rewardbox").contains("ItemGrantResults"));
    }
}

TEST_F(BackendFixture, MapBoxTimerAndClaim) {
    Player p = NewPlayer("map");
    auto box = [&](int count) {
        return Script(p, "GetRewardBox", {{"Box", "DesertHighwayBox"}, {"Count", count}, {"catalogversion", "v1"}});
    };
    EXPECT_EQ(box(3)["result"], "errortime");  // no round ended yet
    json reset = box(-1);
    EXPECT_EQ(reset["result"], "ok");
    EXPECT_EQ(reset["count"], 0);
    EXPECT_EQ(Text(reset, "userData")["Data"]["DesertHighwayBox-UpdateTime"]["Value"], "2026-03-10T10:00:00.000Z");
    int64_t coins = Balance(p, "GC");
    json claim = box(4);
    EXPECT_EQ(claim["result"], "ok");
    EXPECT_EQ(claim["count"], 1);
    EXPECT_EQ(Balance(p, "GC"), coins + 1500);  // box 4 of the desert highway: 1500 coins
    EXPECT_EQ(box(4)["result"], "errortime");  // one claim per round
    SetTime("2026-03-10T09:59:59.999Z");
    EXPECT_EQ(box(-1)["result"], "errortime");
    SetTime("2026-03-10T10:00:00.000Z");  // stored time equal to now: ready
    EXPECT_EQ(box(-1)["result"], "ok");
    json none = box(0);
    EXPECT_EQ(none["result"], "ok");
    EXPECT_EQ(none["count"], 0);
}

TEST_F(BackendFixture, AdvertBoxCycleAndWarmUpCoins) {
    Player p = NewPlayer("adverts");
    auto ad = [&](int count) { return Script(p, "GetRewardBox", {{"Box", "AdMovieBox"}, {"Count", count}}); };
    json first = ad(1);
    EXPECT_EQ(first["result"], "ok");
    EXPECT_EQ(Text(first, "userData")["Data"]["AdMovieBox-Count"]["Value"], "1");
    EXPECT_EQ(ad(1)["result"], "errortime");  // the short wait between two
    SetTime("2026-03-10T08:05:00.001Z");
    EXPECT_EQ(ad(1)["result"], "ok");
    json declined = ad(-1);
    EXPECT_EQ(Text(declined, "userData")["Data"]["AdMovieBox-Count"]["Value"], "0");
    EXPECT_EQ(Text(declined, "userData")["Data"]["AdMovieBox-UpdateTime"]["Value"], "2026-03-10T12:05:00.001Z");

    auto warm = [&](int count) { return Script(p, "GetSingleRewardCoin", {{"Label", "EasyWarmUp"}, {"Count", count}}); };
    EXPECT_EQ(warm(2)["result"], "errortime");
    EXPECT_EQ(warm(-1)["coin"], 0);
    int64_t coins = Balance(p, "GC");
    json paid = warm(2);
    EXPECT_EQ(paid["result"], "ok");
    EXPECT_EQ(paid["coin"], 30);
    EXPECT_EQ(Balance(p, "GC"), coins + 30);
    EXPECT_EQ(ArgStr(Text(paid, "userData")["Data"]["EasyWarmUp-UpdateTime"], "Value"), "2026-03-10T08:15:00.001Z");
}

TEST_F(BackendFixture, AMatchIsPaidAndSettledOnceWhateverBothClientsSend) {
    Player a = NewPlayer("match-a"), b = NewPlayer("match-b");
    for (auto [me, other] : {std::pair{a, b}, std::pair{b, a}}) {
        json info = Script(me, "UpdateOtherPlayInfo", {{"OtherBackendId", other.id}, {"OtherPlayerScore", 5}, {"MapName", "Pro"}});
        EXPECT_EQ(info["coin"], 500);
        EXPECT_EQ(Script(me, "PayToEntryFee", {{"MapName", "Pro"}})["coin"], -500);
        EXPECT_EQ(Script(me, "PayToEntryFee", {{"MapName", "Pro"}})["coin"], 0);  // paid once
    }
    json aWin = Script(a, "GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}});
    json bWin = Script(b, "GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}});  // too late: A has won
    EXPECT_EQ(aWin["coin"], 900);
    EXPECT_EQ(aWin["score"], 1034);
    EXPECT_EQ(aWin["otherScore"], 970);
    EXPECT_EQ(bWin["coin"], 0);
    EXPECT_EQ(bWin["score"], 970);
    EXPECT_EQ(Script(a, "GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}})["coin"], 0);
    EXPECT_EQ(Balance(a, "GC"), 3000 - 500 + 900);
    EXPECT_EQ(Balance(b, "GC"), 3000 - 500);
    // The win gave A one reward-box slot and one reward point; B gets neither.
    EXPECT_EQ(Text(Script(b, "RewardBox", {{"condition", "Add"}}), "userData")["Data"]["RewardBox-1"]["Value"], "none");
    EXPECT_EQ(Text(Script(a, "RewardBox", {{"condition", "Add"}}), "userData")["Data"]["RewardBox-1"]["Value"], "unlock");
    EXPECT_EQ(Script(a, "RewardBox", {{"condition", "Add"}})["result"], "not won");
    EXPECT_EQ(Text(Script(a, "AddRewardPoint"), "userData")["Data"]["RewardPointBox"]["Value"], "1");
    EXPECT_EQ(Script(a, "AddRewardPoint")["result"], "not won");

    // A rematch that ends in a draw gives both fees back, once.
    for (auto [me, other] : {std::pair{a, b}, std::pair{b, a}}) {
        Script(me, "UpdateOtherPlayInfo", {{"OtherBackendId", other.id}, {"OtherPlayerScore", 0}, {"MapName", "Pro"}});
        Script(me, "PayToEntryFee", {{"MapName", "Pro"}});
    }
    EXPECT_EQ(Script(a, "GetRewardCoin", {{"Win", false}, {"MapName", "Pro"}})["coin"], 0);
    EXPECT_EQ(Script(a, "ReturnEntryFee", {{"MapName", "Pro"}})["coin"], 500);
    EXPECT_EQ(Script(a, "ReturnEntryFee", {{"MapName", "Pro"}})["coin"], 0);
    EXPECT_EQ(Script(b, "GetRewardCoin", {{"Win", false}, {"MapName", "Pro"}})["coin"], 500);
    EXPECT_EQ(Script(b, "ReturnEntryFee", {{"MapName", "Pro"}})["coin"], 0);
    EXPECT_EQ(Balance(a, "GC"), 3400);
    EXPECT_EQ(Balance(b, "GC"), 2500);
    EXPECT_EQ(ErrorCode(Raw("ExecuteScript", {{"FunctionName", "UpdateOtherPlayInfo"},
                                              {"FunctionParameter", {{"OtherBackendId", b.id}, {"MapName", "Nowhere"}}}},
                            a.ticket)),
              kUnknownMap);
}

TEST(ScoreAfterMatch, FollowsTheClientsFormula) {
    EXPECT_EQ(ScoreAfterMatch(true, 1000, 1000), 1034);
    EXPECT_EQ(ScoreAfterMatch(false, 1000, 1000), 970);
    EXPECT_EQ(ScoreAfterMatch(true, 1000, 2000), 1045);  // capped at 45
    EXPECT_EQ(ScoreAfterMatch(true, 2000, 1604), 2005);  // d = -33: at least 5
    EXPECT_EQ(ScoreAfterMatch(false, 10, 1000), 0);      // never below zero
}

TEST_F(BackendFixture, RewardBoxSlotUnlockTimeClearAndOpen) {
    Player p = NewPlayer("slots");
    Script(p, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 950}, {"MapName", "Quick Match"}});
    Script(p, "PayToEntryFee", {{"MapName", "Quick Match"}});
    EXPECT_EQ(Script(p, "GetRewardCoin", {{"Win", true}, {"MapName", "Quick Match"}})["coin"], 180);
    Script(p, "RewardBox", {{"condition", "Add"}});
    json open = Script(p, "RewardBox", {{"condition", "Open"}, {"index", 0}});
    EXPECT_EQ(open["result"], "errortime");
    json unlock = Script(p, "RewardBox", {{"condition", "Unlock"}, {"index", 0}});
    EXPECT_EQ(Text(unlock, "userData")["Data"]["RewardBox-1"]["Value"], "2026-03-10T11:00:00.000Z");
    SetTime("2026-03-10T08:00:01.000Z");  // 2 h 59 min 59 s left: 18 started 10-minute periods
    json clear = Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}});
    EXPECT_EQ(clear["result"], "ok");
    EXPECT_EQ(clear["action"], "TimeClearOpen");
    json grant = Text(clear, "rewardbox");
    // The one-game box grants its jewel and coin lines; the reply's balances are absolute.
    EXPECT_EQ(Text(clear, "userVCurrency")["Balance"], 50 - 18 + 1);
    EXPECT_EQ(grant["VirtualCurrency"]["GJ"], 50 - 18 + 1);
    EXPECT_EQ(Text(clear, "userData")["Data"]["RewardBox-1"]["Value"], "none");
    EXPECT_EQ(Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}})["result"], "errorstate");
}

TEST_F(BackendFixture, DriverUpgradeSpendsCardsAndCoins) {
    Player p = NewPlayer("upgrade");
    auto up = [&] { return Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Driver-T1-0001000"}}), "data"); };
    EXPECT_EQ(up()["result"], "Lack of count");
    // Driver card packs are no plain purchase: they sell through the daily slots only.
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", {{"ItemId", "Bundle-Driver-T1-0001000-20-0000400"}, {"VirtualCurrency", "GC"}, {"Price", 1000}}, p.ticket)), kItemNotFound);
    ASSERT_EQ(Script(p, "GetRewardBox", {{"Box", "TutorialBox"}, {"Count", 1}})["result"], "ok");  // 10 Rookie cards, 1000 coins
    json d = up();
    EXPECT_EQ(d["result"], "ok");
    EXPECT_EQ(d["inventoryupgradeItem"]["CustomData"]["upgradelevel"], "2");
    EXPECT_EQ(d["inventoryupgradeItem"]["RemainingUses"], 0);
    EXPECT_EQ(d["SubtractCoinUserVirtualCurrency"]["Balance"], 3000 + 1000 - 200);
    EXPECT_EQ(up()["result"], "Lack of count");  // level 2 needs 20 cards
    EXPECT_EQ(Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Driver-T5-0040000"}}), "data")["result"], "no upgradeItemId");
    // An owned item that is no driver (the tutorial box gave SNIPER balls) has no upgrades.
    EXPECT_EQ(Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Ball-T2-0010000"}}), "data")["result"], "no catalogsitemId");
}

TEST_F(BackendFixture, ShopSlotsAreBoughtOnceAndRefreshDaily) {
    Player p = NewPlayer("shop");
    json list = Text(Script(p, "GetShopItemList", {{"catalogversion", "v1"}}), "data")["Data"];
    std::string offer = list["Avatar-1-Slot-Result"]["Value"];
    EXPECT_EQ(list["Avatar-1-Slot-Buy"]["Value"], "none");
    auto buy = [&](const std::string& range, const std::string& id) {
        return Text(Script(p, "BuyShopEvaluateRandom", {{"range", range}, {"bundleItemId", id}, {"catalogversion", "v1"}}), "data");
    };
    json poor = buy("Avatar-1-Slot-Result", offer);  // 600 jewels, the player has 50
    EXPECT_EQ(poor["result"], "Lack of jewelry");
    EXPECT_EQ(poor["ResultJewelry"], 50);
    EXPECT_EQ(buy("Avatar-1-Slot-Result", "Bundle-Ball-T2-0010000-10-0000200")["result"], "not today buy");
    std::string pack = "Bundle-Ball-T2-0010000-10-0000200";  // ball card 1, 2000 coins
    EXPECT_EQ(buy("BALLCARD-2", pack)["result"], "not today buy");
    json ok = buy("BALLCARD-1", pack);
    EXPECT_EQ(ok["result"], "ok");
    EXPECT_EQ(ok["SubtractCoinUserVirtualCurrency"]["Balance"], 1000);
    EXPECT_TRUE(ok["SubtractJewelryUserVirtualCurrency"].is_null());
    ASSERT_EQ(ok["ItemGrantResults"].size(), 2u);
    EXPECT_EQ(ok["ItemGrantResults"][1]["RemainingUses"], 10);
    // The same day keeps the offers; the next day rolls them anew.
    SetTime("2026-03-10T23:59:59.000Z");
    json same = Text(Script(p, "GetShopItemList"), "data")["Data"];
    EXPECT_EQ(same["Shop-UpdateTime"], list["Shop-UpdateTime"]);
    SetTime("2026-03-11T00:00:00.000Z");
    json next = Text(Script(p, "GetShopItemList"), "data")["Data"];
    EXPECT_EQ(next["Shop-UpdateTime"]["Value"], "2026-03-11T00:00:00.000Z");
}

TEST_F(BackendFixture, ServerOwnedKeysAndPublicData) {
    Player a = NewPlayer("data-a"), b = NewPlayer("data-b");
    Ok("UpdateUserData", {{"Data", {{"Win", "3"}}}, {"Permission", "Public"}}, a.ticket);
    Ok("UpdateUserData", {{"Data", {{"secret", "x"}}}}, a.ticket);
    json seen = Ok("GetUserData", {{"BackendId", a.id}}, b.ticket)["Data"];
    EXPECT_EQ(seen["Win"]["Value"], "3");
    EXPECT_EQ(seen["Score"]["Value"], "1000");
    EXPECT_FALSE(seen.contains("secret"));
    EXPECT_TRUE(Ok("GetUserData", json::object(), a.ticket)["Data"].contains("secret"));
    Script(a, "GetRewardBox", {{"Box", "FreeBox"}});
    EXPECT_TRUE(Ok("GetUserReadOnlyData", {{"BackendId", a.id}}, b.ticket)["Data"].empty());
    EXPECT_FALSE(Ok("GetUserReadOnlyData", json::object(), a.ticket)["Data"].empty());
}

// The shop's refusals, on an economy whose start balances and stack limit make each reachable.
class ShopRefusals : public BackendFixture {
protected:
    void SetUp() override {
        economy.startJewels = 2000;
        economy.startCoins = 2500;
        economy.stackLimit = 15;
        BackendFixture::SetUp();
    }
};

TEST_F(ShopRefusals, EachVerdictLeavesBalancesAndShopAsTheyWere) {
    Player p = NewPlayer("refusals");
    json slots = Text(Script(p, "GetShopItemList"), "data")["Data"];
    auto buy = [&](const std::string& range, const std::string& id) {
        return Text(Script(p, "BuyShopEvaluateRandom", {{"range", range}, {"bundleItemId", id}}), "data");
    };
    std::string avatar = slots["Avatar-1-Slot-Result"]["Value"];
    json first = buy("Avatar-1-Slot-Result", avatar);
    ASSERT_EQ(first["result"], "ok");
    EXPECT_EQ(first["SubtractJewelryUserVirtualCurrency"]["Balance"], 2000 - 600);
    EXPECT_EQ(buy("Avatar-1-Slot-Result", avatar)["result"], "not today buy");  // the slot is sold
    EXPECT_EQ(Text(Script(p, "GetShopItemList"), "data")["Data"]["Avatar-1-Slot-Buy"]["Value"], "buy");
    // On a later day some slot offers the avatar again: it is owned already.
    bool offeredAgain = false;
    for (int day = 11; day < 28 && !offeredAgain; ++day) {
        SetTime(("2026-03-" + std::to_string(day) + "T09:00:00.000Z").c_str());
        p.ticket = Ok("LoginWithCustomID", {{"CustomId", "refusals"}}, "")["SessionTicket"];  // a session lasts a day
        json later = Text(Script(p, "GetShopItemList"), "data")["Data"];
        for (const char* slot : {"Avatar-1-Slot", "Avatar-2-Slot", "Avatar-3-Slot"}) {
            if (later[std::string(slot) + "-Result"]["Value"] != avatar) continue;
            EXPECT_EQ(buy(std::string(slot) + "-Result", avatar)["result"], "have an avatar item");
            offeredAgain = true;
            break;
        }
    }
    EXPECT_TRUE(offeredAgain);

    const std::string pack = "Bundle-Ball-T2-0010000-10-0000200";
    EXPECT_EQ(buy("BALLCARD-1", pack)["result"], "ok");
    json full = buy("BALLCARD-1", pack);  // 10 + 10 would pass the limit of 15
    EXPECT_EQ(full["result"], "count 9999");
    EXPECT_EQ(full["ResultCoin"], 500);
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", {{"ItemId", pack}, {"VirtualCurrency", "GC"}, {"Price", 2000}}, p.ticket)), kStackLimit);
    json coin = buy("BALLCARD-2", "Bundle-Ball-T2-0010001-10-0000203");
    EXPECT_EQ(coin["result"], "Lack of coin");
    EXPECT_TRUE(coin["ItemGrantResults"].empty());
    auto coinPack = [&] {
        return Text(Script(p, "BuyShopVirtualCurrency",
                           {{"range", "COINCARD-3"}, {"bundleItemId", "Bundle-Currency-COIN-0000003-60000-0000902"}}),
                    "data");
    };
    json bought = coinPack();  // 1000 of the 1400 jewels left
    EXPECT_EQ(bought["result"], "ok");
    EXPECT_EQ(bought["SubtractJewelryUserVirtualCurrency"]["Balance"], 400);
    EXPECT_EQ(bought["AddCoinUserVirtualCurrency"]["Balance"], 500 + 60000);
    EXPECT_EQ(coinPack()["result"], "Lack of jewelry");
    EXPECT_EQ(Balance(p, "GC"), 60500);
    EXPECT_EQ(Balance(p, "GJ"), 400);
}

class NoJewels : public BackendFixture {
protected:
    void SetUp() override {
        economy.startJewels = 0;
        BackendFixture::SetUp();
    }
};

TEST_F(NoJewels, TimeClearWithoutJewelsIsRefusedAndTheSlotKeepsCounting) {
    Player p = NewPlayer("no-jewels");
    Script(p, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 990}, {"MapName", "Rookie"}});
    Script(p, "PayToEntryFee", {{"MapName", "Rookie"}});
    Script(p, "GetRewardCoin", {{"Win", true}, {"MapName", "Rookie"}});
    Script(p, "RewardBox", {{"condition", "Add"}});
    Script(p, "RewardBox", {{"condition", "Unlock"}, {"index", 0}});
    json r = Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}});
    EXPECT_EQ(r["result"], "Lack of jewelry");
    EXPECT_EQ(Text(r, "userData")["Data"]["RewardBox-1"]["Value"], "2026-03-10T11:00:00.000Z");
    SetTime("2026-03-10T11:00:00.000Z");  // the unlock time itself: ready
    json open = Script(p, "RewardBox", {{"condition", "Open"}, {"index", 0}});
    EXPECT_EQ(open["result"], "ok");
    EXPECT_EQ(Text(open, "userData")["Data"]["RewardBox-1"]["Value"], "none");
    EXPECT_FALSE(Text(open, "rewardbox")["ItemGrantResults"].empty());
}

}  // namespace
}  // namespace golf::backend::test
