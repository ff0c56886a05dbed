#pragma once
// The matchmaking screen of "MainScene" ("match"), its links to the player store and the network
// manager, and what both match screens show of the pot.
#include <string>

#include "engine/core/GameObject.h"

namespace golf {
class MainScreenGroup;
class UIHome;
class UIMatch;
}  // namespace golf

namespace golf::content {

// Adds the screen to the group (hidden until a match starts) with the link that lets the
// network manager hand over the opponent.
UIMatch* AddMatchScreen(MainScreenGroup* group, engine::GameObject* groupObject, UIHome* home);
// The coins a match on this tee pays its winner: the map row's reward, the backend's pot; twice
// the entry fee on a map whose stake is set per game (its row carries no reward).
int MatchPotOf(const std::string& teeName);

}  // namespace golf::content
