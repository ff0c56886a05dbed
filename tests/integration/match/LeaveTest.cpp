// Leaving a match on purpose or by losing the other machine, with real clients on a real relay:
// back while the opponent is shown sends only the leaver home; a host that stops answering while
// the course loads sends the client home with its notice; a player who pauses in a running match
// loses it to the one who stays.
#include <signal.h>

#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;

bool HasNotice(const std::vector<json>& events, const std::string& text) {
    for (const auto& e : OfKind(events, "notice"))
        if (e["text"] == text) return true;
    return false;
}

TEST_F(MatchProcess, BackInConnectSendsTheLeaverHomeAndTheStayerSearchesAgain) {
    for (const char* leaver : {"host", "client"}) {
        SCOPED_TRACE(std::string("leaver: ") + leaver);
        clients.clear();
        const bool hostLeaves = std::string(leaver) == "host";
        ChildProcess& first = Client(std::string("a-") + leaver, "quick", "0,1.0,0",
                                     hostLeaves ? std::vector<std::string>{"--match-leave", "connect"}
                                                : std::vector<std::string>{});
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client(std::string("b-") + leaver, "quick", "0,1.0,0",
                                      hostLeaves ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"--match-leave", "connect"});
        ChildProcess& leaving = hostLeaves ? first : second;
        ChildProcess& staying = hostLeaves ? second : first;
        ASSERT_NE(leaving.WaitLine("\"back\"", 40), "") << "the leaver never saw its opponent";
        ASSERT_NE(leaving.WaitLine("\"home\"", 30), "") << "the leaver did not go home";
        ASSERT_NE(staying.WaitLine("Your opponent has disconnected", 30), "") << "the stayer was not told";
        // The stayer searches again: a room of its own (a client that lost its host) or its old
        // room listed again (a host that lost its client).
        const std::string again = staying.WaitLine(hostLeaves ? "\"created\"" : "\"list\"", 30);
        EXPECT_NE(again, "") << "the stayer did not search again";
        auto left = Events(leaving), stayed = Events(staying);
        EXPECT_TRUE(OfKind(left, "sceneActive").empty());
        EXPECT_TRUE(OfKind(stayed, "sceneActive").empty());
        EXPECT_FALSE(HasNotice(left, "Your opponent has disconnected")) << "the leaver was told it was left";
        EXPECT_EQ(OfKind(left, "net").back()["state"], "Main");
        EXPECT_NE(OfKind(stayed, "net").back()["state"], "Main");
    }
}

// The host stops answering once the client loads the course: the client has no barrier to wait
// for and returns home with "The other player is out.".
TEST_F(MatchProcess, AClientWhoseHostVanishesWhileTheCourseLoadsGoesHomeWithTheNotice) {
    ChildProcess& host = Client("host", "quick", "0,1.0,0");
    ASSERT_NE(host.WaitLine("\"created\"", 30), "") << "the first client made no room";
    ChildProcess& client = Client("client", "quick", "0,1.0,0");
    ASSERT_NE(client.WaitLine("\"LoadingScene\"", 40), "") << "the client did not start loading the course";
    host.Kill(SIGSTOP);
    ASSERT_NE(client.WaitLine("The other player is out.", 40), "") << "the client was not brought home";
    host.Kill(SIGKILL);
    auto events = Events(client);
    EXPECT_TRUE(OfKind(events, "sceneActive").empty());
    EXPECT_EQ(OfKind(events, "net").back()["state"], "Main");
}

// Pausing the app in a running match loses it: the pauser's link goes at once and it is told and
// sent home; the one who stays wins by the other's drop.
TEST_F(MatchProcess, APauseInTheSecondTurnLosesTheMatchToTheStayer) {
    for (const char* pauser : {"host", "client"}) {
        SCOPED_TRACE(std::string("pauser: ") + pauser);
        clients.clear();
        const bool hostPauses = std::string(pauser) == "host";
        const std::vector<std::string> pause{"--match-leave", "pause"};
        ChildProcess& first = Client(std::string("a-") + pauser, "quick", "0,1.0,0", hostPauses ? pause : std::vector<std::string>{});
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client(std::string("b-") + pauser, "quick", "0,0.8,0", hostPauses ? std::vector<std::string>{} : pause);
        ChildProcess& pausing = hostPauses ? first : second;
        ChildProcess& staying = hostPauses ? second : first;
        ASSERT_NE(pausing.WaitLine("\"pause\"", 60), "") << "the second turn did not start";
        ASSERT_NE(pausing.WaitLine("\"home\"", 40), "") << "the pauser did not get home";
        ASSERT_NE(staying.WaitLine("\"home\"", 60), "") << "the stayer did not get home";
        auto p = Events(pausing), s = Events(staying);
        EXPECT_TRUE(HasNotice(p, "Your opponent has disconnected"));
        EXPECT_TRUE(OfKind(p, "gameEnd").empty()) << "the pauser was given a result";
        auto ends = OfKind(s, "gameEnd");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0]["drop"].get<bool>());
        EXPECT_TRUE(ends[0]["isMyWin"].get<bool>());
        // The pauser told the backend it paused, then that it played on.
        std::vector<int> states;
        for (const auto& e : OfKind(p, "presence")) states.push_back(e["state"].get<int>());
        auto pauseAt = std::find(states.begin(), states.end(), 5);
        ASSERT_NE(pauseAt, states.end());
        EXPECT_NE(std::find(pauseAt, states.end(), 2), states.end());
        // The pause forfeits the match: the pauser sent its leave and no claim of a result; the
        // stayer is paid the pot and the pauser's fee is never given back.
        int leaves = 0;
        for (const auto& m : OfKind(p, "money")) {
            EXPECT_NE(m["what"], "claim") << "the pauser claimed a result";
            if (m["what"] == "leave" && m["sent"].get<bool>()) ++leaves;
        }
        EXPECT_EQ(leaves, 1);
        auto rewards = OfKind(s, "reward");
        ASSERT_EQ(rewards.size(), 1u);
        const int fee = rewards[0]["fee"], pot = rewards[0]["pot"];
        EXPECT_EQ(rewards[0]["coin"], pot);
        clients.clear();
        EXPECT_EQ(AccountAtHome(std::string(hostPauses ? "b-" : "a-") + pauser)["coin"], 3000 - fee + pot);
        EXPECT_EQ(AccountAtHome(std::string(hostPauses ? "a-" : "b-") + pauser)["coin"], 3000 - fee);
    }
}

}  // namespace
