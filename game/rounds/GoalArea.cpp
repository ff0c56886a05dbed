/*
 * Turns a ball entering or leaving the target volume into goal effects and an in/out report
 * through onFieldIn. The trigger callbacks pass on only colliders tagged "Ball", and both
 * reactions then ask Counts before they touch an effect or report anything. Unset effects are
 * skipped, so a goal may carry just some of them.
 */
#include "game/rounds/GoalArea.h"

#include "engine/core/Log.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/SoundManager.h"
#include "game/rounds/GameManager.h"

namespace golf {

void GoalArea::ResetEffect() {
    SetFieldAroundEffectActive(false);
    SetConfettiEffectActive(false);
    SetFloatingCoinEffectActive(false);
}

void GoalArea::SetConfettiEffectPosition(const engine::Vector3& position) {
    if (isNotConfettiEffectPosition || !confettiEffect) return;
    confettiEffect->GetTransform()->SetPosition(position);
}

// Without a round controller any non-null object counts; with one, the object needs a GolfBall
// component that is the round's current ball.
bool GoalArea::Counts(engine::GameObject* ball) {
    if (!ball) return false;
    GameManager* gm = GameManager::Instance();
    if (!gm) return true;
    auto* b = ball->GetComponent<GolfBall>();
    return b && gm->IsCurrentBall(b);
}

void GoalArea::OnBallEnter(engine::GameObject* ball) {
    if (!Counts(ball)) return;
    SetFloatingCoinEffectActive(false);
    SetFieldAroundEffectActive(true);
    // This flag gates the confetti as well as the sounds. The confetti is moved before it is
    // switched on, so it starts 3 units above the ball.
    if (isPlayEffectSound) {
        SoundManager::Instance()->PlaySound(std::vector<std::string>{"PerfectScream", "ShotoutSuccess"});
        SetConfettiEffectPosition(ball->GetTransform()->Position() + engine::Vector3::up() * 3.0f);
        SetConfettiEffectActive(true);
    }
    if (onFieldIn) onFieldIn(true);
}

void GoalArea::OnBallExit(engine::GameObject* ball) {
    if (!Counts(ball)) return;
    SetFieldAroundEffectActive(false);
    ResetEffect();
    if (onFieldIn) onFieldIn(false);
}

void GoalArea::OnTriggerEnter(const engine::Collision& c) {
    if (c.tag == "Ball") OnBallEnter(c.gameObject.Get());
}

void GoalArea::OnTriggerExit(const engine::Collision& c) {
    if (c.tag == "Ball") OnBallExit(c.gameObject.Get());
}

void GoalArea::RemapRefs(const engine::CloneMap& map) {
    map.Remap(fieldAroundEffect);
    map.Remap(floatingCoinEffect);
    map.Remap(confettiEffect);
}

}  // namespace golf
