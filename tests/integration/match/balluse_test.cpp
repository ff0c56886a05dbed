// A ball's use at the shot in a match between two `golf` clients through a real golf-relay and
// golf-backend: each player picks its own ball from the in-match list before its shots, the
// backend counts one use a shot, and a ball that runs out leaves the opponent's copy of the list.
#include "tests/integration/match/MatchFixture.h"

namespace golf::test {
namespace {

class BallUseMatch : public MatchProcess {
protected:
    // The account of client `name` made by signing in once, holding `uses` of the ball `itemId`.
    std::string AccountWithBall(const std::string& name, const std::string& itemId, int uses) {
        std::filesystem::create_directories(root + "/" + name);
        const std::string id = AccountAtHome(name, "--login guest").value("backendId", "");
        EXPECT_FALSE(id.empty()) << name << " has no account";
        EXPECT_TRUE(Admin("GrantItem", {{"BackendId", id}, {"ItemId", itemId}, {"Count", 1}}));
        EXPECT_TRUE(Admin("SetItemUses", {{"BackendId", id}, {"ItemId", itemId}, {"Uses", uses}}));
        return id;
    }
    // What the backend holds of `itemId` for the player: its uses, or -1 when it is not owned.
    int64_t UsesHeld(const std::string& playerId, const std::string& itemId) {
        json data;
        EXPECT_TRUE(AdminCall(backendPort, "Players", json::object(), &data));
        for (const auto& p : data.value("Players", json::array()))
            if (p["BackendId"] == playerId)
                for (const auto& i : p["Inventory"])
                    if (i["ItemId"] == itemId) return i.value("RemainingUses", int64_t{0});
        return -1;
    }
};

constexpr const char* kSniper = "Ball-T2-0010000";
constexpr const char* kComet = "Ball-T2-0010001";

TEST_F(BallUseMatch, EachShotUsesOneOfThePickedBallAndARunOutBallLeavesTheOpponentsList) {
    const std::string first = AccountWithBall("first", kSniper, 2), second = AccountWithBall("second", kComet, 1);
    if (HasFailure()) return;
    ASSERT_EQ(UsesHeld(first, kSniper), 2);
    std::vector<json> a, b;
    PlayPair("map:Rookie", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", a, b,
             {"--match-ball", kSniper}, {"--match-ball", kComet});
    if (HasFatalFailure()) return;

    // Both machines saw the same four turns: the picked balls flew alike on both.
    auto endsA = OfKind(a, "turnEnd"), endsB = OfKind(b, "turnEnd");
    ASSERT_EQ(endsA.size(), 4u);
    ASSERT_EQ(endsB.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(endsA[i]["distance"], endsB[i]["distance"]) << "turn " << i + 1;

    // The first used its two uses of SNIPER, one a shot; the second its only COMET in its first
    // shot, and played its second with the default ball (nothing more counted).
    auto uses = [](const std::vector<json>& events) {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& u : OfKind(events, "ballUse")) out.emplace_back(u["itemId"], u["remainingUses"]);
        return out;
    };
    using Uses = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(uses(a), (Uses{{kSniper, 1}, {kSniper, 0}}));
    EXPECT_EQ(uses(b), (Uses{{kComet, 0}}));
    // Each ball was picked where it was used and seen picked on the other machine.
    auto picks = [](const std::vector<json>& events, const char* itemId) {
        int n = 0;
        for (const auto& p : OfKind(events, "ballPick")) n += p["itemId"] == itemId;
        return n;
    };
    EXPECT_EQ(picks(a, kSniper), 1) << "picked once, kept for the second shot";
    EXPECT_EQ(picks(b, kSniper), 1);
    EXPECT_EQ(picks(a, kComet), 1);
    EXPECT_EQ(picks(b, kComet), 1);

    // The run-out balls left the other machine's copy of the owner's list, once each.
    auto removed = [](const std::vector<json>& events) {
        std::vector<std::string> out;
        for (const auto& r : OfKind(events, "ballRemoved")) out.push_back(r["itemId"]);
        return out;
    };
    EXPECT_EQ(removed(b), (std::vector<std::string>{kSniper}));
    EXPECT_EQ(removed(a), (std::vector<std::string>{kComet}));

    // The backend holds neither ball any more.
    EXPECT_EQ(UsesHeld(first, kSniper), -1);
    EXPECT_EQ(UsesHeld(second, kComet), -1);
}

}  // namespace
}  // namespace golf::test
