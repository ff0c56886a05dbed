// The money of a match between two `golf` clients through a real golf-relay and golf-backend:
// both pay the map's fee once, the winner is paid the pot the screens show, and the backend's
// balances end there -- each client signed in again reads what the backend holds.
#include "tests/integration/match/MatchFixture.h"

namespace golf::test {
namespace {

// New accounts start with 3000 coins; "Rookie" costs 200 with a pot of 400.
TEST_F(MatchProcess, AMapMatchPaysEachFeeOnceAndThePotToTheWinnerOnce) {
    std::vector<json> a, b;
    PlayPair("map:Rookie", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", a, b);
    if (HasFatalFailure()) return;
    auto pairedA = OfKind(a, "paired"), pairedB = OfKind(b, "paired");
    ASSERT_EQ(pairedA.size(), 1u);
    ASSERT_EQ(pairedB.size(), 1u);
    EXPECT_EQ(pairedA[0]["tee"], "Rookie");
    EXPECT_EQ(pairedA[0]["scene"], "Rookie");
    EXPECT_EQ(pairedB[0]["tee"], "Rookie");
    EXPECT_TRUE(OfKind(a, "computer").empty());

    // Both are on the map's tee, see the same turns, and the first wins.
    ExpectMirroredRound(a, b);
    if (HasFatalFailure()) return;

    // One pairing record, one fee and one result claim per client, nothing more.
    for (auto* events : {&a, &b}) {
        std::map<std::string, int> sent;
        for (const auto& m : OfKind(*events, "money")) {
            EXPECT_TRUE(m["sent"].get<bool>()) << m.dump();
            ++sent[m["what"].get<std::string>()];
        }
        EXPECT_EQ(sent, (std::map<std::string, int>{{"claim", 1}, {"fee", 1}, {"record", 1}}));
    }
    auto rewardA = OfKind(a, "reward"), rewardB = OfKind(b, "reward");
    ASSERT_EQ(rewardA.size(), 1u);
    ASSERT_EQ(rewardB.size(), 1u);
    EXPECT_TRUE(rewardA[0]["answered"].get<bool>());
    EXPECT_EQ(rewardA[0]["fee"], 200);
    EXPECT_EQ(rewardA[0]["pot"], 400);  // the pot shown is both fees ...
    EXPECT_EQ(rewardA[0]["coin"], 400);  // ... and it is what the winner is paid
    EXPECT_EQ(rewardB[0]["coin"], 0);
    // The scores both machines were told agree, mirrored.
    EXPECT_EQ(rewardA[0]["score"], rewardB[0]["otherScore"]);
    EXPECT_EQ(rewardA[0]["otherScore"], rewardB[0]["score"]);
    EXPECT_GT(rewardA[0]["score"].get<int>(), 1000);
    EXPECT_LT(rewardB[0]["score"].get<int>(), 1000);
    EXPECT_EQ(OfKind(a, "home")[0]["coin"], 3000 - 200 + 400);
    EXPECT_EQ(OfKind(b, "home")[0]["coin"], 3000 - 200);

    // The backend's own balances: settled once.
    clients.clear();
    json homeA = AccountAtHome("first"), homeB = AccountAtHome("second");
    EXPECT_EQ(homeA["coin"], 3200);
    EXPECT_EQ(homeB["coin"], 2800);
    EXPECT_EQ(homeA["score"], rewardA[0]["score"]);
    EXPECT_EQ(homeB["score"], rewardB[0]["score"]);
}

}  // namespace
}  // namespace golf::test
