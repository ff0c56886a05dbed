/*
 * Calls three accessors for their side effect alone: a first call creates the system.
 */
#include "game/ui/UiSystems.h"

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"

namespace golf {

void EnsureUiSystems() {
    engine::Input::Get();
    engine::TweenSystem::Get();
    engine::AnimatorSystem::Get();
}

}  // namespace golf
