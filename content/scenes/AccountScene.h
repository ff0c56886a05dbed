#pragma once
// The account's part of "MainScene": the player store with its scene data (rank tiers, map
// tables, default pictures and frames), the login screen with its popup and manager, and the
// home screen with its side menus and popups.
#include "engine/core/GameObject.h"

namespace golf {
class MainScreenGroup;
class UIBase;
}

namespace golf::content {

// The store's object "PlayerData" (a root object that survives scene loads).
engine::GameObject* MakePlayerData();
// The "login" screen: the login popup, drawn over the start-up logo, and the login manager.
UIBase* MakeLoginScreen(engine::GameObject* parent);

}  // namespace golf::content
