// Single-play games as a person plays them, run as the golf program's headless bot against a real
// golf-backend process: signed in as a guest, started from the home screen's map card, the rule
// popup started, the round played, the reward asked of the backend, the end popup answered, and
// home again. The balance the backend keeps is read by a second run of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/account/AccountProcesses.h"
#include "tests/integration/common/JsonLines.h"

namespace golf {
namespace {

using namespace golf::account::test;
using nlohmann::json;

// The script calls of one function, in order, with their replies.
std::vector<json> Replies(const golf::test::JsonLinesRun& run, const std::string& function) {
    std::vector<json> found;
    for (const json& l : run.Events("backendReply"))
        if (l["function"] == function) found.push_back(l);
    return found;
}

golf::test::JsonLinesRun Play(const Backend& b, const std::string& dataDir, const std::string& tee, const std::string& plan,
                              const std::string& extra = "") {
    return golf::test::RunJsonLines(std::string(GOLF_CLIENT_BIN) + " --headless --bot --game single --play " + tee +
                                    " --plan '" + plan + "' --backend " + b.Address() + " --login guest --data-dir " +
                                    dataDir + " " + extra);
}

// The coins the backend holds for the player of `dataDir`, as a fresh sign-in loads them.
int BackendCoins(const Backend& b, const std::string& dataDir) {
    const auto r = RunClient({"--until", "home", "--backend", b.Address(), "--login", "guest", "--data-dir", dataDir});
    EXPECT_EQ(r.exitCode, 0);
    return r.Last().value("coin", -1);
}

void ExpectWellFormed(const golf::test::JsonLinesRun& run) {
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    for (const json& l : run.lines) ASSERT_FALSE(l.is_discarded()) << run.out;
    for (const json& p : run.Events("popup"))
        EXPECT_NE(p["text"], "Your abnormal game play. Return to main scene") << run.out;
    EXPECT_TRUE(run.Events("stuck").empty()) << run.out;
}

TEST(SingleGames, TheWarmUpPaysFifteenCoinsASuccessfulShotAndTheBackendHoldsWhatTheEndPopupShows) {
    auto dir = TestDir("single-warmup");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    struct Case {
        const char* plan;
        int successes;
    };
    // Rests reported as given: fairways count, the rough, the hazard and a time-out do not.
    const Case cases[] = {
        {"result:250:rough;timeout;result:100:hazard;result:50:none", 0},
        {"result:250:fairway;result:200:rough;timeout;result:300.5:fairway2", 2},
        {"result:250:fairway;result:260:fairway2;result:270:fairway;result:280:fairway", 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        const std::string data = (dir / ("guest" + std::to_string(++n))).string();
        const auto run = Play(b, data, "EasyWarmUp", c.plan);
        ExpectWellFormed(run);
        if (HasFatalFailure()) return;
        // The reset with -1, then the claim with the successes; the claim pays 15 a success.
        const auto replies = Replies(run, "GetSingleRewardCoin");
        ASSERT_EQ(replies.size(), 2u) << run.out;
        EXPECT_EQ(replies[0]["arguments"], (json{{"Label", "EasyWarmUp"}, {"Count", -1}}));
        EXPECT_EQ(replies[0]["result"]["result"], "ok");
        EXPECT_EQ(replies[1]["arguments"], (json{{"Label", "EasyWarmUp"}, {"Count", c.successes}}));
        EXPECT_EQ(replies[1]["result"]["result"], "ok");
        EXPECT_EQ(replies[1]["result"]["coin"], 15 * c.successes);
        // The end popup counted up to the coins, with its advert button on the first game.
        const auto ends = run.Events("endPopup");
        ASSERT_EQ(ends.size(), 1u) << run.out;
        EXPECT_EQ(ends[0]["id"], "singleEndPopup");
        EXPECT_EQ(ends[0]["coin"], 15 * c.successes);
        EXPECT_EQ(ends[0]["advert"], true);
        EXPECT_TRUE(ends[0]["timer"].is_null());
        // Home again; the backend holds the coins the popup showed.
        const auto login = run.Events("login"), home = run.Events("home");
        ASSERT_EQ(login.size(), 1u);
        ASSERT_EQ(home.size(), 1u);
        EXPECT_EQ(home[0]["coin"].get<int>() - login[0]["coin"].get<int>(), 15 * c.successes);
        EXPECT_EQ(BackendCoins(b, data), login[0]["coin"].get<int>() + 15 * c.successes);
    }
}

TEST(SingleGames, ARestartInsideTheCooldownPlaysASecondGameThatPaysNothing) {
    auto dir = TestDir("single-restart");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const std::string data = (dir / "guest").string();
    const auto run = Play(b, data, "EasyWarmUp", "result:250:fairway;result:250:fairway;result:250:rough;timeout",
                            "--games 2 --end restart");
    ExpectWellFormed(run);
    if (HasFatalFailure()) return;
    // Two games, the rule popup only before the first; each ends in the end popup.
    ASSERT_EQ(run.Events("game").size(), 2u) << run.out;
    int rules = 0;
    for (const json& p : run.Events("popup")) rules += p["id"] == "shotout" ? 1 : 0;
    EXPECT_EQ(rules, 1);
    const auto ends = run.Events("endPopup");
    ASSERT_EQ(ends.size(), 2u) << run.out;
    EXPECT_EQ(ends[0]["coin"], 30);
    EXPECT_EQ(ends[1]["coin"], 0);
    EXPECT_EQ(ends[1]["game"], 2);
    // Both games' resets are answered ok; the second claim pays nothing.
    const auto replies = Replies(run, "GetSingleRewardCoin");
    ASSERT_EQ(replies.size(), 4u) << run.out;
    for (const json& r : replies) EXPECT_EQ(r["result"]["result"], "ok") << r.dump();
    EXPECT_EQ(replies[2]["arguments"]["Count"], -1);
    EXPECT_EQ(replies[3]["arguments"]["Count"], 2);
    EXPECT_EQ(replies[3]["result"]["coin"], 0);
    const auto taps = run.Events("tap");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0]["button"], "RestartButton");
    EXPECT_EQ(taps[1]["button"], "ExitButton");
    const auto login = run.Events("login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(BackendCoins(b, data), login[0]["coin"].get<int>() + 30);
}

TEST(SingleGames, AChallengeMapPlayedAgainAfterAnAdvertInsideItsCooldownGrantsNoSecondBox) {
    auto dir = TestDir("single-again");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const auto run = Play(b, (dir / "guest").string(), "DesertHighway", "0,1.0,0;timeout;timeout;timeout",
                          "--games 2 --end advert");
    ExpectWellFormed(run);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run.Events("game").size(), 2u) << run.out;
    // The time-out popup's video restarts the map; the second game's reset and claim are
    // answered, the claim with nothing, so only the first game opens a box.
    const auto taps = run.Events("tap");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0]["button"], "TryAgainButton");
    EXPECT_EQ(taps[1]["button"], "ExitButton");
    const auto replies = Replies(run, "GetRewardBox");
    ASSERT_EQ(replies.size(), 4u) << run.out;
    for (const json& r : replies) EXPECT_EQ(r["result"]["result"], "ok") << r.dump();
    EXPECT_EQ(replies[1]["result"]["count"], 1);
    EXPECT_EQ(replies[3]["arguments"]["Count"], 1);
    EXPECT_EQ(replies[3]["result"]["count"], 0);
    const auto boxes = run.Events("rewardBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["game"], 1);
    EXPECT_EQ(run.Events("endPopup").size(), 2u);
}

TEST(SingleGames, TheDesertHighwayCountsABallThatStopsInTheGoalAreaAndGrantsItsBox) {
    auto dir = TestDir("single-desert");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    // A straight full pull stops on the strip under the goal; a hooked one leaves the highway.
    const auto run = Play(b, (dir / "guest").string(), "DesertHighway", "0,1.0,0;0,1.0,20;timeout;0,1.0,0");
    ExpectWellFormed(run);
    if (HasFatalFailure()) return;
    std::vector<int> goals;
    for (const json& g : run.Events("goal")) goals.push_back(g["turn"]);
    EXPECT_EQ(goals, (std::vector<int>{1, 4}));
    const auto ends = run.Events("turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends.back()["pips"], (json{"green", "red", "red", "green"}));
    const auto replies = Replies(run, "GetRewardBox");
    ASSERT_EQ(replies.size(), 2u) << run.out;
    EXPECT_EQ(replies[0]["arguments"]["Count"], -1);
    EXPECT_EQ(replies[1]["arguments"]["Box"], "DesertHighwayBox");
    EXPECT_EQ(replies[1]["arguments"]["Count"], 2);
    EXPECT_EQ(replies[1]["result"]["result"], "ok");
    // The granted box opens on the reward-box screen, then the time-out popup counts down to the
    // map's next box, and its exit leads home.
    const auto boxes = run.Events("rewardBox");
    ASSERT_EQ(boxes.size(), 1u) << run.out;
    EXPECT_FALSE(boxes[0]["items"].empty());
    const auto popups = run.Events("endPopup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]["id"], "shotOutResultPopup");
    EXPECT_EQ(popups[0]["timer"], "59M 59S");
    EXPECT_TRUE(popups[0]["coin"].is_null());
    EXPECT_EQ(run.Events("home").size(), 1u);
}

TEST(SingleGames, CrossTheRiverIsPlayedToItsEnd) {
    auto dir = TestDir("single-river");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    // A full pull crosses the river to the far fairway; a half one falls into it.
    const auto run = Play(b, (dir / "guest").string(), "CrossTheRiver", "0,1.0,0;0,0.6,0;timeout;0,1.0,0");
    ExpectWellFormed(run);
    if (HasFatalFailure()) return;
    const auto ends = run.Events("turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends.back()["pips"], (json{"green", "red", "red", "green"}));
    EXPECT_EQ(ends[1]["surface"], 4);  // the river
    const auto replies = Replies(run, "GetRewardBox");
    ASSERT_EQ(replies.size(), 2u) << run.out;
    EXPECT_EQ(replies[1]["arguments"], (json{{"Box", "CrossingRiverBox"}, {"Count", 2}, {"catalogversion", "v1"}}));
    EXPECT_EQ(run.Events("rewardBox").size(), 1u);
    EXPECT_EQ(run.Events("endPopup").size(), 1u);
    EXPECT_EQ(run.Events("home").size(), 1u);
}

TEST(SingleGames, AGameLeftForHomeLocksItsCardAndTheNextGameCannotStart) {
    auto dir = TestDir("single-locked");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const auto run = Play(b, (dir / "guest").string(), "EasyWarmUp", "result:250:fairway;timeout;timeout;timeout",
                          "--games 2 --end exit");
    EXPECT_EQ(run.code, 1) << run.out;
    ASSERT_EQ(run.Events("home").size(), 1u) << run.out;
    const auto stuck = run.Events("stuck");
    ASSERT_EQ(stuck.size(), 1u) << run.out;
    EXPECT_NE(stuck[0]["where"].get<std::string>().find("locked"), std::string::npos) << stuck[0].dump();
    EXPECT_EQ(run.Events("game").size(), 1u);
}

TEST(SingleGames, BadGameOptionsAreRefused) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--games 0", "--games"},
        {"--end later", "--end"},
        {"--plan result:abc:fairway", "result:DIST:SURFACE"},
        {"--plan result:100:grass", "result:DIST:SURFACE"},
    };
    for (const Case& c : cases) {
        const auto r = golf::test::RunCommand(std::string(GOLF_CLIENT_BIN) + " --headless --bot --game single " + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
}  // namespace golf
