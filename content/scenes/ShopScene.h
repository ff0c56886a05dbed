#pragma once
// The shop subsystem's part of "MainScene": the reward-box screen, the slot detail popup, and the
// home screen's box widgets (the free box, four reward-box slots, the reward-point box).
#include "engine/core/GameObject.h"

namespace golf {
class MainScreenGroup;
class RewardBoxScreen;
}

namespace golf::content {

// Builds the reward-box screen (before the group's popups, so popups draw over it), the slot
// detail popup and the box widgets on the screen object `home`, each in the place of the home
// screen's stand-in of the same name ("Slot1".."Slot4", "FreeBox", "RewardPointBox"); registers
// the screen and the popup with `group`.
void AddRewardBoxScreens(MainScreenGroup* group, engine::GameObject* groupObject, engine::GameObject* home);

// A reward-box screen of its own for another screen group (a course's in-game group); the
// caller registers it with the group.
RewardBoxScreen* AddRewardBoxScreen(engine::GameObject* groupObject);

// Fills the screen "bag" of the group with the bag list and adds the item and level-up popups.
void AddBagScreen(engine::GameObject* groupObject);

// Fills the screen "leaderboard" of the group with the board tabs and the leaderboard list.
void AddLeaderboardScreen(engine::GameObject* groupObject);

// Fills the screen "shop" of the group with its card pages (deals, balls, coins) and adds the
// popups the cards open.
void AddShopScreen(engine::GameObject* groupObject);

}  // namespace golf::content
