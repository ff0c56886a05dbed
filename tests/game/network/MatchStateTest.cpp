// Relay answers that arrive when no search runs (after a leave, a stop or a restart) start
// nothing: no join, no host, no client.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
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

}  // namespace
}  // namespace golf
