// A rematch between two `golf` clients through a real golf-relay and golf-backend: when both ask
// for it on the result screen, the host restarts the round and a second game is played in the
// same course, paid and settled on its own; when only one asks, the other goes home and the one
// who asked follows without paying again. The balances are read back from the backend.
#include <map>

#include "tests/integration/match/MatchFixture.h"

namespace golf::test {
namespace {

// The events of game `n` (1 or 2) of a client's lines.
std::vector<json> OfGame(const std::vector<json>& events, const std::string& kind, int n) {
    std::vector<json> out;
    for (const auto& e : OfKind(events, kind))
        if (e.value("game", 0) == n) out.push_back(e);
    return out;
}

// The backend calls of each game, by kind ("record", "fee", "claim", "leave").
std::map<int, std::map<std::string, int>> MoneyByGame(const std::vector<json>& events) {
    std::map<int, std::map<std::string, int>> out;
    for (const auto& m : OfKind(events, "money")) {
        EXPECT_TRUE(m["sent"].get<bool>()) << m.dump();
        ++out[m.value("game", 0)][m["what"].get<std::string>()];
    }
    return out;
}

class Rematch : public MatchProcess {
protected:
    // "first" makes the room and "second" joins it; each presses `end` on its first result.
    void Play(const std::string& firstPlan, const std::string& firstEnd, const std::string& secondPlan,
              const std::string& secondEnd, std::vector<json>& a, std::vector<json>& b) {
        ChildProcess& first = Client("first", "map:Rookie", firstPlan, {"--bot-end", firstEnd}, 240);
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client("second", "map:Rookie", secondPlan, {"--bot-end", secondEnd}, 240);
        ASSERT_NE(first.WaitLine("\"home\"", 230), "") << "the first client did not get home" << Tail(first);
        ASSERT_NE(second.WaitLine("\"home\"", 60), "") << "the second client did not get home" << Tail(second);
        a = Events(first);
        b = Events(second);
    }
};

constexpr const char* kLong = "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0";
constexpr const char* kShort = "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0";

// New accounts start with 3000 coins; "Rookie" costs 200 with a pot of 400. The first client's
// plan wins the first game and the second's the rematch.
TEST_F(Rematch, BothAskedSoASecondGameIsPlayedPaidAndSettledOnItsOwn) {
    std::vector<json> a, b;
    Play(std::string(kLong) + ";" + kShort, "rematch", std::string(kShort) + ";" + kLong, "rematch", a, b);
    if (HasFatalFailure()) return;

    for (int game : {1, 2}) {
        SCOPED_TRACE("game " + std::to_string(game));
        // Four turns each, seen alike on both machines, each playing only its own.
        auto endsA = OfGame(a, "turnEnd", game), endsB = OfGame(b, "turnEnd", game);
        ASSERT_EQ(endsA.size(), 4u);
        ASSERT_EQ(endsB.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(endsA[i]["golferId"], endsB[i]["golferId"]) << "turn " << i + 1;
            EXPECT_EQ(endsA[i]["distance"], endsB[i]["distance"]) << "turn " << i + 1;
        }
        EXPECT_EQ(OfGame(a, "shot", game).size(), 2u);
        EXPECT_EQ(OfGame(b, "shot", game).size(), 2u);
        // One end per game with mirrored totals; the first wins the first game, the second the rematch.
        auto endA = OfGame(a, "gameEnd", game), endB = OfGame(b, "gameEnd", game);
        ASSERT_EQ(endA.size(), 1u);
        ASSERT_EQ(endB.size(), 1u);
        EXPECT_EQ(endA[0]["my"], endB[0]["other"]);
        EXPECT_EQ(endA[0]["other"], endB[0]["my"]);
        EXPECT_FALSE(endA[0]["drop"].get<bool>());
        EXPECT_EQ(endA[0]["isMyWin"].get<bool>(), game == 1);
        EXPECT_EQ(endB[0]["isMyWin"].get<bool>(), game == 2);
        // One reward per game: the pot to that game's winner, the scores told alike to both.
        auto rewardA = OfGame(a, "reward", game), rewardB = OfGame(b, "reward", game);
        ASSERT_EQ(rewardA.size(), 1u);
        ASSERT_EQ(rewardB.size(), 1u);
        EXPECT_TRUE(rewardA[0]["answered"].get<bool>());
        EXPECT_TRUE(rewardB[0]["answered"].get<bool>());
        EXPECT_EQ(rewardA[0]["coin"], game == 1 ? 400 : 0);
        EXPECT_EQ(rewardB[0]["coin"], game == 1 ? 0 : 400);
        EXPECT_EQ(rewardA[0]["score"], rewardB[0]["otherScore"]);
        EXPECT_EQ(rewardA[0]["otherScore"], rewardB[0]["score"]);
        // The result screen shows each game once.
        auto resultA = OfGame(a, "result", game), resultB = OfGame(b, "result", game);
        ASSERT_EQ(resultA.size(), 1u);
        ASSERT_EQ(resultB.size(), 1u);
        EXPECT_EQ(resultA[0]["winner"], game == 1 ? "own" : "other");
        EXPECT_EQ(resultB[0]["winner"], game == 1 ? "other" : "own");
        EXPECT_EQ(resultA[0]["pot"], 400);
    }
    // Each asked once, after the first game only, and the rematch started on both.
    for (auto* events : {&a, &b}) {
        ASSERT_EQ(OfKind(*events, "rematch").size(), 1u);
        EXPECT_EQ(OfKind(*events, "rematch")[0]["game"], 1);
        EXPECT_EQ(OfKind(*events, "rematchStart").size(), 1u);
        EXPECT_TRUE(OfKind(*events, "rematchDeclined").empty());
        EXPECT_EQ(OfKind(*events, "gameEnd").size(), 2u);
        // Every game is recorded, paid and claimed once.
        const std::map<std::string, int> once{{"claim", 1}, {"fee", 1}, {"record", 1}};
        EXPECT_EQ(MoneyByGame(*events), (std::map<int, std::map<std::string, int>>{{1, once}, {2, once}}));
    }
    // The rematch's score change starts from the first game's result.
    EXPECT_NE(OfGame(a, "reward", 2)[0]["score"], OfGame(a, "reward", 1)[0]["score"]);
    // Home with two fees paid and one pot won each: 3000 - 2 x 200 + 400.
    EXPECT_EQ(OfKind(a, "home")[0]["coin"], 3000);
    EXPECT_EQ(OfKind(b, "home")[0]["coin"], 3000);

    // The backend's own balances and scores: both games settled, each once.
    clients.clear();
    json homeA = AccountAtHome("first"), homeB = AccountAtHome("second");
    EXPECT_EQ(homeA["coin"], 3000);
    EXPECT_EQ(homeB["coin"], 3000);
    EXPECT_EQ(homeA["score"], OfGame(a, "reward", 2)[0]["score"]);
    EXPECT_EQ(homeB["score"], OfGame(b, "reward", 2)[0]["score"]);
}

// One asks for the rematch, the other goes back: the one who asked is told the other left, goes
// home too, and pays no second fee. The host asking is the case where the lost seat is gone from
// the host's list; the joiner asking, the case where the host itself went.
class OneAsks : public Rematch {
protected:
    void Check(bool hostAsks) {
        std::vector<json> a, b;
        Play(kLong, hostAsks ? "rematch" : "back", kShort, hostAsks ? "back" : "rematch", a, b);
        if (HasFatalFailure()) return;
        const std::vector<json>& asker = hostAsks ? a : b;
        const std::vector<json>& leaver = hostAsks ? b : a;
        ASSERT_EQ(OfKind(asker, "rematch").size(), 1u) << "the one asking asked before the other went back";
        auto declined = OfKind(asker, "rematchDeclined");
        ASSERT_EQ(declined.size(), 1u);
        EXPECT_TRUE(declined[0]["peerLost"].get<bool>());
        EXPECT_TRUE(OfKind(leaver, "rematch").empty());
        for (auto* events : {&a, &b}) {
            EXPECT_EQ(OfKind(*events, "gameEnd").size(), 1u);
            EXPECT_EQ(OfKind(*events, "result").size(), 1u);
            EXPECT_TRUE(OfKind(*events, "rematchStart").empty());
            // Nothing of a second game reached the backend.
            const std::map<std::string, int> once{{"claim", 1}, {"fee", 1}, {"record", 1}};
            EXPECT_EQ(MoneyByGame(*events), (std::map<int, std::map<std::string, int>>{{1, once}}));
        }
        EXPECT_EQ(OfKind(a, "home")[0]["coin"], 3200);
        EXPECT_EQ(OfKind(b, "home")[0]["coin"], 2800);
        clients.clear();
        EXPECT_EQ(AccountAtHome("first")["coin"], 3200);
        EXPECT_EQ(AccountAtHome("second")["coin"], 2800);
    }
};

TEST_F(OneAsks, TheHostAsksTheJoinerGoesBack) { Check(true); }
TEST_F(OneAsks, TheJoinerAsksTheHostGoesBack) { Check(false); }

}  // namespace
}  // namespace golf::test

namespace golf::test {
namespace {

// The loser cannot pay another fee: its result screen offers no rematch and tells the winner's,
// which takes its rematch away too; both go home after the one game though both would ask.
TEST_F(Rematch, ALoserWhoCannotPayAgainEndsThePairingForBoth) {
    // The second client's account, signed in once before the match, keeps just one fee.
    std::filesystem::create_directories(root + "/second");
    CommandRun signIn = RunCommand(std::string(GOLF_CLIENT_BIN) + " --headless --until home --login guest --backend 127.0.0.1:" +
                                   std::to_string(backendPort) + " --data-dir " + root + "/second");
    const json before = json::parse(signIn.out, nullptr, false);
    ASSERT_FALSE(before.is_discarded()) << signIn.out;
    const std::string id = before.value("backendId", "");
    ASSERT_FALSE(id.empty()) << signIn.out;
    ASSERT_TRUE(Admin("SetBalance", {{"BackendId", id}, {"Code", "GC"}, {"Amount", 200}}));
    std::vector<json> a, b;
    Play(kLong, "rematch", kShort, "rematch", a, b);
    if (HasFatalFailure()) return;
    for (auto* events : {&a, &b}) {
        auto result = OfKind(*events, "result");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_FALSE(result[0]["rematchShown"].get<bool>());
        EXPECT_TRUE(OfKind(*events, "rematch").empty());
        EXPECT_EQ(OfKind(*events, "gameEnd").size(), 1u);
        const std::map<std::string, int> once{{"claim", 1}, {"fee", 1}, {"record", 1}};
        EXPECT_EQ(MoneyByGame(*events), (std::map<int, std::map<std::string, int>>{{1, once}}));
    }
    EXPECT_EQ(OfKind(b, "result")[0]["winner"], "other");
    EXPECT_EQ(OfKind(a, "home")[0]["coin"], 3200);
    EXPECT_EQ(OfKind(b, "home")[0]["coin"], 0);
    clients.clear();
    EXPECT_EQ(AccountAtHome("second")["coin"], 0);
}

}  // namespace
}  // namespace golf::test
