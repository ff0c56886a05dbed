// Many peers at a real golf-relay process: as many as it was started for get in, at once or over
// time, no more, and each of them is served.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/RelayMatchmaker.h"

using namespace engine;
using namespace nettest;

namespace {

using Peers = std::vector<std::shared_ptr<RelayMatchmaker>>;

template <class F>
bool Spin(Peers& peers, F&& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (auto& p : peers) p->Pump();
        MainThreadQueue::Drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

size_t CountConnected(const Peers& peers) {
    return static_cast<size_t>(std::count_if(peers.begin(), peers.end(), [](auto& p) { return p->Connected(); }));
}
size_t CountFailed(const Peers& peers) {
    return static_cast<size_t>(std::count_if(peers.begin(), peers.end(), [](auto& p) { return p->Failed(); }));
}

class RelayPeers : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEnabled(false); }
    void TearDown() override { Log::SetEnabled(true); }

    void StartRelayFor(int maxPeers) {
        relay = std::make_unique<ChildProcess>(std::vector<std::string>{
            GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", "2000", "--max-peers", std::to_string(maxPeers)});
        port = static_cast<uint16_t>(golf::test::WaitListeningPort(*relay));
        ASSERT_NE(port, 0) << "golf-relay did not start";
    }
    void Connect(Peers& peers, int n, uint32_t timeoutMs = 1500) {
        MatchmakerSettings s;
        s.port = port;
        s.transport.timeoutMs = timeoutMs;
        s.requestTimeoutMs = 3000;
        for (int i = 0; i < n; ++i) peers.push_back(std::make_shared<RelayMatchmaker>(s));
    }
    // The two given peers meet in a room: proof that the relay reads and answers both.
    void Meet(Peers& all, RelayMatchmaker& a, RelayMatchmaker& b, const std::string& name) {
        MatchInfo room;
        int created = -1, joined = -1;
        a.CreateMatch(name, 2, true, "", "", "", 0, 0,
                      [&](bool ok, const std::string&, const MatchInfo& m) { created = ok, room = m; });
        ASSERT_TRUE(Spin(all, [&] { return created >= 0; }, 5));
        ASSERT_EQ(created, 1);
        b.JoinMatch(room.networkId, "", "", "", 0, 0, [&](bool ok, const std::string&, const MatchInfo&) { joined = ok; });
        ASSERT_TRUE(Spin(all, [&] { return joined >= 0; }, 5));
        EXPECT_EQ(joined, 1);
    }

    std::unique_ptr<ChildProcess> relay;
    uint16_t port = 0;
};

TEST_F(RelayPeers, ManyArrivingAtOnceAreAllServed) {
    StartRelayFor(300);
    Peers peers;
    Connect(peers, 200, 4000);
    ASSERT_TRUE(Spin(peers, [&] { return CountConnected(peers) == 200; }, 15))
        << CountConnected(peers) << " of 200 connected";
    EXPECT_EQ(CountFailed(peers), 0u);
    Meet(peers, *peers[198], *peers[199], "late-ones");
    Meet(peers, *peers[0], *peers[1], "early-ones");
}

TEST_F(RelayPeers, NoMoreThanTheMaximumGetInAndFreedPlacesAreTakenAgain) {
    StartRelayFor(30);
    Peers peers;
    Connect(peers, 40);
    ASSERT_TRUE(Spin(peers, [&] { return CountConnected(peers) == 30 && CountFailed(peers) == 10; }, 10))
        << CountConnected(peers) << " connected, " << CountFailed(peers) << " refused";
    // Twenty leave, from both ends of the relay's table; twenty newcomers take their places.
    Peers kept;
    int dropped = 0;
    for (auto& p : peers) {
        if (!p->Connected()) continue;
        if (dropped < 20 && (dropped % 2 == 0 || kept.size() >= 10)) {
            ++dropped;
            continue;
        }
        kept.push_back(p);
    }
    peers = kept;
    ASSERT_EQ(peers.size(), 10u);
    Spin(peers, [] { return false; }, 0.5);  // the relay sees them go
    Peers newcomers;
    Connect(newcomers, 20);
    Peers all = peers;
    all.insert(all.end(), newcomers.begin(), newcomers.end());
    ASSERT_TRUE(Spin(all, [&] { return CountConnected(newcomers) == 20; }, 10))
        << CountConnected(newcomers) << " of 20 newcomers connected";
    Meet(all, *newcomers[19], *peers[0], "mixed");
}

}  // namespace

// A session ended from inside the transport's own poll: the relay's answer to destroying the room
// arrives while the host's server pumps, and its callback shuts that server down. The transport
// being polled must outlive the poll (a sanitizer build reads freed memory otherwise), and nothing
// the old session gathered is handled after it ended.
TEST_F(RelayPeers, AServerStoppedFromInsideItsOwnPollEndsCleanly) {
    StartRelayFor(8);
    Peers peers;
    Connect(peers, 1);
    ASSERT_TRUE(Spin(peers, [&] { return CountConnected(peers) == 1; }, 5));
    MatchInfo room;
    int created = -1;
    peers[0]->CreateMatch("stop-inside", 2, true, "", "", "", 0, 0,
                          [&](bool ok, const std::string&, const MatchInfo& m) { created = ok, room = m; });
    ASSERT_TRUE(Spin(peers, [&] { return created >= 0; }, 5));
    ASSERT_EQ(created, 1);

    NetworkServer server;
    ASSERT_TRUE(server.ListenRelay(peers[0], room));
    int answered = 0;
    peers[0]->DestroyMatch(room.networkId, room.domain, [&](bool, const std::string&) {
        ++answered;
        server.Shutdown();
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answered == 0 && std::chrono::steady_clock::now() < end) {
        server.Pump();  // the only pump of the matchmaker: the answer comes through the transport's poll
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(server.Active());
    server.Pump();  // a stopped server pumps nothing
    EXPECT_TRUE(peers[0]->Connected());
}
