// The leaderboard screen through the golf program itself and the scripted UI driver: 150 players
// made through the backend's own API rank above the signed-in player, so the board shows its top
// entries, the separator row and the entries around the player; a tapped bar opens that player's
// profile, and the friends tab lists the social friends.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/backend/BackendClient.h"
#include "engine/core/MainThreadQueue.h"
#include "tests/integration/account/AccountProcesses.h"
#include "tests/integration/shop/BackendCalls.h"

using namespace golf::account::test;
using golf::shop::test::Finish;

namespace {

// Makes `count` accounts, each named "Golfer N" by its rank among them (equal scores made at the
// same instant rank by player id), and returns their ids in rank order.
std::vector<std::string> MakeRankedAccounts(int port, int count) {
    engine::backend::ClientSettings s;
    s.port = port;
    engine::backend::BackendClient c(s);
    using engine::backend::LoginResult;
    std::vector<std::pair<std::string, std::string>> made;  // player id, custom id
    for (int i = 0; i < count; ++i) {
        const std::string custom = "filler-" + std::to_string(i);
        LoginResult r;
        if (!Finish<LoginResult>([&](auto ok, auto err) { c.LoginWithCustomID(custom, true, false, ok, err); }, &r)) return {};
        made.emplace_back(r.BackendId, custom);
    }
    std::sort(made.begin(), made.end());
    std::vector<std::string> ids;
    for (size_t k = 0; k < made.size(); ++k) {
        const std::string name = "Golfer " + std::to_string(k + 1);
        bool named = Finish<LoginResult>([&](auto ok, auto err) { c.LoginWithCustomID(made[k].second, false, false, ok, err); }) &&
                     Finish<nlohmann::json>([&](auto ok, auto err) {
                         c.Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", name}}, ok, err);
                     });
        if (!named) return {};
        ids.push_back(made[k].first);
    }
    return ids;
}

TEST(LeaderboardScript, SeparatorRowAbove150PlayersAProfileAndTheFriendsBoard) {
    auto dir = TestDir("shop-leaderboard");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    ASSERT_TRUE(b.Admin("SetClock", {{"Utc", "2026-12-27T09:00:00.000Z"}}));
    ASSERT_EQ(MakeRankedAccounts(b.Port(), 150).size(), 150u);
    // Kim and then Robin come later with the same score: they rank 151st and 152nd.
    ASSERT_TRUE(b.Admin("SetClock", {{"Utc", "2026-12-27T09:01:00.000Z"}}));
    auto kim = RunClient({"--until", "home", "--backend", b.Address(), "--data-dir", (dir / "kim").string(), "--login",
                          "social", "--social-user", "kim", "--social-friends", "robin"},
                         "pw-kim");
    ASSERT_EQ(kim.exitCode, 0) << kim.Last().dump();
    ASSERT_TRUE(b.Admin("SetClock", {{"Utc", "2026-12-27T09:02:00.000Z"}}));
    ScriptedClient robin({"--backend", b.Address(), "--data-dir", (dir / "robin").string(), "--login", "social",
                          "--social-user", "robin", "--social-friends", "kim", "--shots-dir", dir.string(), "--timeout", "90"},
                         "pw-robin");
    const std::string g = "MainScreenGroup/";
    const std::string rows = g + "leaderboard/GradeContents/BoardScroll/Content/";
    auto run = [&](const std::vector<std::string>& cmds) { robin.RunAll(cmds); };
    run({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
         "tap " + g + "SideMenuBottom/LeaderboardTab", "wait 0.5",
         // The top ten, the separator naming the first rank around Robin, and the bars from it on.
         "wait-until \"" + rows + "[UserName]Golfer 1\" active 10",
         "expect-text \"" + rows + "[UserName]Golfer 10/Number\" 10",
         "expect-active \"" + rows + "[Position] 142 POSITION\"",
         "expect-text \"" + rows + "[Position] 142 POSITION\" 142 POSITION",
         "expect-text \"" + rows + "[UserName]Golfer 142/Number\" 142",
         "expect-text \"" + rows + "[UserName]kim/Number\" 151",
         "expect-text \"" + rows + "[UserName]robin/Number\" 152", "shot leaderboard-top"});
    // Golfer 11 and Golfer 141 lie between the two halves: no bar of them (an absent object
    // counts as inactive).
    run({"wait-until \"" + rows + "[UserName]Golfer 11\" inactive 0", "wait-until \"" + rows + "[UserName]Golfer 141\" inactive 0",
        });
    // Another player's profile from a tapped bar.
    run({"tap \"" + rows + "[UserName]Golfer 2\"", "wait-until " + g + "Popups/profilePopup active 5", "wait 0.4",
         "expect-text " + g + "Popups/profilePopup/Panel/Context/Name Golfer 2",
         "expect-active " + g + "Popups/profilePopup/Panel/ConfirmButton", "shot leaderboard-profile",
         "tap " + g + "Popups/profilePopup/Panel/ConfirmButton", "wait-until " + g + "Popups/profilePopup inactive 2"});
    // Down to where the two halves part.
    run({"swipe " + g + "leaderboard/GradeContents/BoardScroll 0 900 1.0", "wait 0.5", "shot leaderboard-separator"});
    // The friends board: Robin and Kim among themselves.
    const std::string friends = g + "leaderboard/FriendContents/FriendBoard/FriendScroll/Content/";
    run({"tap " + g + "leaderboard/Tabs/FRIENDSTab", "wait-until " + g + "leaderboard/FriendContents/FriendBoard active 5",
         "wait-until \"" + friends + "[UserName]kim\" active 10", "expect-active \"" + friends + "[UserName]kim/Medal\"",
         "expect-active \"" + friends + "[UserName]robin/Medal\"", "wait-until \"" + friends + "[UserName]Golfer 1\" inactive 0", "shot leaderboard-friends"});
    EXPECT_EQ(robin.Finish(), 0);
}

}  // namespace
