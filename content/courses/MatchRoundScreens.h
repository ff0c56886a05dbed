#pragma once
// The match screens of a course scene: the result screen ("reward"), the ball list ("ballList")
// and the emoticon panel ("emoticon"), with their links to the round, the seats and the player
// store, and the view the seats' ball-list and emoticon messages reach.
namespace golf {
class ScreenGroup;
}
namespace engine {
class GameObject;
}

namespace golf::content {

void AddMatchRoundScreens(ScreenGroup* screens, engine::GameObject* group);

}  // namespace golf::content
