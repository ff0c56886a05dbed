/*
 * Shows and hides timed visual effects, scrolls textures, relays animation events and looks up
 * ball assets by name. EffectManager gathers and hides the effects in Start; Show then activates
 * one and queues it in deleteEffects, which a single WaitForEnable routine empties from the front.
 * ParticleTimerDeActive instead counts its own time in Update and hides itself. The other classes
 * work independently of these: TextureMover moves a private material copy, and the animation
 * relays turn event names into callbacks.
 */
#include "game/gameplay/Effects.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"

namespace golf {

using engine::Log;

// Without a particle system the duration stays as it was, 0 or the value given to SetDuration.
void EffectBase::Initialize() {
    particle_ = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
    if (particle_) duration_ = particle_->startLifetime;
}

void EffectManager::Start() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return;
    for (engine::Component* c : e->AllComponents()) {
        auto* effect = dynamic_cast<EffectBase*>(c);
        if (!effect || !effect->IsAlive() || !effect->GetGameObject()->ActiveInHierarchy()) continue;
        bool known = false;
        for (auto& r : effects) known = known || r.Get() == effect;
        if (!known) effects.emplace_back(effect);
    }
    for (auto& r : effects) {
        if (!r) continue;
        r->Initialize();
        r->GetGameObject()->SetActive(false);
    }
}

EffectBase* EffectManager::GetParticle(const std::string& id) const {
    for (const auto& r : effects)
        if (r && r->id == id) return r.Get();
    Log::Error(GetGameObject()->Name() + " : Find not '" + id + "' effect class");
    return nullptr;
}

EffectBase* EffectManager::Show(const std::string& id) {
    EffectBase* e = GetParticle(id);
    if (!e || e->GetGameObject()->ActiveSelf()) return nullptr;
    e->GetGameObject()->SetActive(true);
    deleteEffects.emplace_back(e);
    // A running routine picks up the new entry itself, as it loops until the queue is empty.
    if (!bLoop) StartRoutine(WaitForEnable());
    return e;
}

// The waits run one after another, not side by side: effects of 1 and 2 seconds shown together are
// hidden after about 1 and 3 seconds.
engine::Routine EffectManager::WaitForEnable() {
    bLoop = true;
    while (!deleteEffects.empty()) {
        engine::Ref<EffectBase> first = deleteEffects.front();
        co_await engine::WaitForSeconds(first ? first->Duration() : 0.0f);
        if (first) first->GetGameObject()->SetActive(false);
        if (!deleteEffects.empty()) deleteEffects.erase(deleteEffects.begin());
    }
    bLoop = false;
}

void ParticleTimerDeActive::Start() {
    // Emission time plus one lifetime, so that the particles emitted last can still play out: 2
    // and 0.5 give 2.5 seconds.
    if (particleSystem) duration = particleSystem->duration + particleSystem->startLifetime;
    ElapsedTime = 0;
}

void ParticleTimerDeActive::OnEnable() {
    ElapsedTime = 0;
    OnStart.Invoke();
}

void ParticleTimerDeActive::Update() {
    ElapsedTime += engine::Time::DeltaTime();
    if (ElapsedTime >= duration) OnClickComplete();
}

void ParticleTimerDeActive::OnClickComplete() {
    ElapsedTime = 0;
    GetGameObject()->SetActive(false);
    OnComplete.Invoke();
}

void ParticleTimerDeActive::OnDisable() {
    // When only a parent was hidden, this object's own flag is still set; clearing it keeps the
    // object from reappearing with the parent.
    if (GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(false);
}

void TextureMover::Start() {
    if (movementDirection == MovementDirection::AwayFromCenter) movementSpeed = -std::fabs(movementSpeed);
    else if (movementDirection == MovementDirection::TowardsCenter) movementSpeed = std::fabs(movementSpeed);
}

// PingPong swings around pingPongOffset: the default range 0.45 and offset 0.25 give -0.2 to 0.7.
// The other directions move steadily with time, their sign fixed in Start.
float TextureMover::OffsetAt(double t) const {
    float a = static_cast<float>(t) * movementSpeed;
    if (movementDirection == MovementDirection::PingPong) a = std::sin(a) * pingPongRange + pingPongOffset;
    return a;
}

void TextureMover::Update() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->material) return;
    // True on the first update, and again once the renderer is given another material, which is
    // then copied in turn.
    if (renderer->material != own_) {
        own_ = std::make_shared<engine::Material>(*renderer->material);
        renderer->material = own_;
    }
    own_->mainTextureOffset = engine::Vector2{0, OffsetAt(engine::Time::TimeSinceStart())};
}

void AnimNotify::Setup(std::function<void()> onAction0) { listOnEvent = {std::move(onAction0)}; }
void AnimNotify::Setup(std::function<void()> a0, std::function<void()> a1) { listOnEvent = {std::move(a0), std::move(a1)}; }
void AnimNotify::Setup(std::vector<std::function<void()>> list) { listOnEvent = std::move(list); }

void AnimNotify::OnAnimNotify(int index) {
    if (index < 0 || index >= static_cast<int>(listOnEvent.size())) return;
    auto& fn = listOnEvent[static_cast<size_t>(index)];
    if (fn) fn();
}

void AnimNotify::OnAnimationEvent(const engine::AnimationEvent& e) {
    if (e.functionName == "OnAnimEvent") OnAnimEvent();
    else if (e.functionName == "OnAnimEvent2") OnAnimEvent2();
    else if (e.functionName == "OnAnimEvent3") OnAnimEvent3();
    else if (e.functionName == "OnAnimNotify") OnAnimNotify(e.intParameter);
}

void AnimationEvent_MORVANE::OnAnimationEvent(const engine::AnimationEvent& e) {
    if (e.functionName == "EndAnimationEvent") EndAnimationEvent();
}

void BallImageList::Awake() {
    SingletonComponent<BallImageList>::Awake();
    // Checked after the base Awake, so that a duplicate is not kept across scene loads.
    if (GetGameObject()->Destroyed() || IsDuplicate()) return;
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
}

std::shared_ptr<engine::Sprite> BallImageList::GetBallImage(const std::string& imageName) const {
    if (imageName.empty()) return nullptr;
    for (const auto& s : ballSprites)
        if (s && s->name == imageName) return s;
    return nullptr;
}

std::shared_ptr<engine::Material> BallImageList::GetBallMaterial(const std::string& matName) const {
    if (matName.empty()) return nullptr;
    for (const auto& m : ballMaterial)
        if (m && m->name == matName) return m;
    return nullptr;
}

// Returns the listed object itself, not a copy, so a change made to it shows up in later lookups.
engine::GameObject* BallImageList::GetBallFXObject(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& o : listBallFX)
        if (o && o->Name() == name) return o.Get();
    return nullptr;
}

}  // namespace golf
