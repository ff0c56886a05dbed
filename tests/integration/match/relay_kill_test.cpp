// The relay dies in the middle of a match between two real clients: both lose their own link to
// it (the match's traffic goes through it), so neither may take the other's silence for a drop
// and claim a win. Each goes home with its notice and ends its run, and the backend keeps what
// the rules say for two players who claimed nothing: both fees paid, no pot paid to anybody.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/integration/match/MatchFixture.h"

namespace golf::test {
namespace {

// The exit status of a child that ends within `seconds`, or -1.
int WaitExit(ChildProcess& p, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        p.Poll();  // keep its output pipe drained
        int status = 0;
        const pid_t r = waitpid(p.Pid(), &status, WNOHANG);
        if (r == p.Pid()) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

class RelayKill : public MatchProcess {
protected:
    // Every player's balance of coins on the backend, by backend id.
    std::map<std::string, int64_t> Coins() {
        json data;
        EXPECT_TRUE(AdminCall(backendPort, "Players", json::object(), &data));
        std::map<std::string, int64_t> out;
        for (const auto& p : data.value("Players", json::array()))
            out[p.value("BackendId", "")] = p["VirtualCurrency"].value("GC", int64_t{-1});
        return out;
    }
};

TEST_F(RelayKill, TheRelayKilledInTheSecondTurnSendsBothHomeAndNeitherClaims) {
    ChildProcess& first = Client("first", "map:Rookie", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0");
    ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
    ChildProcess& second = Client("second", "map:Rookie", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0");
    ASSERT_NE(first.WaitLine("\"turn\":2", 90), "") << "the second turn did not start" << Tail(first);
    ASSERT_NE(second.WaitLine("\"turn\":2", 30), "") << "the second turn did not start" << Tail(second);
    relay->Kill(SIGKILL);
    const auto killed = std::chrono::steady_clock::now();

    // Each notices the loss of its link within the transport's time-out and goes home.
    for (ChildProcess* c : {&first, &second}) {
        EXPECT_NE(c->WaitLine("\"home\"", 40), "") << "a client did not get home" << Tail(*c);
        EXPECT_EQ(WaitExit(*c, 15), 0) << "a client did not end its run well" << Tail(*c);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(took, 45.0);

    std::map<std::string, int> fees;
    for (ChildProcess* c : {&first, &second}) {
        auto events = Events(*c);
        SCOPED_TRACE(c == &first ? "host" : "client");
        EXPECT_FALSE(OfKind(events, "peerLost").empty());
        // Nothing is claimed once the link went: no result, no reward request, no game end.
        int paid = 0;
        for (const auto& m : OfKind(events, "money")) {
            EXPECT_FALSE(m["what"] == "claim" && m["sent"].get<bool>()) << "a result was claimed after the loss";
            EXPECT_NE(m["what"], "leave") << "the loss was sent as a leave";
            if (m["what"] == "fee" && m["sent"].get<bool>()) ++paid;
        }
        EXPECT_EQ(paid, 1);
        EXPECT_TRUE(OfKind(events, "reward").empty());
        EXPECT_TRUE(OfKind(events, "gameEnd").empty());
        auto homes = OfKind(events, "home");
        ASSERT_EQ(homes.size(), 1u);
        EXPECT_EQ(homes[0]["notice"], "The other player is out.") << Tail(*c, 40);
        EXPECT_EQ(homes[0]["coin"], 3000 - 200) << "the home screen shows another balance";
        const auto paired = OfKind(events, "paired");
        ASSERT_EQ(paired.size(), 1u);
        fees[paired[0]["opponent"]] = paired[0]["fee"];
    }
    // The backend: both fees of the match were paid and, with no claim from either player, nobody
    // was paid the pot; both balances stand at 3000 less the fee of Rookie.
    const auto coins = Coins();
    ASSERT_EQ(fees.size(), 2u);
    for (const auto& [id, fee] : fees) {
        ASSERT_EQ(coins.count(id), 1u) << id;
        EXPECT_EQ(fee, 200);
        EXPECT_EQ(coins.at(id), 3000 - fee) << id;
    }
}

}  // namespace
}  // namespace golf::test
