#pragma once
// The account's part of "MainScene": the player store with its scene data (rank tiers, map
// tables, default pictures and frames), the login screen with its popup and manager, and the
// home screen with its side menus and popups.
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace golf {
class MainScreenGroup;
class NetworkManager;
class UIBase;
class UIHome;
class UISideMenuTop;
class UISideMenuBottom;
}

namespace golf::content {

// The store's object "PlayerData" (a root object that survives scene loads).
engine::GameObject* MakePlayerData();
// The "login" screen: the login popup, drawn over the start-up logo, and the login manager.
UIBase* MakeLoginScreen(engine::GameObject* parent);
// The home screen ("home") with its boxes, play buttons and map panels.
UIHome* MakeHomeScreen(engine::GameObject* parent);
// A screen beside home ("bag", "shop", "leaderboard") at x; its content comes with its own screen.
UIBase* MakeSideScreen(engine::GameObject* parent, const std::string& id, const std::string& title,
                       const std::string& line, float x);
UISideMenuTop* MakeTopBar(engine::GameObject* parent);
UISideMenuBottom* MakeBottomBar(engine::GameObject* parent, const std::vector<UIBase*>& screens);
// The seats' player-store services and the home screen's game start, for the current engine.
void InstallAccountLinks();
// The network manager of the whole run (made with the home scene the first time, the live one
// afterwards), with its lasting seat template.
NetworkManager* MakeNetworkManager();
// The options, profile and friend-match popups and the advert placeholder.
void AddAccountPopups(engine::GameObject* popups, MainScreenGroup* group, UISideMenuTop* top, UIHome* home);

}  // namespace golf::content
