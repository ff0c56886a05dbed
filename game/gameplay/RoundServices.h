#pragma once
// What the golfer, its touch relay and the ball need of the round controller and the seats above
// them. The round controller implements IGolferRound; the ball's network relay implements
// IShotRelay. Both are found on the current engine's objects, so two engines share nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "game/core/GameTypes.h"
#include "game/network/MatchRecords.h"

namespace golf {

class Golfer;
class GolfBall;

// A handle kept by one engine: a system of the engine holds it, so nothing is process-wide.
template <class T>
class EngineSlot : public engine::System {
public:
    engine::Ref<engine::Component> ref;
    static engine::Ref<engine::Component>* Of() {
        engine::Engine* e = engine::Engine::Current();
        return e ? &e->GetOrAddSystem<EngineSlot<T>>()->ref : nullptr;
    }
};

// The first live component of the current engine that is a T (a class or an interface),
// remembered until its object goes.
template <class T>
T* FindCached() {
    auto* slot = EngineSlot<T>::Of();
    if (!slot) return nullptr;
    if (auto* c = slot->Get(); c && c->IsAlive())
        if (T* t = dynamic_cast<T*>(c)) return t;
    T* found = engine::FindObjectOfType<T>();
    if (auto* comp = dynamic_cast<engine::Component*>(found)) *slot = engine::Ref<engine::Component>(comp);
    else slot->Reset();
    return found;
}

class IGolferRound {
public:
    virtual ~IGolferRound() = default;
    virtual EGameState GameState() const = 0;
    bool IsPlayReady() const { return GameState() == EGameState::Ready; }
    virtual float CurrentTimer() const = 0;
    virtual engine::Vector3 WindVector() const = 0;
    virtual void SetDicSyncData(const std::string& key, const std::string& value) = 0;
    virtual void AddGolfer(Golfer* golfer) = 0;
    // The golfer whose turn it is (commands of any other golfer are dropped by the host).
    virtual bool IsCurrentGolfer(const Golfer* golfer) const = 0;
    // The ball of the golfer whose turn it is.
    virtual bool IsCurrentBall(const GolfBall* ball) const = 0;
    // Binds the golfer to the seat whose id it carries; false when no such seat is registered.
    virtual bool BindPlayer(Golfer* golfer, int playerId) = 0;
    // A new ball of this machine's own seat at the round's tee; null without an own seat.
    virtual GolfBall* CreateBallForOwner() = 0;
    virtual engine::GameObject* ControllerCanvas() const = 0;
    virtual engine::Transform* RespawnTr() const = 0;
    virtual bool IsTestPlay() const = 0;
    // Camera and shot observers (tools and the HUD): a camera changed its state, a shot started.
    virtual void OnCameraState(int /*state*/) {}
};

inline IGolferRound* GolferRound() { return FindCached<IGolferRound>(); }

// Sends a ball's launch record over the match layer. False when the ball is not networked (then
// the ball launches itself locally).
class IShotRelay {
public:
    virtual ~IShotRelay() = default;
    virtual bool RelayShot(const ShootingInfoSnapshot& info) = 0;
};

}  // namespace golf
