// The object layer: host with local client, spawning, authority, commands, client calls,
// replicated state, ready gating, wrong-side and malformed messages. Loopback ENet sockets.
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "engine/net/NetworkWriter.h"

using namespace engine;
using namespace nettest;

namespace {

class NetLayer : public ::testing::Test {
protected:
    void SetUp() override {
        TestNetPlayer::RegisterClass();
        prefab = MakePlayerTemplate();
    }
    void TearDown() override { NetworkClient::ClearPrefabs(); }

    CountingManager* MakeManager(const char* name) {
        auto* go = GameObject::Create(name);
        auto* m = go->AddComponent<CountingManager>();
        m->playerPrefab = Ref<GameObject>(prefab);
        m->transportSettings.timeoutMs = 2000;
        return m;
    }
    // A listening host and a client joined to it, both with their players.
    void StartPair() {
        host = MakeManager("Host");
        host->serverListens = true;
        host->networkPort = 0;
        ASSERT_TRUE(host->StartHost());
        client = MakeManager("Client");
        client->networkPort = host->ListeningPort();
        ASSERT_TRUE(client->StartClient());
        ASSERT_TRUE(PumpUntil(engine, [&] {
            return PlayersOf(host->Client(), &host->Server()).size() == 2 && PlayersOf(client->Client()).size() == 2 &&
                   LocalPlayer(PlayersOf(client->Client())) != nullptr;
        }));
    }

    Engine engine;
    GameObject* prefab = nullptr;
    CountingManager* host = nullptr;
    CountingManager* client = nullptr;
};

}  // namespace

TEST_F(NetLayer, LocalHostRunsWithoutSocketAndStartsEachObjectOnce) {
    auto* m = MakeManager("Solo");
    ASSERT_TRUE(m->StartHost());
    EXPECT_EQ(m->ListeningPort(), 0);  // single play: no socket
    ASSERT_TRUE(PumpUntil(engine, [&] { return LocalPlayer(PlayersOf(m->Client(), &m->Server())) != nullptr; }));
    auto players = PlayersOf(m->Client(), &m->Server());
    ASSERT_EQ(players.size(), 1u);
    TestNetPlayer* p = players[0];
    EXPECT_TRUE(p->isServer());
    EXPECT_TRUE(p->isClient());
    EXPECT_TRUE(p->isLocalPlayer());
    EXPECT_TRUE(p->hasAuthority());
    EXPECT_FALSE(p->netId().IsEmpty());
    EXPECT_EQ(m->serverConnect, 1);
    EXPECT_EQ(m->clientConnect, 1);
    // A command called on the host runs at once, sending nothing.
    p->CallCmdSetReady();
    EXPECT_EQ(p->setReadyRuns, 1);
    EXPECT_TRUE(p->isReady);
    // Ready again: the object is spawned again to the connection but starts no second time.
    m->Server().SetAllClientsNotReady();
    PumpUntil(engine, [&] { return !m->Client().IsReady(); }, 1);
    m->Client().Ready();
    engine.RunFor(0.1f);
    EXPECT_EQ(p->startServer, 1);
    EXPECT_EQ(p->startClient, 1);
    EXPECT_EQ(p->startLocalPlayer, 1);
    // A client call reaches the host's own client.
    p->CallRpcShowEmoticon(7);
    ASSERT_TRUE(PumpUntil(engine, [&] { return !p->emoticons.empty(); }, 1));
    EXPECT_EQ(p->emoticons, std::vector<int>{7});
    m->StopHost();
    EXPECT_FALSE(m->IsNetworkActive());
}

TEST_F(NetLayer, WrongSideSendsAreRefusedWithTheirLogs) {
    // A server without a client: commands cannot be sent from here.
    auto* m = MakeManager("ServerOnly");
    ASSERT_TRUE(m->StartServer());
    GameObject* go = Instantiate(prefab);
    go->SetActive(true);
    ASSERT_TRUE(m->Server().Spawn(go));
    auto* p = go->GetComponent<TestNetPlayer>();
    EXPECT_TRUE(p->isServer());
    EXPECT_FALSE(p->isClient());
    EXPECT_FALSE(p->hasAuthority());  // a player-steered template without an owner
    {
        LogCapture log;
        p->CallCmdSetReady();
        EXPECT_TRUE(log.Contains("Command function CmdSetReady called on server."));
        EXPECT_EQ(p->setReadyRuns, 0);
    }
    // An object that was never spawned has neither side.
    GameObject* loose = Instantiate(prefab);
    loose->SetActive(true);
    auto* lp = loose->GetComponent<TestNetPlayer>();
    LogCapture log;
    lp->CallRpcShowEmoticon(1);
    EXPECT_TRUE(log.Contains("RPC Function RpcShowEmoticon called on client."));
}

TEST_F(NetLayer, HostAndClientOverLoopbackSpawnCommandCallAndState) {
    StartPair();
    auto hostPlayers = PlayersOf(host->Client(), &host->Server());
    auto clientPlayers = PlayersOf(client->Client());
    TestNetPlayer* hostOwn = LocalPlayer(hostPlayers);
    TestNetPlayer* hostCopyOfClient = OtherPlayer(hostPlayers);
    TestNetPlayer* clientOwn = LocalPlayer(clientPlayers);
    TestNetPlayer* clientCopyOfHost = OtherPlayer(clientPlayers);
    ASSERT_TRUE(hostOwn && hostCopyOfClient && clientOwn && clientCopyOfHost);
    EXPECT_EQ(clientOwn->netId(), hostCopyOfClient->netId());
    EXPECT_EQ(clientCopyOfHost->netId(), hostOwn->netId());
    // Authority: each machine over its own seat only.
    EXPECT_TRUE(hostOwn->hasAuthority());
    EXPECT_FALSE(hostCopyOfClient->hasAuthority());
    EXPECT_TRUE(clientOwn->hasAuthority());
    EXPECT_FALSE(clientCopyOfHost->hasAuthority());
    EXPECT_TRUE(clientOwn->isClient());
    EXPECT_FALSE(clientOwn->isServer());
    EXPECT_EQ(clientOwn->startClient, 1);
    EXPECT_EQ(clientOwn->startLocalPlayer, 1);
    EXPECT_EQ(clientCopyOfHost->startLocalPlayer, 0);

    // Command from the client runs on the host's copy; its replicated result comes back.
    clientOwn->CallCmdEcho("hi", Vector3(3, 0, 0));
    clientOwn->CallCmdSetReady();
    EXPECT_EQ(clientOwn->setReadyRuns, 0);  // not run locally
    ASSERT_TRUE(PumpUntil(engine, [&] { return clientOwn->isReady; }));
    EXPECT_EQ(hostCopyOfClient->setReadyRuns, 1);
    EXPECT_EQ(hostCopyOfClient->echoes, std::vector<std::string>{"hi@3"});

    // A client call from the host runs on both machines.
    hostOwn->CallRpcShowEmoticon(4);
    ASSERT_TRUE(PumpUntil(engine, [&] { return !clientCopyOfHost->emoticons.empty() && !hostOwn->emoticons.empty(); }));
    EXPECT_EQ(clientCopyOfHost->emoticons, std::vector<int>{4});
    EXPECT_EQ(hostOwn->emoticons, std::vector<int>{4});
}

TEST_F(NetLayer, StateIsFlushedBeforeAClientCall) {
    StartPair();
    TestNetPlayer* hostOwn = LocalPlayer(PlayersOf(host->Client(), &host->Server()));
    TestNetPlayer* copy = OtherPlayer(PlayersOf(client->Client()));
    // A long send interval would hold the change back; the call must not overtake it.
    hostOwn->SetSyncVar(hostOwn->isReady, true);
    hostOwn->CallRpcReportReady();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !copy->readySeenByRpc.empty(); }));
    EXPECT_EQ(copy->readySeenByRpc, std::vector<bool>{true});
}

TEST_F(NetLayer, CommandOnAnObjectTheConnectionDoesNotOwnIsDropped) {
    StartPair();
    TestNetPlayer* hostOwn = LocalPlayer(PlayersOf(host->Client(), &host->Server()));
    TestNetPlayer* copyOfHost = OtherPlayer(PlayersOf(client->Client()));
    // The sender refuses without authority...
    {
        LogCapture log;
        copyOfHost->CallCmdSetReady();
        EXPECT_TRUE(log.Contains("no authority"));
    }
    // ...and the host drops a forged one.
    NetworkWriter w;
    w.WritePackedUInt32(TestNetPlayer::kCmdCmdSetReady);
    w.WriteNetId(hostOwn->netId());
    LogCapture log;
    client->Client().Connection()->Send(MsgType::Command, w);
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.Contains("does not own"); }));
    EXPECT_EQ(hostOwn->setReadyRuns, 0);
    EXPECT_FALSE(hostOwn->isReady);
}

TEST_F(NetLayer, NotReadyConnectionsGetNoStateOrCallsUntilReadyAgain) {
    StartPair();
    TestNetPlayer* hostOwn = LocalPlayer(PlayersOf(host->Client(), &host->Server()));
    TestNetPlayer* copy = OtherPlayer(PlayersOf(client->Client()));
    host->Server().SetAllClientsNotReady();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !client->Client().IsReady(); }));
    EXPECT_EQ(client->clientNotReady, 1);
    hostOwn->SetSyncVar(hostOwn->playerId, 5);
    hostOwn->CallRpcShowEmoticon(9);
    engine.RunFor(0.2f);
    for (int i = 0; i < 30; ++i) {
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(copy->playerId, 0);
    EXPECT_TRUE(copy->emoticons.empty());
    // Ready again: the object is sent again, updating state without a second start.
    client->Client().Ready();
    ASSERT_TRUE(PumpUntil(engine, [&] { return copy->playerId == 5; }));
    EXPECT_EQ(copy->startClient, 1);
    EXPECT_EQ(PlayersOf(client->Client()).size(), 2u);
}

TEST_F(NetLayer, WrongSideMessagesAreDroppedWithTheirLogs) {
    StartPair();
    TestNetPlayer* hostOwn = LocalPlayer(PlayersOf(host->Client(), &host->Server()));
    TestNetPlayer* clientOwn = LocalPlayer(PlayersOf(client->Client()));
    LogCapture log;
    // A client call sent to the host.
    NetworkWriter rpc;
    rpc.WritePackedUInt32(TestNetPlayer::kRpcRpcShowEmoticon);
    rpc.WriteNetId(clientOwn->netId());
    rpc.WritePackedInt32(1);
    client->Client().Connection()->Send(MsgType::Rpc, rpc);
    // A command sent to a client.
    NetworkWriter cmd;
    cmd.WritePackedUInt32(TestNetPlayer::kCmdCmdSetReady);
    cmd.WriteNetId(clientOwn->netId());
    for (NetworkConnection* c : host->Server().Connections())
        if (!c->isLocal()) c->Send(MsgType::Command, cmd);
    ASSERT_TRUE(PumpUntil(engine, [&] {
        return log.Contains("RPC RpcShowEmoticon called on server.") && log.Contains("Command CmdSetReady called on client.");
    }));
    EXPECT_TRUE(hostOwn->emoticons.empty());
    EXPECT_EQ(clientOwn->setReadyRuns, 0);
}

TEST_F(NetLayer, MalformedAndTruncatedMessagesAreDroppedAndTheSessionGoesOn) {
    StartPair();
    TestNetPlayer* clientOwn = LocalPlayer(PlayersOf(client->Client()));
    TestNetPlayer* hostCopy = OtherPlayer(PlayersOf(host->Client(), &host->Server()));
    NetworkConnection* toServer = client->Client().Connection();
    LogCapture log;
    struct Bad {
        uint16_t kind;
        std::vector<uint8_t> body;
    };
    const Bad bad[] = {
        {static_cast<uint16_t>(MsgType::Command), {}},                                    // no id
        {static_cast<uint16_t>(MsgType::Command), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // bad packed id
        {static_cast<uint16_t>(MsgType::AddPlayer), {1}},                                  // short
        {static_cast<uint16_t>(MsgType::Hello), {1, 0}},                                   // repeated handshake
        {999, {1, 2, 3}},                                                                  // unknown kind
    };
    for (const Bad& b : bad) toServer->SendBytes(b.kind, b.body.data(), b.body.size());
    // A command whose arguments are cut short.
    NetworkWriter cut;
    cut.WritePackedUInt32(TestNetPlayer::kCmdCmdEcho);
    cut.WriteNetId(clientOwn->netId());
    cut.WriteString("abc");
    cut.WriteFloat(1);
    toServer->Send(MsgType::Command, cut);
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->Server().GetStats().malformed >= 5; }));
    EXPECT_TRUE(hostCopy->echoes.empty());
    // A batch whose last frame runs past its end is cut there.
    for (NetworkConnection* c : host->Server().Connections())
        if (!c->isLocal()) {
            NetworkWriter w;
            w.StartMessage(static_cast<uint16_t>(MsgType::SpawnFinished));
            w.FinishMessage();
            w.WriteUInt16(50);  // a frame header promising 50 bytes that never come
            w.WriteUInt16(static_cast<uint16_t>(MsgType::Rpc));
            host->Server().HandleBatch(c, w.Data().data(), w.Size());
        }
    EXPECT_TRUE(log.Contains("truncated"));
    // The session still works both ways.
    clientOwn->CallCmdEcho("after", Vector3(1, 0, 0));
    ASSERT_TRUE(PumpUntil(engine, [&] { return hostCopy->echoes.size() == 1; }));
    EXPECT_EQ(host->serverDisconnect, 0);
    EXPECT_EQ(client->clientDisconnect, 0);
}

TEST_F(NetLayer, StoppingOurSideRaisesNothingHereAndOneLossThere) {
    StartPair();
    client->StopClient();
    ASSERT_TRUE(PumpUntil(engine, [&] { return host->serverDisconnect == 1; }));
    EXPECT_EQ(client->clientDisconnect, 0);
    EXPECT_EQ(PlayersOf(host->Client(), &host->Server()).size(), 1u);  // the lost seat's player is gone
    engine.RunFor(0.2f);
    EXPECT_EQ(host->serverDisconnect, 1);

    // The other way round: the host stops, the client hears once.
    client->networkPort = host->ListeningPort();
    ASSERT_TRUE(client->StartClient());
    ASSERT_TRUE(PumpUntil(engine, [&] { return PlayersOf(client->Client()).size() == 2; }));
    host->StopHost();
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->clientDisconnect == 1; }));
    EXPECT_EQ(host->serverDisconnect, 1);
    EXPECT_TRUE(PlayersOf(client->Client()).empty());  // the default handling stopped the client
}

TEST_F(NetLayer, ClassHandshakeRefusesAPeerWithOtherClasses) {
    auto* m = MakeManager("Host");
    m->serverListens = true;
    m->networkPort = 0;
    ASSERT_TRUE(m->StartHost());
    std::string error;
    auto raw = CreateEnetClientTransport("127.0.0.1", m->ListeningPort(), TransportSettings{}, &error);
    ASSERT_TRUE(raw) << error;
    LogCapture log;
    std::vector<TransportEvent> ev;
    bool sent = false, closed = false;
    PumpUntil(engine, [&] {
        ev.clear();
        raw->Poll(ev);
        for (auto& e : ev) {
            if (e.type == TransportEvent::Type::Connected) {
                NetworkWriter w;
                w.StartMessage(static_cast<uint16_t>(MsgType::Hello));
                w.WriteUInt16(kNetProtocolVersion);
                w.WriteCount(1);
                w.WriteString("AIPlayer:0");
                w.FinishMessage();
                raw->Send(e.link, w.Data().data(), w.Size());
                raw->Flush();
                sent = true;
            }
            if (e.type == TransportEvent::Type::Disconnected) closed = true;
        }
        return closed;
    });
    EXPECT_TRUE(sent);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log.Contains("networked classes differ"));
    EXPECT_EQ(m->serverConnect, 1);  // only the local client was accepted
}

TEST_F(NetLayer, ClientToNobodyReportsOneDisconnect) {
    auto* m = MakeManager("Lonely");
    m->transportSettings.timeoutMs = 500;
    m->networkPort = 1;  // nothing listens there
    ASSERT_TRUE(m->StartClient());
    ASSERT_TRUE(PumpUntil(engine, [&] { return m->clientDisconnect == 1; }, 8));
    engine.RunFor(0.1f);
    EXPECT_EQ(m->clientDisconnect, 1);
    EXPECT_EQ(m->clientConnect, 0);
}

TEST_F(NetLayer, SeveralBehavioursPerObjectSceneObjectsAndDestroy) {
    StartPair();
    GameObject* seatPrefab = MakeSeatTemplate();
    NetworkClient::RegisterPrefab(seatPrefab);
    // Spawned with the client's connection as owner.
    NetworkConnection* toClient = nullptr;
    for (NetworkConnection* c : host->Server().Connections())
        if (!c->isLocal()) toClient = c;
    ASSERT_TRUE(toClient);
    GameObject* seat = Instantiate(seatPrefab);
    seat->SetActive(true);
    auto* golfer = seat->GetComponent<TestNetGolfer>();
    auto* player = seat->GetComponent<TestNetPlayer>();
    golfer->SetSyncVar(golfer->playerId, 1);
    ASSERT_TRUE(host->Server().SpawnWithClientAuthority(seat, toClient));
    EXPECT_FALSE(golfer->hasAuthority());
    NetworkInstanceId seatId = golfer->netId();
    NetworkIdentity* copyId = nullptr;
    ASSERT_TRUE(PumpUntil(engine, [&] { return (copyId = client->Client().FindLocalObject(seatId)) != nullptr; }));
    auto* copyGolfer = copyId->GetGameObject()->GetComponent<TestNetGolfer>();
    auto* copyPlayer = copyId->GetGameObject()->GetComponent<TestNetPlayer>();
    EXPECT_EQ(copyGolfer->playerId, 1);  // initial state
    EXPECT_TRUE(copyGolfer->hasAuthority());
    EXPECT_FALSE(copyGolfer->isLocalPlayer());
    // State of the second behaviour only, and a call that reaches the right component.
    golfer->SetSyncVar(golfer->playerId, 2);
    player->SetSyncVar(player->playerId, 9);
    golfer->CallRpcSetShooting();
    ASSERT_TRUE(PumpUntil(engine, [&] { return copyGolfer->shootings == 1; }));
    EXPECT_EQ(copyGolfer->playerId, 2);
    EXPECT_EQ(copyPlayer->playerId, 9);
    EXPECT_TRUE(copyPlayer->emoticons.empty());

    // Scene objects: the same scene id on each machine binds the client's own object.
    // (Both machines share one scene here, so the client's object is built after the host spawned.)
    GameObject* hostScene = GameObject::Create("Flag-host");
    hostScene->AddComponent<NetworkIdentity>()->SetSceneId(NetworkSceneId(77));
    auto* hostFlag = hostScene->AddComponent<TestNetPlayer>();
    hostFlag->SetSyncVar(hostFlag->playerId, 42);
    ASSERT_TRUE(host->Server().SpawnObjects());
    GameObject* clientScene = GameObject::Create("Flag-client");
    clientScene->AddComponent<NetworkIdentity>()->SetSceneId(NetworkSceneId(77));
    auto* clientFlag = clientScene->AddComponent<TestNetPlayer>();
    ASSERT_TRUE(PumpUntil(engine, [&] { return clientFlag->playerId == 42; }));
    EXPECT_EQ(clientFlag->netId(), hostFlag->netId());
    EXPECT_TRUE(hostFlag->hasAuthority());  // server authority for a scene object
    EXPECT_FALSE(clientFlag->hasAuthority());

    // Destroying on the host removes the copy.
    Ref<GameObject> copyRef(copyId->GetGameObject());
    host->Server().Destroy(seat);
    ASSERT_TRUE(PumpUntil(engine, [&] { return !copyRef; }));
    EXPECT_EQ(client->Client().FindLocalObject(seatId), nullptr);
}

namespace {
// Leaves the game from inside the lost-client callback, as the game's return home does.
class StopOnLossManager : public CountingManager {
public:
    void OnServerDisconnect(NetworkConnection* c) override {
        CountingManager::OnServerDisconnect(c);
        StopHost();
    }
};
}  // namespace

TEST_F(NetLayer, StoppingTheHostFromInsideCallbacksIsSafe) {
    // From the lost-client callback.
    auto* go = GameObject::Create("StopHost");
    auto* h = go->AddComponent<StopOnLossManager>();
    h->playerPrefab = Ref<GameObject>(prefab);
    h->serverListens = true;
    h->networkPort = 0;
    ASSERT_TRUE(h->StartHost());
    client = MakeManager("Client");
    client->networkPort = h->ListeningPort();
    ASSERT_TRUE(client->StartClient());
    ASSERT_TRUE(PumpUntil(engine, [&] { return PlayersOf(client->Client()).size() == 2; }));
    client->StopClient();
    ASSERT_TRUE(PumpUntil(engine, [&] { return h->serverDisconnect == 1; }));
    EXPECT_FALSE(h->IsNetworkActive());

    // From inside a command handled in the middle of a batch.
    StartPair();
    TestNetPlayer* clientOwn = LocalPlayer(PlayersOf(client->Client()));
    TestNetPlayer::echoHook = [this](const std::string&) { host->StopHost(); };
    clientOwn->CallCmdEcho("stop", Vector3(0, 0, 0));
    clientOwn->CallCmdSetReady();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !host->IsNetworkActive(); }));
    TestNetPlayer::echoHook = nullptr;
    ASSERT_TRUE(PumpUntil(engine, [&] { return client->clientDisconnect == 1; }));
}
