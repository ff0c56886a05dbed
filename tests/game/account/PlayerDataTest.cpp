/*
 * Drives the player data store through its whole range: loading, reward boxes, timed boxes,
 * adverts, the offerwall, the catalog and the home screen's use of them. Most tests hand a made-up
 * backend reply to an OnComplete handler and read the store afterwards. Where a real request is
 * sent it goes to a port that does not answer, which exercises the failure path. The engine moves
 * only when a test calls Frames, and the clock stands still until a test fixes another time, so
 * time-outs, adverts and box times can be stepped through exactly.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/UtcClock.h"
#include "game/account/InventoryArchive.h"
#include "game/account/OfferwallManager.h"
#include "game/account/PlayerData.h"
#include "game/account/HomeScreens.h"

using namespace golf;
using nlohmann::json;
using P = PlayerData::BackendPacket;

namespace {

// Wraps a JSON value as the result of a backend script, the form the store's script handlers take.
engine::backend::ExecuteScriptResult Reply(json result) {
    engine::backend::ExecuteScriptResult r;
    r.FunctionName = "test";
    r.FunctionResult = std::move(result);
    return r;
}

// Builds the backend's shape for stored values, in which each text sits in an object of its own:
// {"a": "1"} becomes {"Data": {"a": {"Value": "1"}}}. The replies below carry this as dumped text
// inside the outer JSON, so the handlers parse twice.
json UserData(std::map<std::string, std::string> values) {
    json d = json::object();
    for (auto& [k, v] : values) d[k] = {{"Value", v}};
    return {{"Data", d}};
}

// Every test gets a new engine and store. The clock is fixed before the store is created, so its
// start-up already sees 10:00.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountConfig::Current().backend.port = 1;  // nothing listens: requests fail, never answer here
        engine::UtcClock::Fix(*account::ParseDateTime("2026-12-27T10:00:00Z"));
        store = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    }
    void TearDown() override { engine::UtcClock::Release(); }
    // One step is a sixtieth of a second, so Frames(60) is one second of game time, however long
    // it really takes.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
    }
    engine::Engine engine;
    PlayerData* store = nullptr;
};

}  // namespace

// Six different steps make up a load, and progress is the number done divided by six. A repeated
// GetUserInventory stays at 3/6 because steps are remembered by kind and not counted by call.
TEST_F(StoreTest, ProgressIsCompletedStepsOutOfSixNeverBackThenOne) {
    store->LoadBackendUserData();
    struct Step {
        P packet;
        float progress;
    } steps[] = {{P::GetTitleData, 1 / 6.0f},       {P::GetUserData, 2 / 6.0f},    {P::GetUserInventory, 3 / 6.0f},
                 {P::GetUserInventory, 3 / 6.0f},  // a step marked twice counts once
                 {P::GetUserReadOnlyData, 4 / 6.0f}, {P::GetShopItemList, 5 / 6.0f}};
    for (auto& s : steps) {
        store->SetCompleteBackendData(s.packet);
        EXPECT_FLOAT_EQ(store->LoadProgress(), s.progress) << PlayerData::ToString(s.packet);
        EXPECT_FALSE(store->LoadCompleted());
    }
    int completed = 0;
    // The listener is added before the sixth step, and the count of 1 shows that the event fires
    // when that step arrives.
    store->eventLoadBackendUserData.Add([&] { ++completed; });
    store->SetCompleteBackendData(P::GetCatalogItems);
    EXPECT_FLOAT_EQ(store->LoadProgress(), 1.0f);
    EXPECT_TRUE(store->LoadCompleted());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(store->sharedGroupId, store->BackendID + "_MatchRequest");
}

// Guard ties a callback to the load that is running when it is wrapped. Once LoadBackendUserData
// runs again, the wrapped callback does nothing but log, so a slow answer to the first try cannot
// mix old data into the second.
TEST_F(StoreTest, RepliesOfAnEarlierLoadAreDropped) {
    store->LoadBackendUserData();
    int ran = 0;
    auto early = store->Guard([&](int) { ++ran; });
    early(1);
    EXPECT_EQ(ran, 1);
    store->LoadBackendUserData();  // a retry starts a new load
    // The capture starts after the second load began, so the line it finds comes from the dropped
    // reply.
    engine::LogCapture log;
    early(2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("a reply of an earlier load is dropped"));
}

// The action decides which parts of an "ok" reply are applied. "Add" takes the slot alone and
// ignores the balance of 7 sent along; "TimeClear" takes slot and balance; "TimeClearOpen" also
// applies the grant, whose 9 jewels replace the 7. Any result in the table other than "ok" changes
// nothing, although the reply still carries new values.
TEST_F(StoreTest, RewardBoxRepliesApplySlotsBalancesAndGrantsOrChangeNothing) {
    // The grant holds a ball and an item of class "drop". The inventory does not store the second,
    // so an opened box adds one item.
    json grant = {{"result", "ok"},
                  {"ItemGrantResults",
                   json::array({{{"ItemId", "Ball-A"}, {"ItemInstanceId", "i1"}, {"ItemClass", "ball"}, {"RemainingUses", 5}},
                                {{"ItemId", "Drop-1"}, {"ItemInstanceId", "i2"}, {"ItemClass", "drop"}}})},
                  {"VirtualCurrency", {{"GC", 1234}, {"GJ", 9}}}};
    struct Case {
        std::string result, action;
        std::string slot1;
        int jewels, coins;
        int balls;
    } cases[] = {
        {"ok", "Add", "unlock", 0, 0, 0},
        {"ok", "TimeClear", "open", 7, 0, 0},
        {"ok", "TimeClearOpen", "none", 9, 1234, 1},  // the grant's balances come last
        {"Lack of jewelry", "TimeClear", "unchanged", 0, 0, 0},
        {"Lack of coin", "Open", "unchanged", 0, 0, 0},
    };
    for (auto& c : cases) {
        // The store counts slots from 0 and the backend's keys from 1, so slot 0 here is
        // "RewardBox-1" in the reply. The text "unchanged" marks a slot that was not written.
        store->SetRewardBox(0, "unchanged");
        store->Jewelry = store->Coin = 0;
        InventoryArchive::Instance()->ClearAll();
        json reply = {{"result", c.result}, {"action", c.action},
                      {"userData", UserData({{"RewardBox-1", c.slot1 == "unchanged" ? "x" : c.slot1}}).dump()},
                      {"userVCurrency", json{{"VirtualCurrency", "GJ"}, {"Balance", 7}}.dump()}, {"rewardbox", grant.dump()}};
        // For the refused rows the reply holds "x" in the slot, so an applied refusal would show
        // at once.
        store->OnCompleteRewardBox(Reply(reply));
        EXPECT_EQ(store->GetRewardBox(0), c.slot1) << c.result << " " << c.action;
        EXPECT_EQ(store->Jewelry, c.jewels) << c.action;
        EXPECT_EQ(store->Coin, c.coins) << c.action;
        EXPECT_EQ(InventoryArchive::Instance()->GetBallCount(), c.balls) << c.action;
    }
    // The two rows after the grant both called ClearAll, so this also shows that emptying the
    // inventory leaves the badges standing.
    EXPECT_TRUE(InventoryArchive::Instance()->IsBadge("Ball-A"));
}

// The count may arrive as a number or as text holding one. A positive count hands the callback a
// list, even an empty one; 0 or unreadable text hands it a null pointer.
TEST_F(StoreTest, TimedBoxCountsAndTimesFromTheReply) {
    struct Case {
        json count;
        bool list;
    } cases[] = {{3, true}, {"2", true}, {"many", false}, {0, false}};
    for (auto& c : cases) {
        // The optional tells a callback that never ran from one that received no list.
        std::optional<bool> gotList;
        // Callbacks wait under the box's action name, and the reply's "action" finds the one to
        // call.
        store->dicShoutOutBoxCallBacks["MovingBalloonBox"] = [&](const std::string& r, const std::vector<std::string>* items) {
            EXPECT_EQ(r, "ok");
            gotList = items != nullptr;
        };
        store->OnCompleteGetShotOutBox(Reply({{"result", "ok"}, {"action", "MovingBalloonBox"}, {"count", c.count},
                                              {"userData", UserData({{"MovingBalloonBox-UpdateTime", "2026-12-27T12:00:00Z"}}).dump()},
                                              {"rewardbox", json{{"ItemGrantResults", json::array()}}.dump()}}));
        ASSERT_TRUE(gotList);
        EXPECT_EQ(*gotList, c.list) << c.count.dump();
    }
    EXPECT_FALSE(store->IsMovingBalloonBox());  // until 12:00, and the clock stands at 10:00
    engine::UtcClock::Fix(*account::ParseDateTime("2026-12-27T12:00:00Z"));
    EXPECT_TRUE(store->IsMovingBalloonBox());  // at the stored time exactly
    // An unreadable time is logged and leaves what was stored.
    engine::LogCapture log;
    store->SetShotOutBoxUpdateTime("MovingBalloonBox-UpdateTime", "soon");
    EXPECT_TRUE(log.Contains("is not a date-time"));
    EXPECT_TRUE(store->IsMovingBalloonBox());
}

// A box taken at 11:00 uses up the window that ends at noon. Noon itself still belongs to that
// window, so the next box comes at 12:00:01, and the limit then moves to the end of the afternoon
// window at midnight.
TEST_F(StoreTest, FreeBoxByWindowAndMailboxSplitAtTheFirstDash) {
    store->SetFreeBoxUpdateTime("2026-12-27T11:00:00Z");
    engine::UtcClock::Fix(*account::ParseDateTime("2026-12-27T12:00:00Z"));
    EXPECT_FALSE(store->CheckFreeBox());
    engine::UtcClock::Fix(*account::ParseDateTime("2026-12-27T12:00:01Z"));
    EXPECT_TRUE(store->CheckFreeBox());
    EXPECT_EQ(account::FormatUtc(store->limitDateTimeFreeBox), "2026-12-28T00:00:00.000Z");
    // The value is an id, a dash and a name. Only the first dash separates, because a name such as
    // "Jo-Anne" may hold more; an empty value leaves the last id in place.
    store->OnMailboxValue("ABC123-Jo-Anne");
    EXPECT_EQ(store->matchRequestBackendId, "ABC123");
    store->OnMailboxValue("");
    EXPECT_EQ(store->matchRequestBackendId, "ABC123");
}

// ShowAdMovie returns whether a network started, and the callback later says whether the video was
// watched. If nothing starts, the callback is dropped and never called, so a caller has to act on
// the return value.
TEST_F(StoreTest, AdvertsAnswerOnceOnlyFromTheNetworkThatStarted) {
    using M = engine::AdSettings::Mode;
    struct Case {
        M mode;
        bool started;
        std::optional<bool> answer;
    } cases[] = {{M::None, false, std::nullopt}, {M::Watched, true, true}, {M::Skipped, true, false},
                 {M::Failed, true, false}, {M::Placeholder, true, true}};
    for (auto& c : cases) {
        engine::AdSettings::Current().mode = c.mode;
        int calls = 0;
        std::optional<bool> answer;
        bool started = store->ShowAdMovie(PlayerData::EAdMovieType::Third, [&](bool w) {
            ++calls;
            answer = w;
        });
        EXPECT_EQ(started, c.started) << static_cast<int>(c.mode);
        // The placeholder has run for one second after 60 frames and for 130 / 60, about 2.17
        // seconds, after 70 more. The other modes end within two frames.
        Frames(c.mode == M::Placeholder ? 60 : 2);
        if (c.mode == M::Placeholder) {
            EXPECT_EQ(calls, 0) << "the placeholder stays two seconds";
            Frames(70);
        }
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.mode);
        EXPECT_LE(calls, 1);
        // An entry left behind would be called by some later advert's close, so the map has to be
        // empty after each request.
        EXPECT_TRUE(store->dicAdMovieCallBacs.empty());
    }
    // The mode is changed through AdSettings::Current, so the test sets the placeholder again when
    // it is done.
    engine::AdSettings::Current().mode = M::Placeholder;
}

namespace {
// The descriptions are filled in after the component is added and before the first frame, since
// the wall connects and makes its placements in that frame.
OfferwallManager* MakeWall(std::vector<OfferwallManager::AdvertisementInfo> infos) {
    auto* wall = engine::GameObject::Create("OfferwallManager")->AddComponent<OfferwallManager>();
    wall->AdvertisementInfos = std::move(infos);
    return wall;
}
const OfferwallManager::AdvertisementInfo kVideo{"Video", "Video-1", {OfferwallManager::AdvertisementType::Offerwall}};
// This description names no network, so the wall has to pass over it.
const OfferwallManager::AdvertisementInfo kOther{"Other", "Other-1", {OfferwallManager::AdvertisementType::None}};
}  // namespace

// The first network reports by text. One containing REWARDAPPROVEDINFO sets isRewardedAdCompleted;
// HIDDENREWARDED answers the waiting callback with that flag, clears it and loads the next video.
// A close without an approval therefore answers false, and load events answer nothing.
TEST_F(StoreTest, TheFirstNetworkAnswersFromItsEventTextsOnceAVideoCloses) {
    struct Case {
        std::vector<std::string> events;
        std::optional<bool> answer;
    } cases[] = {{{"REWARDAPPROVEDINFO", "HIDDENREWARDED"}, true},
                 {{"HIDDENREWARDED"}, false},
                 {{"LOADEDREWARDED", "LOADREWARDEDFAILED"}, std::nullopt},
                 {{"xREWARDAPPROVEDINFOx", "HIDDENREWARDED", "HIDDENREWARDED"}, true},  // a second close is no second answer
                 {{"REWARDAPPROVEDINFO", "HIDDENREWARDED", "HIDDENREWARDED", "REWARDAPPROVEDINFO"}, true}};
    for (auto& c : cases) {
        // A row can end with an approval that comes after its close and leaves the flag set, so it
        // is cleared for the next one.
        store->isRewardedAdCompleted = false;
        int calls = 0;
        std::optional<bool> answer;
        store->dicAdMovieCallBacs["First"] = [&](bool w) {
            ++calls;
            answer = w;
        };
        // Unloading first makes the readiness check below prove that the close loaded a new video.
        engine::AdNetworkOf(1).Unload();
        for (auto& e : c.events) store->OnFirstNetworkEvent(e);
        EXPECT_EQ(answer, c.answer) << c.events.size();
        EXPECT_LE(calls, 1);
        // The flag and the new video are checked where the close is the last event, because an
        // approval after it sets the flag again.
        if (c.answer && c.events.back() == "HIDDENREWARDED") {
            EXPECT_FALSE(store->isRewardedAdCompleted) << "cleared by the close";
            EXPECT_TRUE(engine::AdNetworkOf(1).IsReady()) << "the next video is loaded";
        }
        store->dicAdMovieCallBacs.clear();
    }
}

// Asking for the first network while it has no video does two things: it starts loading one there,
// and the request moves on to network 2, the offerwall. The offerwall reports no reward of its
// own, so its dismissal alone counts as watched.
TEST_F(StoreTest, AnUnreadyNetworkIsSkippedForTheOfferwallWhoseDismissalCountsAsWatched) {
    engine::AdSettings::Current().mode = engine::AdSettings::Mode::Watched;
    MakeWall({kOther, kVideo});
    Frames(1);  // the wall connects and makes its placements
    engine::AdNetworkOf(1).Unload();
    int calls = 0;
    std::optional<bool> answer;
    ASSERT_TRUE(store->ShowAdMovie(PlayerData::EAdMovieType::First, [&](bool w) {
        ++calls;
        answer = w;
    }));
    EXPECT_EQ(engine::AdPlayer::Get().ShowingNetwork(), 2);
    EXPECT_TRUE(engine::AdNetworkOf(1).IsReady()) << "the first network was asked to load";
    // The video ends and is dismissed within these frames; the answer is not given inside
    // ShowAdMovie.
    Frames(3);
    EXPECT_EQ(answer, std::optional<bool>(true));
    // A later dismissal (the shop's placement) answers no one again.
    OfferwallManager::Existing()->OnContentDismissed("Video-1");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(OfferwallManager::Existing()->cur_advertisementInfo.advertisementID, "Video-1");
    engine::AdSettings::Current().mode = engine::AdSettings::Mode::Placeholder;
}

// All three networks that can show a video are empty, so the request ends at once with false. Had
// its callback stayed behind, the dismissal of an unrelated placement would have answered it with
// a reward.
TEST_F(StoreTest, NoNetworkReadyAnswersFalseAndLeavesNoCallbackToALaterDismissal) {
    MakeWall({kVideo});
    Frames(1);
    for (int k : {1, 2, 3}) engine::AdNetworkOf(k).Unload();
    int calls = 0;
    EXPECT_FALSE(store->ShowAdMovie(PlayerData::EAdMovieType::Third, [&](bool) { ++calls; }));
    EXPECT_TRUE(store->dicAdMovieCallBacs.empty());
    OfferwallManager::Existing()->OnContentDismissed("Video-1");
    Frames(3);
    EXPECT_EQ(calls, 0);
}

// Placements come into being in the first frame, from the descriptions that name the offerwall.
// Until then, and for a description without a placement or a null one, the questions answer false
// instead of failing.
TEST_F(StoreTest, OfferwallPlacementsAndCurrency) {
    auto* wall = MakeWall({kOther, kVideo});
    // Before it connects there is no placement: the asking operations answer false.
    EXPECT_FALSE(wall->IsContentReady());
    EXPECT_FALSE(wall->ShowPlacement());
    EXPECT_FALSE(wall->IsContentReady(nullptr));
    EXPECT_FALSE(wall->ShowPlacement(nullptr));
    Frames(1);
    ASSERT_EQ(wall->dicTJPlacement.size(), 1u) << "only a description naming the network takes part";
    EXPECT_TRUE(wall->dicTJPlacement.at("Video-1").RequestContent);
    EXPECT_TRUE(wall->IsContentReady());
    EXPECT_FALSE(wall->IsContentReady(&kOther));
    // Currency: a spend beyond the balance fails, one within it reports the new balance.
    std::string failure;
    int reported = -1;
    wall->OnSpendCurrencyResponseFailure = [&](const std::string& e) { failure = e; };
    wall->OnSpendCurrencyResponse = [&](const std::string&, int b) { reported = b; };
    // The balance is still 0, so spending 5 goes to the failure callback and reports no new
    // balance.
    wall->SpendCurrency(5);
    EXPECT_FALSE(failure.empty());
    // GetCurrency returns the wall's own copy, which GetCurrencyBalance takes from the network.
    // GetOfferwallCoins then spends the whole 30 and reports the 0 that is left.
    wall->networkBalance = 30;
    wall->GetCurrencyBalance();
    EXPECT_EQ(wall->GetCurrency(), 30);
    wall->GetOfferwallCoins();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(wall->GetCurrency(), 0);
    // With this switch on, the next balance request yields 100 coins whatever the network holds.
    wall->bTestOfferwallCoin = true;
    wall->GetCurrencyBalance();
    EXPECT_EQ(wall->GetCurrency(), 100);
}

// The fourth network keeps a loaded mark of its own, which RequestRewardBasedVideo restores. That
// mark is separate from IsReady, which stays false, so ShowAdMovie cannot pick this network.
TEST_F(StoreTest, TheFourthNetworkIsKeptLoaded) {
    EXPECT_TRUE(store->IsLoadedrewardBasedVideo());
    engine::AdNetworkOf(4).Unload();
    EXPECT_FALSE(store->IsLoadedrewardBasedVideo());
    store->RequestRewardBasedVideo();
    EXPECT_TRUE(store->IsLoadedrewardBasedVideo());
    EXPECT_FALSE(engine::AdNetworkOf(4).IsReady()) << "it never shows a video";
}

// Custom data arrives as JSON text inside each item. An item whose text is empty or unreadable
// stays in the catalog and only its custom values are absent, so one bad entry does not hold up
// the load.
TEST_F(StoreTest, CatalogReplyKeepsTheFirstItemAndSkipsUnreadableCustomData) {
    auto item = [](std::string id, std::string cls, std::string custom) {
        engine::backend::CatalogItem c;
        c.ItemId = std::move(id);
        c.ItemClass = std::move(cls);
        c.CatalogVersion = "v1";
        c.CustomData = std::move(custom);
        return c;
    };
    engine::LogCapture log;
    store->OnCompleteGetCatalogItems({
        item("Driver-A", "driver", R"({"grade":"t3","DefaultDriver":"1","DISTANCE":"2.5","upgradeleveldistance-1":"12"})"),
        item("Driver-A", "driver", R"({"grade":"t5"})"),  // a repeated id: the first stays
        item("Ball-A", "ball", R"({"DefaultBall":"1","BALLCARD":"1","grade":"t2"})"),
        item("Ball-B", "ball", ""),
        item("Ball-C", "ball", "not json"),
    });
    EXPECT_EQ(store->GetCatalogCustomDataGradeString("Driver-A"), "HERO");
    // The key "DefaultDriver" marks the default of its category. With no choice stored, the
    // selected item falls back to that default, and the ball does the same through "DefaultBall".
    EXPECT_EQ(store->GetDefaultDriver(), "Driver-A");
    EXPECT_EQ(store->GetSelectItemId(ItemDefine::ECategory::driver), "Driver-A");
    EXPECT_EQ(store->GetSelectItemId(ItemDefine::ECategory::ball), "Ball-A");
    // Shop entries are found by key and value joined with a dash: "BALLCARD" with the value "1" is
    // looked up as "BALLCARD-1".
    EXPECT_EQ(store->GetShopData("BALLCARD-1"), "Ball-A");
    EXPECT_FLOAT_EQ(store->GetCatalogCustomDataFloat("Driver-A", "DISTANCE"), 2.5f);
    // The same text "2.5" is read as a float above. The whole-number reader refuses it and gives 0
    // instead of cutting it to 2.
    EXPECT_EQ(store->GetCatalogCustomDataInt("Driver-A", "DISTANCE"), 0);  // not a whole number
    ASSERT_NE(store->GetCatalog("Ball-B"), nullptr);
    // Without custom data there is no grade, and the lowest grade's name is used.
    EXPECT_EQ(store->GetCatalogCustomDataGradeString("Ball-B"), "BASIC");
    ASSERT_NE(store->GetCatalog("Ball-C"), nullptr);
    EXPECT_FALSE(store->GetCatalogCustomData("Ball-C", "grade"));
    EXPECT_TRUE(log.Contains("custom data of Ball-C is not a JSON object"));
    // The catalog step completes whatever the items said.
    EXPECT_TRUE(log.Contains("SetCompleteBackendData GetCatalogItems") ||
                log.Contains("OnCompleteBackendData invalid packet GetCatalogItems"));
}

// A failed call reports "StackError" and 0 coins through the normal callback, and the balance
// stays as it was.
TEST_F(StoreTest, ARefusedWarmUpClaimReachesItsCaller) {
    // Nothing listens on the store's backend port: the call fails in transport, and the game
    // waiting for its coins hears of it instead of waiting in vain.
    std::string result = "unanswered";
    int coin = -1;
    const int coinsBefore = store->GetCoin();
    store->GetSingleRewardCoin("EasyWarmUp", 2, [&](const std::string& r, int c) {
        result = r;
        coin = c;
    });
    // The failure arrives in real time while the game's clock moves by frames, so the loop does
    // both: one frame, then a short sleep. It gives up after 600 rounds, about three seconds, and
    // the checks below then fail on "unanswered".
    for (int i = 0; i < 600 && result == "unanswered"; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, "StackError");
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(store->GetCoin(), coinsBefore);
}

TEST_F(StoreTest, ARefusedBoxRequestEndsLikeAScriptError) {
    // Nothing listens on the store's backend port: the call fails in transport.
    std::string result = "unanswered";
    // The flag starts as true, so the false expected below can only come from a callback that was
    // given no list.
    bool list = true;
    store->GetMovingBalloonBox(2, [&](const std::string& r, const std::vector<std::string>* items) {
        result = r;
        list = items != nullptr;
    });
    for (int i = 0; i < 600 && result == "unanswered"; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, "StackError");
    EXPECT_FALSE(list);
}

// The advert box's offer is read from the catalog's "ADMOVIEREWARD-n-i" keys and added up by
// bundle class: coins or else jewels from currency bundles, the first ball's picture and the
// bundle size from ball bundles.
TEST_F(StoreTest, AdvertBoxOfferIsAddedUpFromTheCatalog) {
    // A currency bundle lists amounts by currency code, with no items; a ball bundle lists one
    // item id per ball, so its length is the number of balls.
    auto bundle = [](std::string id, std::string cls, std::string custom, std::vector<std::string> items,
                     std::map<std::string, int64_t> currencies) {
        engine::backend::CatalogItem c;
        c.ItemId = std::move(id);
        c.ItemClass = std::move(cls);
        c.CustomData = std::move(custom);
        c.Bundle = engine::backend::CatalogBundle{std::move(items), std::move(currencies), {}};
        return c;
    };
    auto ball = [](std::string id, std::string image) {
        engine::backend::CatalogItem c;
        c.ItemId = std::move(id);
        c.ItemClass = "ball";
        c.CustomData = json{{"imagename", image}, {"grade", "t2"}}.dump();
        return c;
    };
    // Pictures are found by the sprite's name in ShopImagesList, so this name has to equal the one
    // in the balls' custom data.
    auto pictured = engine::Sprite::Paint("Test/BallPicture", 4, 4, [](float, float) { return engine::Color::white(); });
    store->ShopImagesList = {pictured};
    store->OnCompleteGetCatalogItems({
        ball("Ball-1", "Test/Other,Test/BallPicture"),
        ball("Ball-2", "Test/BallPicture"),
        bundle("Coins-1", "currency", R"({"ADMOVIEREWARD-1-1":"x"})", {}, {{"GC", 100}}),
        bundle("Balls-1", "ball", R"({"ADMOVIEREWARD-1-2":"x"})", {"Ball-1", "Ball-1", "Ball-1"}, {}),
        bundle("Balls-2", "ball", R"({"ADMOVIEREWARD-1-3":"x"})", {"Ball-2", "Ball-2"}, {}),
        bundle("Coins-4", "currency", R"({"ADMOVIEREWARD-4-1":"x"})", {}, {{"GC", 400}}),
        bundle("Jewels-4", "currency", R"({"ADMOVIEREWARD-4-2":"x"})", {}, {{"GJ", 3}}),
        // Key 5 skips 2: the list ends at the gap.
        bundle("Coins-5", "currency", R"({"ADMOVIEREWARD-5-1":"x","ADMOVIEREWARD-5-3":"y"})", {}, {{"GC", 7}}),
    });
    struct Case {
        int box;
        std::vector<std::string> items;
        int coin, jewelry, ballCount, ballEntries;
        bool picture;
    } cases[] = {
        {1, {"Coins-1", "Balls-1", "Balls-2"}, 100, 0, 2, 2, true},  // the last ball bundle gives the count
        {4, {"Coins-4", "Jewels-4"}, 400, 3, 0, 0, false},
        {5, {"Coins-5"}, 7, 0, 0, 0, false},
        {2, {}, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto items = AdMovieBoxItems(*store, c.box);
        EXPECT_EQ(items, c.items);
        // Box 2 has no keys, so its list is empty and the sum stays at zero with no picture.
        AdMovieReward r = SumAdMovieReward(*store, items);
        EXPECT_EQ(r.coin, c.coin);
        EXPECT_EQ(r.jewelry, c.jewelry);
        EXPECT_EQ(r.ballCount, c.ballCount);
        EXPECT_EQ(r.ballEntries, c.ballEntries);
        EXPECT_EQ(r.ball == pictured, c.picture);
    }
    // A granted list is added up the same way; unknown ids and items that are no bundle count nothing.
    AdMovieReward granted = SumAdMovieReward(*store, {"Coins-1", "Balls-1", "Nothing", "Ball-1"});
    EXPECT_EQ(granted.coin, 100);
    EXPECT_EQ(granted.ballCount, 3);
    EXPECT_EQ(granted.ballEntries, 1);
    EXPECT_EQ(granted.ball, pictured);  // "a,b" names the picture b
}

// The shop tab's own placement, "Shop-" and the version key: shown when its content is ready, else
// made again. Its dismissal never answers an advert request that no network started.
TEST_F(StoreTest, TheShopTabShowsItsPlacementWhenReadyElseMakesItAgain) {
    auto* wall = MakeWall({kVideo});
    auto* bar = engine::GameObject::Create("SideMenuBottom")->AddComponent<UISideMenuBottom>();
    // In this frame the wall connects and the shop's placement is made; before it the map has no
    // entry for the id.
    Frames(1);
    const std::string id = "Shop-" + store->versionKey;
    ASSERT_FALSE(store->versionKey.empty());
    ASSERT_EQ(wall->dicTJPlacement.count(id), 1u);
    EXPECT_TRUE(wall->dicTJPlacement.at(id).RequestContent);

    struct Case {
        engine::AdSettings::Mode mode;
        bool shows;
    } cases[] = {{engine::AdSettings::Mode::None, false}, {engine::AdSettings::Mode::Watched, true},
                 {engine::AdSettings::Mode::Skipped, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        engine::AdSettings::Current().mode = c.mode;
        // A rewarded-video request that no network could start leaves nothing waiting.
        std::optional<bool> answered;
        if (c.mode == engine::AdSettings::Mode::None) {
            // The request fails at this point, and the placement is opened right after it. The
            // optional has to stay empty to the end of the row, or the shop's dismissal would
            // count as a watched video.
            EXPECT_FALSE(store->ShowAdMovie(PlayerData::EAdMovieType::Second, [&](bool w) { answered = w; }));
        }
        // In mode None nothing can be shown, so the click makes the placement again instead. The
        // two other rows show it on network 2.
        bar->OnShopButtonClick();
        EXPECT_EQ(engine::AdPlayer::Get().Showing(), c.shows);
        if (c.shows) {
            EXPECT_EQ(engine::AdPlayer::Get().ShowingNetwork(), 2);
        }
        EXPECT_EQ(wall->dicTJPlacement.at(id).ShowContent, c.shows);
        Frames(2);
        EXPECT_FALSE(engine::AdPlayer::Get().Showing());
        EXPECT_FALSE(wall->dicTJPlacement.at(id).ShowContent);
        EXPECT_TRUE(wall->dicTJPlacement.at(id).RequestContent);
        EXPECT_FALSE(answered.has_value());
    }
    engine::AdSettings::Current().mode = engine::AdSettings::Mode::Placeholder;
}

// The home screen's box test handlers claim their box and log the reply, here a refused call.
TEST_F(StoreTest, HomeTestHandlersClaimTheirBoxAndLogTheReply) {
    auto* home = engine::GameObject::Create("home")->AddComponent<UIHome>();
    // With the clock at 10:00 this box stays closed for another hour, which makes T2 the one row
    // with False. The other boxes have no stored time and report midnight of the day before, which
    // has passed.
    store->SetShotOutBoxUpdateTime("CrossingRiverBox-UpdateTime", "2026-12-27T11:00:00.000Z");  // not ready
    struct Case {
        void (UIHome::*handler)();
        std::string first, reply, readiness;
    } cases[] = {
        {&UIHome::T1, "T1 True 2026-12-26T00:00:00.000Z", "T1C StackError True", "T1C True"},
        {&UIHome::T2, "T2 False 2026-12-27T11:00:00.000Z", "T2C StackError False", "T2C False"},
        {&UIHome::T3, "T3 True 2026-12-26T00:00:00.000Z", "T3C StackError True", "T3C True"},
        {&UIHome::T4, "T4 True", "T4C StackError True", "T4C True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A capture for each row keeps one handler's lines from satisfying the next one's checks.
        engine::LogCapture log;
        (home->*c.handler)();
        EXPECT_TRUE(log.Contains(c.first));
        // The claim fails over the real network, so the loop steps frames and sleeps until the
        // line appears or about three seconds have gone.
        for (int i = 0; i < 600 && !log.Contains(c.reply); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(log.Contains(c.reply));
        // The first three characters of the reply are the handler's callback tag, such as "T1C",
        // which also begins the line about the empty list.
        EXPECT_TRUE(log.Contains(c.reply.substr(0, 3) + " listItem NULL"));
        EXPECT_TRUE(log.Contains(c.readiness));
    }
}

// The links into other subsystems belong to an engine: a second engine starts without the first
// one's, and the first keeps its own.
TEST(AccountLinksTest, EachEngineHasItsOwn) {
    auto first = std::make_unique<engine::Engine>();
    int calls = 0;
    AccountLinks::Current().showRewardBox = [&](const std::vector<std::string>&, int) { ++calls; };
    first.reset();
    engine::Engine second;
    EXPECT_FALSE(AccountLinks::Current().showRewardBox);
    AccountLinks::Current().startFriendMatch = [] {};
    EXPECT_TRUE(AccountLinks::Current().startFriendMatch);
    EXPECT_EQ(calls, 0);
}

// The home screen, when shown, asks every advert source without a video to load one.
TEST_F(StoreTest, HomeLoadsTheAdvertSourcesThatHaveNoVideo) {
    auto* wall = MakeWall({kVideo});
    Frames(1);
    engine::AdNetworkOf(1).Unload();
    engine::AdNetworkOf(2).Unload();
    engine::AdNetworkOf(4).Unload();
    // These checks make sure that the three sources really are empty, or the readiness found at
    // the end would prove nothing.
    ASSERT_FALSE(engine::AdNetworkOf(1).IsReady());
    ASSERT_FALSE(wall->IsContentReady());
    ASSERT_FALSE(store->IsLoadedrewardBasedVideo());
    engine::LogCapture log;
    engine::GameObject::Create("home")->AddComponent<UIHome>();  // shown: it asks
    // The logged False is the network's state at the moment of asking, before the load filled it.
    EXPECT_TRUE(log.Contains("LoadVideo first network False"));
    EXPECT_TRUE(engine::AdNetworkOf(1).IsReady());
    EXPECT_TRUE(store->IsLoadedrewardBasedVideo());
    EXPECT_TRUE(wall->IsContentReady());
}

// A granted video box of three or more items opens the reward-box screen and shows what it
// holds; two items show it without the screen; no list shows nothing.
TEST_F(StoreTest, AGrantedVideoBoxOfThreeItemsAlsoOpensTheRewardBoxScreen) {
    engine::backend::CatalogItem coins;
    coins.ItemId = "Coins";
    coins.ItemClass = "currency";
    coins.Bundle = engine::backend::CatalogBundle{{}, {{"GC", 50}}, {}};
    store->OnCompleteGetCatalogItems({coins});
    auto* home = engine::GameObject::Create("home")->AddComponent<UIHome>();
    auto* popupObject = engine::GameObject::Create("adMoviePopup02");
    popupObject->AddComponent<engine::RectTransform>();
    auto* popup = popupObject->AddComponent<AdMoviePopup>();
    popup->Initialize();
    popup->textCoin = engine::Ref<engine::Text>(popupObject->AddComponent<engine::Text>());
    // The popup starts inactive, as a closed one would, so being displayed later is the doing of
    // the handler.
    popupObject->SetActive(false);
    home->adMoviePopup02 = engine::Ref<AdMoviePopup>(popup);
    std::vector<std::vector<std::string>> screens;
    AccountLinks::Current().showRewardBox = [&](const std::vector<std::string>& items, int) { screens.push_back(items); };
    struct Case {
        std::optional<std::vector<std::string>> items;
        bool screen, popup;
        std::string coin;
    } cases[] = {{std::vector<std::string>{"Coins", "Coins", "Coins"}, true, true, "150"},
                 {std::vector<std::string>{"Coins", "Coins"}, false, true, "100"},
                 {std::nullopt, false, false, ""}};
    for (const auto& c : cases) {
        screens.clear();
        // Popup and text are put back for each row; the last row expects both to stay untouched.
        popup->Hide(false);
        popup->textCoin->text.clear();
        // The handler takes a pointer to the list, and null stands for a grant without one, which
        // differs from an empty list.
        home->OnCompleteVideoAdd("ok", c.items ? &*c.items : nullptr);
        EXPECT_EQ(screens.size(), c.screen ? 1u : 0u);
        EXPECT_EQ(popup->IsDisplayed(), c.popup);
        EXPECT_EQ(popup->textCoin->text, c.coin);
    }
    // The link's function refers to the local screens, which ends with this test, so it is taken
    // out before that.
    AccountLinks::Current().showRewardBox = nullptr;
}
