#pragma once
// The match screens of a course scene: the result screen ("reward"), the ball list ("ballList")
// and the emoticon panel ("emoticon"), with their links to the round, the seats and the player
// store, and the view the seats' ball-list and emoticon messages reach.
#include "game/ui/BallList.h"

namespace golf {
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

}  // namespace golf::content
