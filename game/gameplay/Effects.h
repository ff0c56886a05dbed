#pragma once
// Small visual services of the course and the screens: effects shown by id and hidden after their
// lifetime, self-hiding particle timers, texture scrolling, and relays of animation events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Sprite.h"
#include "game/core/Singleton.h"

namespace golf {

class EffectBase : public engine::CloneableComponent<EffectBase> {
public:
    std::string id;  // the name the effect is shown by
    float Duration() const { return duration_; }
    void SetDuration(float d) { duration_ = d; }
    engine::ParticleSystem* Particle() const { return particle_.Get(); }
    void Initialize();

private:
    float duration_ = 0;
    engine::Ref<engine::ParticleSystem> particle_;
};

class EffectManager : public SingletonComponent<EffectManager> {
public:
    std::vector<engine::Ref<EffectBase>> effects;
    std::vector<engine::Ref<EffectBase>> deleteEffects;  // shown, waiting to be hidden, oldest first
    bool bLoop = false;

    void Start() override;
    EffectBase* GetParticle(const std::string& id) const;
    // Shows the effect; null when it is unknown or already shown.
    EffectBase* Show(const std::string& id);
    void AddEffect(EffectBase* e) { effects.emplace_back(e); }

private:
    engine::Routine WaitForEnable();
};

class ParticleTimerDeActive : public engine::CloneableComponent<ParticleTimerDeActive> {
public:
    float duration = 0;
    engine::Ref<engine::ParticleSystem> particleSystem;
    engine::Event<> OnStart;
    engine::Event<> OnComplete;
    float ElapsedTime = 0;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnClickComplete();
};

class TextureMover : public engine::CloneableComponent<TextureMover> {
public:
    enum class MovementDirection { TowardsCenter = 0, AwayFromCenter = 1, PingPong = 2 };
    MovementDirection movementDirection = MovementDirection::TowardsCenter;
    float movementSpeed = 1.0f;
    float pingPongRange = 0.45f;
    float pingPongOffset = 0.25f;

    void Start() override;
    void Update() override;
    // The offset at a moment of the app's time.
    float OffsetAt(double timeSinceStart) const;
    // The material it scrolls: its own copy of the MeshRenderer's, so that objects sharing a
    // material do not scroll each other's texture. Null while the renderer has none.
    engine::Material* OwnMaterial() const { return own_.get(); }
    // A copy of the object makes its own copy of the material again.
    void RemapRefs(const engine::CloneMap&) override { own_.reset(); }

private:
    std::shared_ptr<engine::Material> own_;
};

// Relays the animation events of a clip ("OnAnimEvent", "OnAnimEvent2", "OnAnimEvent3",
// "OnAnimNotify" with its int parameter) to callbacks that screens bind.
class AnimNotify : public engine::CloneableComponent<AnimNotify>, public engine::IAnimationEventReceiver {
public:
    std::vector<std::function<void()>> listOnEvent;

    void Setup(std::function<void()> onAction0);
    void Setup(std::function<void()> onAction0, std::function<void()> onAction1);
    void Setup(std::vector<std::function<void()>> listOnAction);
    void OnAnimEvent() { OnAnimNotify(0); }
    void OnAnimEvent2() { OnAnimNotify(1); }
    void OnAnimEvent3() { OnAnimNotify(2); }
    void OnAnimNotify(int index);
    void OnAnimationEvent(const engine::AnimationEvent& e) override;
};

class AnimationEvent_MORVANE : public engine::CloneableComponent<AnimationEvent_MORVANE>,
                               public engine::IAnimationEventReceiver {
public:
    engine::Event<> OnComplete;
    void EndAnimationEvent() { OnComplete.Invoke(); }
    void OnAnimationEvent(const engine::AnimationEvent& e) override;
};

// Registry of ball pictures, materials and trail templates by the catalog's "imagename".
class BallImageList : public SingletonComponent<BallImageList> {
public:
    std::vector<std::shared_ptr<engine::Sprite>> ballSprites;
    std::vector<std::shared_ptr<engine::Material>> ballMaterial;
    std::vector<engine::Ref<engine::GameObject>> listBallFX;
    std::shared_ptr<engine::Sprite> initBallSprite;

    std::shared_ptr<engine::Sprite> GetBallImage(const std::string& imageName) const;
    std::shared_ptr<engine::Material> GetBallMaterial(const std::string& matName) const;
    engine::GameObject* GetBallFXObject(const std::string& name) const;

protected:
    void Awake() override;
};

}  // namespace golf
