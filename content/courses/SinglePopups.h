#pragma once
// The course scenes' popups: the common error popup of every course, and the start and end
// screens of a single-play game (the rule popup, the warm-up's end popup, the challenge maps'
// time-out popup and the reward-box screen), hooked into the single-play flow.
#include "engine/core/GameObject.h"

namespace golf {
class ScreenGroup;
}

namespace golf::content {

// Adds the common error popup to a course's in-game screen group.
void AddCourseErrorPopup(ScreenGroup* screens, engine::GameObject* group);

// Adds the single-play popups and the reward-box screen to the in-game group of the active scene
// and installs them as the screens of the single-play flow.
void AddSinglePlayScreens();

}  // namespace golf::content
