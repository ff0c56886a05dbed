// The round-data resync chain on one machine: what each request does by role, what an arrival of
// the other's request does by round state (the wait for the next turn after a landed ball
// included), that only a resync this machine asked for is loaded and applied, who may send the
// request, and the check of a dictionary read back from the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/network/PlayerSync.h"
#include "game/rounds/SyncText.h"

namespace golf {
namespace {

// The side of the chain as a script: it records what the chain did.
class ScriptedSide final : public ISyncSide {
public:
    bool host = true;
    bool round = true;
    EGameState state = EGameState::Ready;
    bool landed = false;
    bool leaving = false;
    double now = 100;
    bool storeAtOnce = true;  // the backend keeps the upload at once (else `stored` waits)
    std::vector<std::string> calls;
    std::function<void(ISyncSide&)> pendingStored;
    std::map<std::string, std::string> applied;

    bool IsHost() const override { return host; }
    void Send(ESyncMessage m) override { calls.push_back(ToString(m)); }
    void AskDisconnectSettlement() override { calls.push_back("settle"); }
    void ReturnHome() override { calls.push_back("home"); }
    bool HasRound() const override { return round; }
    EGameState RoundState() const override { return state; }
    bool BallLanded() const override { return landed; }
    void UploadRoundData(std::function<void(ISyncSide&)> stored) override {
        calls.push_back("upload");
        if (storeAtOnce) stored(*this);
        else pendingStored = std::move(stored);
    }
    void LoadOtherRoundData() override { calls.push_back("load"); }
    void ApplyRoundData(const std::map<std::string, std::string>& data) override {
        calls.push_back("apply");
        applied = data;
    }
    double WallNow() const override { return now; }
    bool Leaving() const override { return leaving; }
};

using Calls = std::vector<std::string>;

TEST(SyncChain, EachRequestByRole) {
    struct Case {
        std::string state;
        bool host;
        Calls calls;
        bool awaitingLoad;
    } cases[] = {
        {"Play", true, {"RpcSetSyncData"}, true},
        {"Play", false, {"CmdSetSyncData"}, true},
        {"Pause", true, {"settle", "home"}, false},
        {"Pause", false, {"settle", "home"}, false},
        {"End", true, {"home"}, false},
        {"End", false, {"home"}, false},
        {"Main", false, {"home"}, false},
        {"Ready", true, {}, false},
        {"play", true, {}, false},
        {"", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state + (c.host ? " on the host" : " on a client"));
        engine::Engine engine;
        ScriptedSide side;
        side.host = c.host;
        SyncChain chain;
        chain.Request(c.state, side);
        EXPECT_EQ(side.calls, c.calls);
        EXPECT_EQ(chain.AwaitingLoad(), c.awaitingLoad);
    }
}

// A pause request and an arrival after the round ended say why the machine goes home.
TEST(SyncChain, ThePauseAndTheOthersGameEndAreLogged) {
    engine::Engine engine;
    engine::LogCapture log;
    ScriptedSide side;
    SyncChain chain;
    chain.Request("Pause", side);
    EXPECT_EQ(std::count(side.calls.begin(), side.calls.end(), "settle"), 1);
    EXPECT_EQ(log.Count("Other Player Pause"), 1u);
    EXPECT_EQ(log.Count("Other Player Game End"), 0u);
    side.state = EGameState::End;
    chain.OnSetSyncData(side);
    EXPECT_EQ(log.Count("Other Player Game End"), 1u);
}

TEST(SyncChain, NoResyncIsAskedWhileLeaving) {
    engine::Engine engine;
    ScriptedSide side;
    side.leaving = true;
    SyncChain chain;
    chain.Request("Play", side);
    EXPECT_TRUE(side.calls.empty());
    EXPECT_FALSE(chain.AwaitingLoad());
}

TEST(SyncChain, AnArrivalByRoundState) {
    struct Case {
        const char* what;
        bool host;
        EGameState state;
        bool landed;
        Calls calls;
        bool waiting;
    } cases[] = {
        {"ready round, host", true, EGameState::Ready, false, {"upload", "RpcSetLoadBackendSyncData"}, false},
        {"ready round, client", false, EGameState::Ready, false, {"upload", "CmdSetLoadBackendSyncData"}, false},
        {"ball in flight", false, EGameState::Shooting, false, {"upload", "CmdSetLoadBackendSyncData"}, false},
        {"round ended", true, EGameState::End, false, {"home"}, false},
        {"round ended, ball down", false, EGameState::End, true, {"home"}, false},
        {"landed ball", true, EGameState::Shooting, true, {}, true},
        {"landed ball, timed out turn", false, EGameState::TimesUp, true, {}, true},
        {"ball at rest on a ready tee", true, EGameState::Ready, true, {"upload", "RpcSetLoadBackendSyncData"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine engine;
        ScriptedSide side;
        side.host = c.host;
        side.state = c.state;
        side.landed = c.landed;
        SyncChain chain;
        chain.OnSetSyncData(side);
        EXPECT_EQ(side.calls, c.calls);
        EXPECT_EQ(chain.Waiting(), c.waiting);
    }
}

// After a landed ball the upload waits, frame by frame, for the next turn to be ready; it gives up
// when the round ends, the player leaves or the wait runs out.
TEST(SyncChain, ALandedBallWaitsForTheNextReadyTurn) {
    engine::Engine engine;
    ScriptedSide side;
    side.host = false;
    side.state = EGameState::Shooting;
    side.landed = true;
    SyncChain chain;
    chain.OnSetSyncData(side);
    ASSERT_TRUE(chain.Waiting());
    for (int i = 0; i < 5; ++i) chain.Frame(side);
    side.state = EGameState::None;  // the turn is being set up
    chain.Frame(side);
    EXPECT_TRUE(side.calls.empty()) << "uploaded before the next turn was ready";
    // A second request while one waits starts nothing more.
    chain.OnSetSyncData(side);
    side.state = EGameState::Ready;
    side.landed = false;
    chain.Frame(side);
    chain.Frame(side);
    EXPECT_EQ(side.calls, (Calls{"upload", "CmdSetLoadBackendSyncData"}));
    EXPECT_FALSE(chain.Waiting());

    struct GiveUp {
        const char* what;
        std::function<void(ScriptedSide&)> change;
    } giveUps[] = {
        {"the round ended", [](ScriptedSide& s) { s.state = EGameState::End; }},
        {"the player left", [](ScriptedSide& s) { s.leaving = true; }},
        {"the round went", [](ScriptedSide& s) { s.round = false; }},
        {"the wait ran out", [](ScriptedSide& s) { s.now += SyncChain::kReadyWaitSeconds; }},
    };
    for (const auto& g : giveUps) {
        SCOPED_TRACE(g.what);
        ScriptedSide s;
        s.state = EGameState::Shooting;
        s.landed = true;
        SyncChain c;
        c.OnSetSyncData(s);
        s.now += SyncChain::kReadyWaitSeconds - 0.5;
        c.Frame(s);
        ASSERT_TRUE(c.Waiting());
        g.change(s);
        c.Frame(s);
        EXPECT_FALSE(c.Waiting());
        s.state = EGameState::Ready;
        s.leaving = false;
        s.round = true;
        c.Frame(s);
        EXPECT_TRUE(s.calls.empty()) << "uploaded after giving up";
    }
}

// One upload at a time: a request that arrives while the backend has not kept the last upload
// starts nothing; the load request follows the stored upload, unless the player left meanwhile.
TEST(SyncChain, OneUploadAtATimeAndNoLoadRequestAfterLeaving) {
    engine::Engine engine;
    ScriptedSide side;
    side.storeAtOnce = false;
    SyncChain chain;
    chain.OnSetSyncData(side);
    chain.OnSetSyncData(side);
    EXPECT_EQ(side.calls, Calls{"upload"});
    ASSERT_TRUE(side.pendingStored);
    side.pendingStored(side);
    EXPECT_EQ(side.calls, (Calls{"upload", "RpcSetLoadBackendSyncData"}));

    side.calls.clear();
    chain.OnSetSyncData(side);
    side.leaving = true;
    side.pendingStored(side);
    EXPECT_EQ(side.calls, Calls{"upload"});
}

TEST(SyncChain, ArrivalsWithoutARoundOrWhileLeavingAreDropped) {
    engine::Engine engine;
    for (bool leaving : {false, true}) {
        ScriptedSide side;
        side.round = leaving;
        side.leaving = leaving;
        SyncChain chain;
        chain.OnSetSyncData(side);
        EXPECT_TRUE(side.calls.empty());
    }
}

// The other machine's load request and the data it leads to are acted on only after this machine
// asked, and once per request.
TEST(SyncChain, OnlyAnAskedResyncIsLoadedAndApplied) {
    engine::Engine engine;
    const std::map<std::string, std::string> data{{"GameState", "Ready"}, {"RoundCount", "2"}};
    {
        ScriptedSide side;
        SyncChain chain;
        EXPECT_FALSE(chain.OnLoadAsked(side)) << "a load nobody asked for was made";
        EXPECT_FALSE(chain.OnLoaded(data, side)) << "data nobody asked for was applied";
        EXPECT_TRUE(side.calls.empty());
    }
    ScriptedSide side;
    side.host = false;
    SyncChain chain;
    chain.Request("Play", side);
    EXPECT_FALSE(chain.OnLoaded(data, side)) << "data applied before the other asked to load it";
    EXPECT_TRUE(chain.OnLoadAsked(side));
    EXPECT_FALSE(chain.OnLoadAsked(side)) << "a second load request was acted on";
    EXPECT_TRUE(chain.OnLoaded(data, side));
    EXPECT_FALSE(chain.OnLoaded(data, side)) << "the data was applied twice";
    EXPECT_EQ(side.calls, (Calls{"CmdSetSyncData", "load", "apply"}));
    EXPECT_EQ(side.applied, data);

    // Data that comes back once the player has left is not applied.
    ScriptedSide late;
    SyncChain lateChain;
    lateChain.Request("Play", late);
    lateChain.OnLoadAsked(late);
    late.leaving = true;
    EXPECT_FALSE(lateChain.OnLoaded(data, late));
    EXPECT_EQ(late.calls, (Calls{"RpcSetSyncData", "load"}));
}

TEST(SyncChain, OnlyThePairedSeatMaySendTheRequest) {
    struct Case {
        const char* what;
        SyncArrival arrival;
        bool accepted;
    } cases[] = {
        {"client's command on the host", {true, true, true, true, false, true}, true},
        {"host's client call on a client", {false, false, true, true, false, true}, true},
        {"host's own client call met on the host", {false, true, true, true, true, false}, false},
        {"a command on the host's own seat", {true, true, true, true, true, false}, false},
        {"a command on a seat not paired", {true, true, true, true, false, false}, false},
        {"a game against the computer", {true, true, false, true, false, true}, false},
        {"before the course runs", {true, true, true, false, false, true}, false},
        {"a client call on a client's own seat", {false, false, true, true, true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsFromPairedSeat(c.arrival), c.accepted);
    }
}

// A dictionary read back from the backend is the other player's text: only the dictionary's own
// keys are kept, in their order, and values too long or holding control characters are left out.
TEST(SyncChain, ALoadedDictionaryIsCheckedBeforeUse) {
    engine::Engine engine;
    engine::LogCapture log;
    const std::map<std::string, std::string> loaded{
        {"RoundCount", "2"},
        {"GameState", "Ready"},
        {"Evil", "x"},
        {"gamestate", "End"},
        {"BallItemID", std::string(sync::kMaxPeerValueBytes + 1, 'a')},
        {"CameraState", "Ready\nInjected"},
        {"MyDistanceRecord", std::string(sync::kMaxPeerValueBytes, '1')},
        {"Timer", "12.5"},
    };
    const sync::Dictionary d = sync::Dictionary::FromPeer(loaded);
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.entries) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"GameState", "Timer", "RoundCount", "MyDistanceRecord"}));
    EXPECT_EQ(*d.Find("Timer"), "12.5");
    EXPECT_EQ(d.Find("BallItemID"), nullptr);
    EXPECT_EQ(d.Find("CameraState"), nullptr);
    EXPECT_EQ(log.Count("BallItemID (257 bytes) is too long or holds control characters"), 1u);
    EXPECT_EQ(log.Count("CameraState (14 bytes) is too long or holds control characters"), 1u);
    EXPECT_EQ(log.Count("2 unknown keys in the other player's round data were ignored"), 1u);
    EXPECT_FALSE(log.Contains("Injected")) << "the peer's text reached the log";
    // Nothing but known keys: an empty or foreign map gives an empty dictionary.
    EXPECT_TRUE(sync::Dictionary::FromPeer({{"a", "b"}}).entries.empty());
    EXPECT_TRUE(sync::Dictionary::FromPeer({}).entries.empty());
}

}  // namespace
}  // namespace golf
