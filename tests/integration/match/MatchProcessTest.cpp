// Two `golf` clients meet through a real golf-relay, each signed in as a guest on a real
// golf-backend: one creates the room, the other joins it, both load the course in step and play
// a four-turn match whose every turn both machines see alike.
#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;

// The joiner's two turns are shorter pulls, so the host wins on total distance.
TEST_F(MatchProcess, QuickMatchPairsTwoClientsWhoSeeTheSameFourTurnsAndOppositeResults) {
    std::vector<json> a, b;
    PlayPair("quick", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", a, b);
    if (HasFatalFailure()) return;
    auto pairedA = OfKind(a, "paired"), pairedB = OfKind(b, "paired");
    ASSERT_EQ(pairedA.size(), 1u);
    ASSERT_EQ(pairedB.size(), 1u);
    EXPECT_EQ(pairedA[0]["role"], "host");
    EXPECT_EQ(pairedB[0]["role"], "client");
    EXPECT_EQ(pairedA[0]["tee"], pairedB[0]["tee"]);
    EXPECT_FALSE(pairedA[0]["tee"].get<std::string>().empty());
    // Each names the other's backend account.
    auto loginA = OfKind(a, "login"), loginB = OfKind(b, "login");
    ASSERT_EQ(loginA.size(), 1u);
    ASSERT_EQ(loginB.size(), 1u);
    EXPECT_EQ(pairedA[0]["opponent"], loginB[0]["backendId"]);
    EXPECT_EQ(pairedB[0]["opponent"], loginA[0]["backendId"]);
    // The two guests are told apart by name, and the tee is one both can pay for.
    EXPECT_NE(loginA[0]["name"], loginB[0]["name"]);
    EXPECT_EQ(pairedA[0]["name"], loginB[0]["name"]);
    EXPECT_EQ(pairedB[0]["name"], loginA[0]["name"]);
    EXPECT_EQ(pairedA[0]["fee"], pairedB[0]["fee"]);
    EXPECT_LE(pairedA[0]["fee"].get<int>(), loginA[0]["coin"].get<int>());
    EXPECT_LE(pairedA[0]["fee"].get<int>(), loginB[0]["coin"].get<int>());
    EXPECT_NE(pairedA[0]["tee"], "All In");
    EXPECT_NE(pairedA[0]["tee"], "Quick Match");

    ExpectMirroredRound(a, b);
    // Each sent its equipment and received the other's before the first turn; each sent one
    // emoticon, shown on both machines as its own there and as the opponent's here.
    for (auto* events : {&a, &b}) {
        auto equips = OfKind(*events, "equip");
        bool sent = false, received = false;
        for (const auto& e : equips) {
            sent |= e["what"] == "sent";
            received |= e["what"] == "received";
        }
        EXPECT_TRUE(sent);
        EXPECT_TRUE(received);
        ASSERT_FALSE(OfKind(*events, "turnStart").empty());
        EXPECT_LT(equips.front()["t"].get<double>(), OfKind(*events, "turnStart").front()["t"].get<double>());
        auto emo = OfKind(*events, "emoticon");
        ASSERT_EQ(emo.size(), 2u);
        EXPECT_NE(emo[0]["mine"], emo[1]["mine"]);
    }
}

}  // namespace

namespace {

// A client killed in the second turn loses the match: the one who stays sees the round end in its
// favour as a drop and goes home.
TEST_F(MatchProcess, AClientKilledInTheSecondTurnLeavesTheStayerTheWinner) {
    for (const char* killed : {"host", "client"}) {
        SCOPED_TRACE(std::string("killed: ") + killed);
        clients.clear();
        ChildProcess& first = Client(std::string("a-") + killed, "quick", "0,1.0,0");
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client(std::string("b-") + killed, "quick", "0,0.8,0");
        ASSERT_NE(first.WaitLine("\"turn\":2", 90), "") << "the second turn did not start";
        ChildProcess& victim = std::string(killed) == "host" ? first : second;
        ChildProcess& stayer = std::string(killed) == "host" ? second : first;
        victim.Kill(SIGKILL);
        ASSERT_NE(stayer.WaitLine("\"home\"", 60), "") << "the stayer did not get home";
        auto events = Events(stayer);
        EXPECT_EQ(OfKind(events, "peerLost").size(), 1u);
        auto ends = OfKind(events, "gameEnd");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0]["drop"].get<bool>());
        EXPECT_TRUE(ends[0]["isMyWin"].get<bool>());
        // Only the first turn was played out.
        EXPECT_LE(OfKind(events, "turnEnd").size(), 1u);
        // The stayer is paid the pot once (its lone claim stands after the backend's wait), and
        // the killed player's fee is lost: both balances as the backend keeps them.
        auto rewards = OfKind(events, "reward");
        ASSERT_EQ(rewards.size(), 1u);
        const int fee = rewards[0]["fee"], pot = rewards[0]["pot"];
        EXPECT_GT(fee, 0);
        EXPECT_EQ(pot, 2 * fee);
        EXPECT_EQ(rewards[0]["coin"], pot);
        EXPECT_EQ(OfKind(events, "home")[0]["coin"], 3000 - fee + pot);
        const std::string stayerName = std::string(killed) == "host" ? "b-" : "a-";
        const std::string victimName = std::string(killed) == "host" ? "a-" : "b-";
        clients.clear();
        EXPECT_EQ(AccountAtHome(stayerName + killed)["coin"], 3000 - fee + pot);
        EXPECT_EQ(AccountAtHome(victimName + killed)["coin"], 3000 - fee);
    }
}

}  // namespace
