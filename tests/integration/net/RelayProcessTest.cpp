// Two machines through a real golf-relay process: rooms listed, created and joined, objects
// spawned, a command, a client call and a replicated value crossing, and one peer-lost callback
// when the other process dies. The other machine is the net_peer program.
#include <gtest/gtest.h>

#include <csignal>

#include "ChildProcess.h"
#include "tests/engine/net/NetTestUtil.h"

using namespace engine;
using namespace nettest;

namespace {

// Each test starts its own relay process and points every manager and peer process at the port the
// fixture keeps. MakeManager builds a manager inside the test's own engine, Peer starts a second
// process, and PumpUntil runs the engine until a counter or a line printed by the peer shows the
// event. Results such as lastSuccess, lastRooms and matchInfo are filled while the engine is
// pumped, so a test waits for the matching counter first and reads them afterwards. Pumping on a
// condition that is never true gives a second, unwanted callback time to show up.
class RelayProcess : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEnabled(false);
        TestNetPlayer::RegisterClass();
        prefab = MakePlayerTemplate();
        port = StartRelay(relay);
        // A fatal failure here makes gtest skip the test body, so no test runs against port 0;
        // TearDown still runs.
        ASSERT_NE(port, 0) << "golf-relay did not start";
    }
    void TearDown() override {
        // The prefab list belongs to the class, not to this engine, so it is emptied between
        // tests. The engine is still alive at this point, as members are destroyed after TearDown.
        NetworkClient::ClearPrefabs();
        Log::SetEnabled(true);
    }
    CountingManager* MakeManager(const char* name) {
        auto* m = GameObject::Create(name)->AddComponent<CountingManager>();
        m->playerPrefab = Ref<GameObject>(prefab);
        m->matchPort = port;
        // Both limits lie well below the 6 to 10 seconds the tests allow for a time-out or a lost
        // peer.
        m->transportSettings.timeoutMs = 2500;
        m->matchRequestTimeoutMs = 2000;
        return m;
    }
    std::unique_ptr<ChildProcess> Peer(const std::string& role, const std::string& room) {
        // The lifetime of 30 seconds makes the process end by itself if a test leaves without
        // killing it.
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            NET_PEER_BIN, "--role", role, "--relay-port", std::to_string(port), "--room", room, "--lifetime", "30"});
    }

    // Declared before the relay and therefore destroyed after it.
    Engine engine;
    GameObject* prefab = nullptr;
    std::unique_ptr<ChildProcess> relay;
    uint16_t port = 0;
};

}  // namespace

TEST_F(RelayProcess, HostHereClientInAnotherProcess) {
    CountingManager* host = MakeManager("Host");
    host->CreateMatch("duel-1", 2, true, "", 1000, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->matchCreated == 1; }));
    // matchCreated counts answers, not successes, so the flag is checked on its own.
    ASSERT_TRUE(host->lastSuccess);
    ASSERT_TRUE(host->ServerActive());
    ASSERT_TRUE(host->matchInfo().has_value());

    auto peer = Peer("client", "duel-1");
    // Objects on both sides, the peer's command here, our call and state there.
    ASSERT_TRUE(PumpUntil(engine, [&] { return PlayersOf(host->Client(), &host->Server()).size() == 2; }, 10));
    TestNetPlayer* own = LocalPlayer(PlayersOf(host->Client(), &host->Server()));
    TestNetPlayer* remote = OtherPlayer(PlayersOf(host->Client(), &host->Server()));
    ASSERT_TRUE(own && remote);
    // The peer sends its echo with x = 2 and then its ready command, each once, which gives
    // exactly one of both here and the text "from-peer@2".
    ASSERT_TRUE(PumpUntil(engine, [&] { return remote->setReadyRuns == 1 && remote->echoes.size() == 1; }, 10));
    EXPECT_EQ(remote->echoes[0], "from-peer@2");
    EXPECT_TRUE(PumpUntil(engine, [&] { return peer->HasLine("PLAYERS 2"); }, 5));
    EXPECT_TRUE(PumpUntil(engine, [&] { return peer->HasLine("STATE isReady=1"); }, 5));  // our state there
    // The peer prints playerId when it differs from the last value seen, which starts at 0, and an
    // emoticon when their number changes. So 5 and one call yield one line each.
    own->SetSyncVar(own->playerId, 5);
    own->CallRpcShowEmoticon(4);
    EXPECT_TRUE(PumpUntil(engine, [&] { return peer->HasLine("EMOTICON 4"); }, 5));
    EXPECT_TRUE(PumpUntil(engine, [&] { return peer->HasLine("STATE playerId=5"); }, 5));
    EXPECT_EQ(own->emoticons, std::vector<int>{4});  // and on our own client

    // The room is full now, and listed as such.
    host->ListMatches(0, 10, "duel", true, 1000, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->matchListed == 1; }));
    ASSERT_EQ(host->lastRooms.size(), 1u);
    // The host counts as a member: one host and one peer make 2.
    EXPECT_EQ(host->lastRooms[0].currentSize, 2u);

    // The peer process dies: exactly one lost-client callback here.
    peer->Kill(SIGKILL);
    // SIGKILL leaves the peer no chance to say goodbye, so the loss has to be noticed from this
    // side.
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->serverDisconnect == 1; }, 10));
    PumpUntil(engine, [] { return false; }, 1.0);
    EXPECT_EQ(host->serverDisconnect, 1);
    // The host's own client is still connected and must not be reported lost; its player is the
    // one that remains below.
    EXPECT_EQ(host->clientDisconnect, 0);
    EXPECT_EQ(PlayersOf(host->Client(), &host->Server()).size(), 1u);
}

TEST_F(RelayProcess, ClientHereHostInAnotherProcess) {
    auto peer = Peer("host", "duel-2");
    // The list is asked for only once below, so the room has to exist before that request goes
    // out.
    ASSERT_FALSE(peer->WaitLine("ROOM-CREATED", 10).empty());
    CountingManager* client = MakeManager("Client");
    client->ListMatches(0, 10, "duel-2", true, 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->matchListed == 1; }));
    ASSERT_EQ(client->lastRooms.size(), 1u);
    EXPECT_EQ(client->lastRooms[0].currentSize, 1u);
    client->JoinMatch(client->lastRooms[0].networkId, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->matchJoined == 1; }));
    ASSERT_TRUE(client->lastSuccess);
    ASSERT_TRUE(PumpUntil(engine, [&] { return PlayersOf(client->Client()).size() == 2; }, 10));
    TestNetPlayer* own = LocalPlayer(PlayersOf(client->Client()));
    TestNetPlayer* other = OtherPlayer(PlayersOf(client->Client()));
    ASSERT_TRUE(own && other);
    // The echo must go before the ready command: the peer reacts to the first ready and prints the
    // first echo it holds at that moment, or "-" if there is none.
    own->CallCmdEcho("from-test", Vector3(7, 0, 0));
    own->CallCmdSetReady();
    EXPECT_TRUE(PumpUntil(engine, [&] { return peer->HasLine("COMMAND from-test@7"); }, 10));
    // The peer's host answers our ready by setting its own player's playerId to 5 and showing one
    // emoticon, so both appear on the other player here.
    ASSERT_TRUE(PumpUntil(engine, [&] { return other->playerId == 5 && other->emoticons.size() == 1; }, 10));
    // The peer handled our ready command before it sent the two values just waited for.
    EXPECT_TRUE(own->isReady);

    peer->Kill(SIGKILL);
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->clientDisconnect == 1; }, 10));
    PumpUntil(engine, [] { return false; }, 1.0);
    EXPECT_EQ(client->clientDisconnect, 1);
    EXPECT_EQ(client->serverDisconnect, 0);
    EXPECT_TRUE(PlayersOf(client->Client()).empty());
}

TEST_F(RelayProcess, RequestsAnswerOnceWithSuccessFlags) {
    CountingManager* a = MakeManager("A");
    CountingManager* b = MakeManager("B");
    // Join refused for an absent room; destroy of someone else's room refused.
    b->JoinMatch(424242, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return b->matchJoined == 1; }));
    EXPECT_FALSE(b->lastSuccess);
    // A refused join must not leave a half-started client behind.
    EXPECT_FALSE(b->ClientActive());

    a->CreateMatch("lobby", 2, true, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return a->matchCreated == 1; }));
    // Copied because three later requests name this room, one of them from b, which never joined
    // it.
    relay::NetworkId id = a->matchInfo()->networkId;
    b->DestroyMatch(id, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return b->destroyed == 1; }));
    EXPECT_FALSE(b->lastSuccess);

    // Unlisted rooms are not listed.
    a->SetMatchAttributes(id, false, 0);
    // No answer is awaited for the attribute change, so this short run lets it reach the relay
    // before b, on a matchmaker of its own, asks for the list.
    engine.RunFor(0.05f);
    b->ListMatches(0, 10, "", true, 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return b->matchListed == 1; }));
    // The room still exists, as it is destroyed only further down, so the empty list comes from
    // the attribute.
    EXPECT_TRUE(b->lastRooms.empty());

    // The host destroys its room: its own side hears nothing of a lost peer.
    a->DestroyMatch(id, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return a->destroyed == 1; }));
    EXPECT_TRUE(a->lastSuccess);
    EXPECT_EQ(a->serverDisconnect, 0);

    // A relay that stops answering: the request still answers once, as a time-out.
    relay->Kill(SIGSTOP);
    int answers = 0;
    // Starts as true so that only the callback can turn it false.
    bool success = true;
    std::string text;
    // Asked of the matchmaker directly, with a callback that counts this one request. It captures
    // locals by reference, so the test pumps until it has run.
    a->matchMaker()->ListMatches(0, 10, "", true, 0, 0,
                                 [&](bool ok, const std::string& info, const std::vector<RoomSnapshot>&) {
                                     ++answers;
                                     success = ok;
                                     text = info;
                                 });
    ASSERT_TRUE(PumpUntil(engine, [&] { return answers == 1; }, 6));
    relay->Kill(SIGCONT);
    // The resumed relay may now answer the old request; a reply that late must not run the
    // callback a second time.
    PumpUntil(engine, [] { return false; }, 0.5);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(success);
    EXPECT_FALSE(text.empty());
}

TEST_F(RelayProcess, ClientThatDropsItselfRaisesNothingHereAndOneLossAtTheHost) {
    CountingManager* host = MakeManager("Host");
    CountingManager* client = MakeManager("Client");
    host->CreateMatch("drop-me", 2, true, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->matchCreated == 1; }));
    client->JoinMatch(host->matchInfo()->networkId, "", 0, 0);
    // Both sides must see both players first, or the drop could hit a client the host has not
    // fully taken in.
    ASSERT_TRUE(PumpUntil(engine, [&] {
        return PlayersOf(host->Client(), &host->Server()).size() == 2 && PlayersOf(client->Client()).size() == 2;
    }, 10));
    // The client names its own node, so this is a leave and not the removal of someone else.
    client->DropConnection(client->matchInfo()->networkId, client->matchInfo()->nodeId, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->dropped == 1 && host->serverDisconnect == 1; }, 10));
    EXPECT_TRUE(client->lastSuccess);
    // Stopping after the drop must not raise the disconnect callback either.
    client->StopClient();
    PumpUntil(engine, [] { return false; }, 0.5);
    EXPECT_EQ(client->clientDisconnect, 0);
    EXPECT_EQ(host->serverDisconnect, 1);
}

TEST_F(RelayProcess, HostThatStopsRaisesNothingHereAndOneLossAtTheClient) {
    CountingManager* host = MakeManager("Host");
    CountingManager* client = MakeManager("Client");
    host->CreateMatch("stop-me", 2, true, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->matchCreated == 1; }));
    client->JoinMatch(host->matchInfo()->networkId, "", 0, 0);
    ASSERT_TRUE(PumpUntil(engine, [&] { return PlayersOf(client->Client()).size() == 2; }, 10));
    host->StopHost();
    // Only the client waits for a loss; the host stopped on purpose and its counters must stay at
    // 0.
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->clientDisconnect == 1; }, 10));
    PumpUntil(engine, [] { return false; }, 0.5);
    EXPECT_EQ(client->clientDisconnect, 1);
    EXPECT_EQ(host->serverDisconnect, 0);
    EXPECT_EQ(host->clientDisconnect, 0);

    // The stopped host's room is gone from the list.
    client->ListMatches(0, 10, "stop-me", true, 0, 0);
    // The client lost its session with the host, not its matchmaker, so the request still gets an
    // answer.
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->matchListed == 1; }));
    EXPECT_TRUE(client->lastRooms.empty());

    // A request still waiting when its matchmaker stops is answered once, as a failure.
    int answers = 0;
    bool ok = true;
    // Nothing is pumped between this request and the stop, so it is certain to be unanswered when
    // the matchmaker goes.
    client->matchMaker()->ListMatches(0, 10, "", true, 0, 0,
                                      [&](bool s, const std::string&, const std::vector<RoomSnapshot>&) {
                                          ++answers;
                                          ok = s;
                                      });
    client->StopMatchMaker();
    EXPECT_EQ(answers, 0);  // not from inside the stop
    PumpUntil(engine, [&] { return answers > 0; }, 1);
    // Time for a second answer, which would make the count 2.
    engine.RunFor(0.1f);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ok);
}
