#pragma once
// The match screens of a course scene: the result screen ("reward"), the ball list ("ballList")
// and the emoticon panel ("emoticon"), with their links to the round, the seats and the player
// store, and the view the seats' ball-list and emoticon messages reach.
#include "game/ui/BallList.h"

namespace golf {
class GameHUD;
class ScreenGroup;
}
namespace engine {
class GameObject;
}

namespace golf::content {

void AddMatchRoundScreens(ScreenGroup* screens, engine::GameObject* group);
// The ball list's links for the ball's use at the shot: the game type of the network manager, the
// inventory's owned balls and their use through the backend, the opponent told through this
// machine's seat, the use reported to the match's observers.
void LinkBallUse(UIBallList::Links& links);
// The HUD panel's picture and frame of a seat's player: this machine's own from the player store,
// the opponent's from its profile (its downloaded picture, shown when it comes if not yet here).
void ShowSeatPicture(GameHUD& hud, int panel, bool own);

}  // namespace golf::content
