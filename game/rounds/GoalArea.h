#pragma once
// The target of the desert highway: a trigger volume that reports whether a ball is inside it and
// shows the goal effects. Only the round's current ball counts (a resting ball of an earlier turn
// rolling in when hit does not).
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace golf {

class GolfBall;

class GoalArea : public engine::CloneableComponent<GoalArea> {
public:
    engine::Ref<engine::GameObject> fieldAroundEffect;
    engine::Ref<engine::GameObject> floatingCoinEffect;
    engine::Ref<engine::GameObject> confettiEffect;
    bool isNotConfettiEffectPosition = false;
    bool isPlayEffectSound = true;
    std::function<void(bool)> onFieldIn;

    void Setup(std::function<void(bool)> onField) { onFieldIn = std::move(onField); }
    void ResetEffect();
    void SetFieldAroundEffectActive(bool value) { SetActive(fieldAroundEffect, value); }
    void SetConfettiEffectActive(bool value) { SetActive(confettiEffect, value); }
    void SetFloatingCoinEffectActive(bool value) { SetActive(floatingCoinEffect, value); }
    void SetConfettiEffectPosition(const engine::Vector3& position);

    // The reactions to a ball; the trigger callbacks call them for colliders tagged "Ball".
    void OnBallEnter(engine::GameObject* ball);
    void OnBallExit(engine::GameObject* ball);

    void OnTriggerEnter(const engine::Collision& c) override;
    void OnTriggerExit(const engine::Collision& c) override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    static void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
        if (go) go->SetActive(value);
    }
    static bool Counts(engine::GameObject* ball);
};

}  // namespace golf
