// Relay answers that arrive when no search runs (after a leave, a stop or a restart) start
// nothing: no join, no host, no client.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkConnection.h"
#include "game/network/NetworkManager.h"

namespace golf {
namespace {

TEST(MatchState, AnswersOutsideASearchStartNothing) {
    engine::Engine engine;
    auto* nm = engine::GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
    engine::RoomSnapshot waiting;
    waiting.networkId = 7;
    waiting.size = 2;
    waiting.currentSize = 1;
    engine::MatchInfo info;
    info.networkId = 7;
    info.nodeId = 2;
    info.hostNodeId = 1;

    nm->OnMatchList(true, "", {waiting});
    EXPECT_EQ(nm->matchMaker(), nullptr) << "a stale list asked the relay to join a room";
    nm->OnMatchCreate(true, "", info);
    EXPECT_FALSE(nm->ServerActive()) << "a stale created room was hosted";
    nm->OnMatchJoined(true, "", info);
    EXPECT_FALSE(nm->ClientActive()) << "a stale joined room started a client";
    EXPECT_EQ(nm->NetworkState(), NetworkManager::ENetworkState::Main);
    EXPECT_EQ(nm->GameType(), EGameType::None);
}

// A search carries a generation: answers to the requests of an earlier search (one left with
// back, stopped or started over) are ignored, while the same answer for the running search is
// acted on.
TEST(MatchState, AnswersOfAnEarlierSearchAreIgnored) {
    engine::Engine engine;
    auto* nm = engine::GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
    nm->matchRequestTimeoutMs = 60000;  // no relay listens: nothing may answer by itself
    nm->matchPort = 1;
    std::vector<std::string> rooms;
    nm->matchObservers.onRoom = [&](const std::string& what, const std::string&) { rooms.push_back(what); };
    engine::RoomSnapshot waiting;
    waiting.networkId = 7;
    waiting.size = 2;
    waiting.currentSize = 1;
    engine::MatchInfo info;
    info.networkId = 7;
    info.nodeId = 2;
    info.hostNodeId = 1;

    nm->StartGameplay(EGameType::QuickMatch, EModeType::Multiplay, ERuleType::AddOn, "", "");
    ASSERT_EQ(nm->NetworkState(), NetworkManager::ENetworkState::Pregame);
    const int first = nm->SearchGeneration();
    nm->Disconnect();  // back: the search ends
    nm->StartGameplay(EGameType::QuickMatch, EModeType::Multiplay, ERuleType::AddOn, "", "");
    ASSERT_EQ(nm->NetworkState(), NetworkManager::ENetworkState::Pregame);
    ASSERT_NE(nm->SearchGeneration(), first);

    nm->OnRoomListAnswer(first, true, "", {waiting});
    EXPECT_TRUE(rooms.empty()) << "a list of the earlier search was acted on";
    nm->OnRoomCreatedAnswer(first, false, true, "", info);
    EXPECT_FALSE(nm->ServerActive()) << "a room created for the earlier search was hosted";
    nm->OnRoomJoinedAnswer(first, true, "", info);
    EXPECT_FALSE(nm->ClientActive()) << "a room joined for the earlier search started a client";
    EXPECT_EQ(nm->NetworkState(), NetworkManager::ENetworkState::Pregame);

    // The same list for the running search is read.
    nm->OnRoomListAnswer(nm->SearchGeneration(), true, "", {waiting});
    EXPECT_EQ(rooms, std::vector<std::string>{"list"});
}

// The host of a match has one seat for another machine: the first remote connection stays, a
// second one is closed before it gets a player.
TEST(MatchState, AHostKeepsOneRemoteConnectionAndClosesTheNext) {
    engine::Engine engine;
    auto* nm = engine::GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
    nm->matchRequestTimeoutMs = 60000;
    nm->matchPort = 1;
    nm->StartGameplay(EGameType::QuickMatch, EModeType::Multiplay, ERuleType::AddOn, "", "");
    ASSERT_TRUE(nm->StartHost());
    auto remotes = [&] {
        int n = 0;
        for (auto* c : nm->Server().Connections())
            if (c != nm->Server().LocalConnection()) ++n;
        return n;
    };
    engine::NetworkConnection* first = nm->Server().AcceptDetachedForTests();
    nm->OnServerConnect(first);
    EXPECT_EQ(remotes(), 1);
    engine::NetworkConnection* second = nm->Server().AcceptDetachedForTests();
    nm->OnServerConnect(second);
    EXPECT_EQ(remotes(), 1) << "a second remote connection was kept";
    const auto all = nm->Server().Connections();
    EXPECT_NE(std::find(all.begin(), all.end(), first), all.end()) << "the first connection was closed";
}

// A pause outside a running round (here: a search) only tells the backend; the link stays and
// coming back reports the player idle again.
TEST(MatchState, APauseOutsideARunningMatchKeepsTheLink) {
    engine::Engine engine;
    auto* nm = engine::GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
    nm->matchRequestTimeoutMs = 60000;
    nm->matchPort = 1;
    std::vector<EPresence> presence;
    nm->matchObservers.onPresence = [&](EPresence p) { presence.push_back(p); };
    nm->StartGameplay(EGameType::QuickMatch, EModeType::Multiplay, ERuleType::AddOn, "", "");
    ASSERT_TRUE(nm->StartHost());
    presence.clear();
    engine.SendApplicationPause(true);
    EXPECT_TRUE(nm->ServerActive());
    EXPECT_FALSE(nm->IsLeaving());
    engine.SendApplicationPause(false);
    EXPECT_EQ(presence, (std::vector<EPresence>{EPresence::Pause, EPresence::Idle}));
}

}  // namespace
}  // namespace golf
