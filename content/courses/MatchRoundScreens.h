#pragma once
// The match screens of a course scene: the result screen ("reward"), with its links to the round,
// the seats and the player store.
namespace golf {
class ScreenGroup;
}
namespace engine {
class GameObject;
}

namespace golf::content {

void AddMatchRoundScreens(ScreenGroup* screens, engine::GameObject* group);

}  // namespace golf::content
