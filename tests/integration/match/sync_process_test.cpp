// The round-data resync between two real clients through the relay and the backend: one asks in
// the second turn, the other stores its round data on the backend and asks back, and the first
// reads exactly that data back and applies it; the match then goes on to its normal end.
#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;

std::vector<std::string> Steps(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const auto& e : OfKind(events, "resync")) out.push_back(e["what"]);
    return out;
}

json Step(const std::vector<json>& events, const std::string& what) {
    for (const auto& e : OfKind(events, "resync"))
        if (e["what"] == what) return e;
    return json::object();
}

class ResyncProcess : public MatchProcess {
protected:
    // Plays a map match in which the host (or the client) asks for the resync.
    void PlayWithResync(bool hostAsks) {
        // The client asks in the host's turn (2), the host in the client's (3): the asker's jump
        // to the other's round data never falls into a pull of its own.
        const std::vector<std::string> ask{"--match-sync", hostAsks ? "play:3" : "play"};
        ChildProcess& first = Client("first", "map:Rookie", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0",
                                     hostAsks ? ask : std::vector<std::string>{});
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client("second", "map:Rookie", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0",
                                      hostAsks ? std::vector<std::string>{} : ask);
        ASSERT_NE(first.WaitLine("\"home\"", 140), "") << "the first client did not get home" << Tail(first);
        ASSERT_NE(second.WaitLine("\"home\"", 90), "") << "the second client did not get home" << Tail(second);
        auto a = Events(first), b = Events(second);
        const auto& asker = hostAsks ? a : b;
        const auto& other = hostAsks ? b : a;
        EXPECT_EQ(Steps(asker), (std::vector<std::string>{"request", "load", "applied"}));
        EXPECT_EQ(Steps(other), (std::vector<std::string>{"arrived", "stored"}));
        // What the asker applied is what the other stored: the live values of its upload (its
        // timer to the last digit, its camera and ball) came back through the backend.
        const json stored = Step(other, "stored"), applied = Step(asker, "applied");
        for (const char* key : {"Timer", "CameraPosition", "BallPosition", "RoundCount", "GolferID", "GameState"})
            EXPECT_EQ(applied[key], stored[key]) << key;
        EXPECT_NE(stored["Timer"], "") << "the upload carried no timer";
        EXPECT_EQ(stored["RoundCount"], hostAsks ? "2" : "1") << "the upload was not made in the turn asked";
        // The match went on to its end: both saw the same four turns and mirrored results, and
        // each was paid once.
        ExpectMirroredRound(a, b);
        for (const auto* events : {&a, &b}) {
            int claims = 0;
            for (const auto& m : OfKind(*events, "money"))
                if (m["what"] == "claim" && m["sent"].get<bool>()) ++claims;
            EXPECT_EQ(claims, 1);
        }
        clients.clear();
        EXPECT_EQ(AccountAtHome("first")["coin"], 3200);
        EXPECT_EQ(AccountAtHome("second")["coin"], 2800);
    }
};

TEST_F(ResyncProcess, TheClientAsksAndLoadsWhatTheHostStored) { PlayWithResync(false); }

TEST_F(ResyncProcess, TheHostAsksAndLoadsWhatTheClientStored) { PlayWithResync(true); }

}  // namespace
