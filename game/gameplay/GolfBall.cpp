/*
 * Turns a pull, a wind and an arrow angle into a launch record, launches the ball's body from it
 * and steps the flight, roll and stop. Shooting builds the record and ShootingFromClient applies
 * it; from then on FixedUpdate drives the body while collisions and triggers change ballState,
 * frictionFactor and fieldType under it. DoStop closes the shot and, on the server, hands the
 * resting place to the round. isStop, isWater and isDetectedBall choose the branch of a physics
 * step, and the water and bumped-ball branches share startVelocity and elapsedTime.
 */
#include "game/gameplay/GolfBall.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderers.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/RoundServices.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/SoundManager.h"
#include "game/gameplay/Surfaces.h"

namespace golf {

using engine::Log;
using engine::Vector3;

// Copies references and tuning only, so a copy starts with its shot state at the defaults. The
// reference members such as time and mass are not listed, so their default initialisers bind them
// to this ball's own settings; copied from o, they would point into the other ball's storage.
GolfBall::GolfBall(const GolfBall& o)
    : engine::CloneableComponent<GolfBall>(o),
      abilityComp(o.abilityComp),
      settings(o.settings),
      initFXObject(o.initFXObject),
      perfectFXObject(o.perfectFXObject),
      frictionFactor(o.frictionFactor),
      normal(o.normal) {}

void GolfBall::ApplySettings(const BallSettings& s) {
    settings = s;
    frictionFactor = s.startFrictionFactor;
    // Before Awake there is no body yet; Awake then sets the cap from the stored settings.
    if (rb) rb->maxAngularVelocity = s.maxAngularVelocity;
}

void GolfBall::RemapRefs(const engine::CloneMap& map) {
    map.Remap(abilityComp);
    map.Remap(initFXObject);
    map.Remap(perfectFXObject);
    // a copy made from a template finds its own body and ability again in Awake
    rb.Reset();
}

void GolfBall::Awake() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    if (rb) rb->maxAngularVelocity = settings.maxAngularVelocity;
    // The reference may still name the ability of another object. The ball's own component
    // replaces it, and if there is none the old reference stays.
    if (!abilityComp || abilityComp->GetGameObject() != GetGameObject())
        if (auto* a = GetComponent<BallAbility>()) abilityComp = engine::Ref<BallAbility>(a);
}

void GolfBall::Start() {
    if (!rb) rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    if (!abilityComp) abilityComp = engine::Ref<BallAbility>(GetComponent<BallAbility>());
    SetState(EBallState::Ready);
    isUsable_ = true;
}

Vector3 GolfBall::BodyVelocity() const { return rb ? rb->velocity() : Vector3{}; }

void GolfBall::SetBodyVelocity(const Vector3& v) {
    if (!rb) return;
    // Keeps NaN and infinity out of the simulation; the body goes on with the velocity it had.
    if (!v.IsFinite()) {
        Log::Error("[GolfBall] a non-finite velocity was not applied");
        return;
    }
    rb->SetVelocity(v);
}

Vector3 GolfBall::Velocity() const { return BodyVelocity(); }

Vector3 GolfBall::RigidbodyPosition() const {
    if (rb) return rb->position();
    return GetTransform()->Position();
}

// The class changes ballState only through here, so the round's shared data follows each change.
void GolfBall::SetState(EBallState state) {
    ballState = state;
    IRoundLink::Current().SetDicSyncData("BallState", shot::ToString(state));
}

void GolfBall::SetPositionAndVelocity(const Vector3& position, const Vector3& velocity, float factor) {
    // All three values are checked before the first is written, so a bad one cannot leave a new
    // position paired with an old velocity.
    if (!position.IsFinite() || !velocity.IsFinite() || !std::isfinite(factor)) {
        Log::Error("[GolfBall] resume values with a non-finite number were ignored");
        return;
    }
    if (rb) rb->SetPosition(position);
    else GetTransform()->SetPosition(position);
    SetBodyVelocity(velocity);
    frictionFactor = factor;
}

void GolfBall::Setup(const std::string& itemId) {
    auto imageName = IItemStats::Current().GetCatalogCustomData(itemId, "imagename").value_or("");
    SetMaterial(BallImageList::Instance()->GetBallMaterial(imageName));
    if (abilityComp) abilityComp->SetAbility(itemId);
    SetBallTraile(itemId);
}

void GolfBall::SetBallTraile(const std::string& itemId) {
    auto imageName = IItemStats::Current().GetCatalogCustomData(itemId, "imagename").value_or("");
    engine::GameObject* templ = BallImageList::Instance()->GetBallFXObject(imageName);
    // The former copy goes first, so calling this again for another item does not stack trails on
    // the ball.
    if (fxObject) {
        engine::GameObject::Destroy(fxObject.Get());
        fxObject.Reset();
    }
    if (!templ) {
        if (initFXObject) initFXObject->SetActive(true);
        return;
    }
    engine::GameObject* copy = engine::Instantiate(templ, GetTransform());
    if (!copy) return;
    copy->GetTransform()->SetLocalPosition(Vector3{});
    // The copy has just been moved onto the ball. Clearing drops points recorded before that,
    // which would show as a streak.
    for (auto* trail : copy->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
    fxObject = engine::Ref<engine::GameObject>(copy);
}

void GolfBall::SetMaterial(const std::shared_ptr<engine::Material>& material) {
    // no material of that name leaves the ball as it is
    if (!material) return;
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        Log::Warning("[GolfBall] " + GetGameObject()->Name() + " has no renderer for the material " + material->name);
        return;
    }
    renderer->material = material;
    // The renderer's own colour follows, so the ball keeps the item's colour if the material is
    // taken off again.
    renderer->color = material->color;
}

// The item's own trail takes precedence over the perfect one. A shot that is not perfect, on a
// ball without an item trail, leaves the effect objects as they are.
void GolfBall::SetBallTrail(bool perfect) {
    if (fxObject) {
        if (initFXObject) initFXObject->SetActive(false);
        fxObject->SetActive(true);
    } else if (perfect) {
        if (initFXObject) initFXObject->SetActive(false);
        if (perfectFXObject) perfectFXObject->SetActive(true);
    }
}

// Switches off only the objects that carry a particle system, so a trail on another object can
// fade out by itself; SetDisableTrail hides the whole effect.
void GolfBall::SetDisableBallFX() {
    engine::GameObject* root = fxObject ? fxObject.Get() : (IsPerfect() ? perfectFXObject.Get() : nullptr);
    if (!root) return;
    for (auto* p : root->GetComponentsInChildren<engine::ParticleSystem>(true)) p->GetGameObject()->SetActive(false);
}

void GolfBall::SetDisableTrail() {
    if (fxObject) {
        fxObject->SetActive(false);
        return;
    }
    if (initFXObject) initFXObject->SetActive(false);
    if (perfectFXObject) perfectFXObject->SetActive(false);
}

void GolfBall::DoStop() {
    // Several paths can end a shot, such as the stop test, the water and the out-of-bounds
    // trigger. The flag lets the first one through, so the next turn is set up once.
    if (isStop) return;
    isStop = true;
    SetState(EBallState::Stop);
    GolfTeeManager::Instance()->ResetGolfTee();
    // A ball that went out of bounds is not put to sleep and keeps its effects, so it moves on
    // while the turn is already over.
    if (!isFieldOut) {
        if (rb) rb->Sleep();
        SetDisableBallFX();
    }
    IRoundLink& round = IRoundLink::Current();
    // Only the server moves the round on, though each machine simulates the ball. Out of bounds is
    // reported as None, whatever surface was touched last.
    if (round.IsServer()) round.SetupNextTurn(GetTransform()->Position(), isFieldOut ? EFieldType::None : fieldType);
}

void GolfBall::PlayDetectedSound(int layer, bool isCheers) {
    PlayBallSound(layer);
    if (isCheers) PlayCheersSound(layer);
}

const char* GolfBall::BallSoundName(int layer) { return SurfaceOf(layer).landSound; }

void GolfBall::PlayBallSound(int layer) { SoundManager::Instance()->PlaySound(BallSoundName(layer), false, false); }

void GolfBall::PlayCheersSound(int layer) {
    const CheerKind cheer = SurfaceOf(layer).cheer;
    const bool inField = cheer == CheerKind::InField;
    bool fade = false;
    // The first cheer plays without a fade. After that a contact counts only if it changes between
    // in-field and not: a ball that bounces twice in the field cheers once, and if it then rolls
    // out, false differs from the stored true and OBCrowd is played with fade set.
    if (isPlayCheerSound) {
        if (inField == isFieldInSound) return;
        fade = true;
    }
    isPlayCheerSound = true;
    std::string name;
    switch (cheer) {
        case CheerKind::InField:
            isFieldInSound = true;
            name = "PerfectScream";
            break;
        case CheerKind::Silent: break;  // the empty sound, which plays nothing
        case CheerKind::Out:
            isFieldInSound = false;
            name = "OBCrowd";
            break;
    }
    SoundManager::Instance()->PlaySound(name, fade, false);
}

// Returns a change of velocity for one step, not a force, and leaves the body alone; the caller
// adds it. It grows with speed: with mass 0.05, factor 0.2 and speed 10, normal is 0.5 and the
// friction 0.1 against the motion, before backspin and clamp.
Vector3 GolfBall::AddingFriction() {
    const Vector3 v = BodyVelocity();
    normal = settings.mass * v.Magnitude();
    frictionMag = normal * frictionFactor;
    friction = -v.Normalized() * frictionMag;
    if (abilityComp) friction = friction + abilityComp->GetBackspinFactor(friction);
    // The clamp comes after the backspin so that it bounds the sum of both.
    friction = shot::ClampFriction(v, friction, settings.minRollingDecay);
    return friction;
}

void GolfBall::FixedUpdate() {
    if (!rb) return;
    const float dt = engine::Time::FixedDeltaTime();
    if (isWater && !isStop) {
        elapedTime += dt;
        // Blends from the fixed entry velocity, so the speed falls in a straight line: with a
        // waterStopTime of 2 s, 0.5 s gives a fraction of 0.25 and three quarters of the entry
        // speed. Friction, drag and wind are skipped meanwhile.
        Vector3 v = Vector3::Lerp(startVelocity, Vector3{}, elapedTime / settings.waterStopTime);
        SetBodyVelocity(v);
        // Both sides are squared speeds, which saves a square root.
        if (v.SqrMagnitude() < settings.stopSqrSpeed) {
            isShooting = false;
            DoStop();
        }
        return;
    }
    if (isDetectedBall) {
        elapedTime += dt;
        Vector3 v = Vector3::Lerp(startVelocity, Vector3{}, elapedTime / settings.coastTime);
        SetBodyVelocity(v);
        if (v.SqrMagnitude() < settings.stopSqrSpeed) {
            // A bumped ball had already stopped before the hit, so it only goes back to sleep;
            // DoStop is not called, as its turn is over.
            isDetectedBall = false;
            rb->Sleep();
        }
        return;
    }
    if (!isShooting) return;

    Vector3 v = BodyVelocity();
    if (ballState == EBallState::Land) {
        Vector3 f = AddingFriction();
        v = v + f;
        SetBodyVelocity(v);
        // The same vector also goes to the spin, so rolling friction changes both motions in one
        // step.
        rb->SetAngularVelocity(rb->angularVelocity() + f);
    } else {
        ballSpeed = v.Magnitude();
        // Drag grows with the square of the speed: at speed 20 and a value of 0.001 it is 0.4, and
        // at speed 10 only 0.1.
        dragMagnitud = ballSpeed * ballSpeed * settings.airResitValue;
        drag = -v.Normalized() * dragMagnitud;
        if (drag.IsFinite()) rb->AddForce(drag, engine::ForceMode::Force);
        // Wind is added straight to the velocity at each step in the air, without regard to mass
        // or step length. A wind of 0.01 at 50 steps a second adds 0.5 to the speed each second,
        // so changing the physics rate changes the drift.
        v = v + Vector3{addForce.x, 0, addForce.z};
        // The y part of addForce is the curve power and acts along shootingDir, not upwards.
        v = v + shootingDir * addForce.y;
        SetBodyVelocity(v);
    }
    const Vector3 pos = GetTransform()->Position();
    moveDistance = Vector3::Distance(pos, prevPosition);
    prevPosition = pos;
    // The first step after the launch runs before the physics has moved the ball at all, so it
    // only records where the ball starts from.
    if (firstStep_) {
        firstStep_ = false;
        return;
    }
    if (shot::ShouldStop(moveDistance, v, settings)) {
        isShooting = false;
        // An out-of-bounds ball has been through DoStop and still reaches this point; here it only
        // ends its stepping.
        if (!isStop) DoStop();
    }
}

void GolfBall::OnCollisionEnter(const engine::Collision& c) {
    // Counted before the early returns below, so that each enter has its matching exit in
    // OnCollisionExit.
    ++contactCount_;
    // Another ball has hit this resting one. The clock restarts and the velocity after the hit
    // becomes the start of the coast in FixedUpdate.
    if (isStop && c.tag == "Ball") {
        isDetectedBall = true;
        elapedTime = 0;
        startVelocity = BodyVelocity();
        return;
    }
    if (isWater) {
        if (rb) rb->Sleep();
        return;
    }
    isLand = true;
    SetState(EBallState::Land);
    // The curve ends with the first contact. The wind parts stay and act again whenever the ball
    // bounces back into the air.
    addForce.y = 0;
    const int layer = c.layer;
    if (!isStop) {
        const MapDetaile* map = GameSetting::Instance()->CurrentMap();
        // With a map, the crowd reacts only where IsUsableItem is set; without one, both sounds
        // play.
        if (map) {
            PlayBallSound(layer);
            if (map->IsUsableItem) PlayCheersSound(layer);
        } else {
            PlayBallSound(layer);
            PlayCheersSound(layer);
        }
    }
    if (abilityComp) frictionFactor = abilityComp->GetPrictionFactor(layer);
    // Hazard sticks, so touching the bed of the water does not overwrite it, and another ball is
    // not a surface. DoStop reports this value to the round.
    if (fieldType != EFieldType::Hazard && c.tag != "Ball") fieldType = static_cast<EFieldType>(layer);
}

void GolfBall::OnCollisionExit(const engine::Collision&) {
    if (contactCount_ > 0) --contactCount_;
    // Rolling from one surface onto the next ends the contact with the first while the ball still
    // touches the second: it is in flight only once it touches nothing.
    if (contactCount_ == 0) SetState(EBallState::Flying);
}

void GolfBall::OnTriggerEnter(const engine::Collision& c) {
    if (c.tag == "OBArea") {
        // Must be set before DoStop, which reads it to choose the reported field and whether the
        // body sleeps.
        isFieldOut = true;
        DoStop();
        return;
    }
    const int layer = c.layer;
    if (abilityComp) frictionFactor = abilityComp->GetPrictionFactor(layer);
    if (layer == layers::Hazard) {
        fieldType = EFieldType::Hazard;
        SetState(EBallState::Water);
        // Called before the friction below, so the slowdown in water starts from the speed at
        // entry.
        OnWater();
    }
    // Uses the frictionFactor set just above, so entering a trigger costs one friction step of the
    // new surface.
    SetBodyVelocity(BodyVelocity() + AddingFriction());
    if (!isStop) PlayBallSound(layer);
}

void GolfBall::OnWater() {
    if (EffectBase* e = EffectManager::Instance()->Show("water")) e->GetTransform()->SetPosition(GetTransform()->Position());
    isWater = true;
    startVelocity = BodyVelocity();
}

engine::Routine GolfBall::SavePath() {
    std::vector<Vector3> path;
    while (true) {
        // Tested before each sample, so the path covers the flight up to the first landing and
        // leaves out the point of contact. At four samples a second, a 3 s flight gives about a
        // dozen points.
        if (ballState == EBallState::Land || isStop) {
            if (DrawBallPath* drawer = IRoundLink::Current().ModeDrawPath()) drawer->SavePathInfo(std::move(path));
            co_return;
        }
        path.push_back(GetTransform()->Position());
        co_await engine::WaitForSeconds(0.25f);
    }
}

// The pull goes in by reference and isPerfect_ is handed along, so MakeShootingInfo calls this
// first and reads both afterwards.
EBallFlightType GolfBall::GetFlightTypeByForce(Vector3& pullingPower, float arrowAngle) {
    return shot::FlightTypeByForce(pullingPower, arrowAngle, settings.perfectAngle, settings.OBAngle, isPerfect_);
}

float GolfBall::GetCurvePower(const Vector3& pulledDistance, float arrowAngle) const {
    return shot::CurvePower(pulledDistance, arrowAngle, settings.perfectAngle);
}

Vector3 GolfBall::GetVelocity(const Vector3& targetLandPos, float addingHorizontalPower) const {
    const Vector3 d = targetLandPos - GetTransform()->Position();
    const float g = engine::Physics::gravity().Magnitude();
    return shot::LaunchVelocity(d, addingHorizontalPower, settings.time, g, settings.lift);
}

// The z of the pull sets how far the ball should carry and its x the sideways power. The target
// lies on the ball's forward axis: from z 5, facing along z, a carry of 100 aims at z 105. Without
// an ability the carry and the wind are zero.
GolfBall::ShootingInfoSnapshot GolfBall::MakeShootingInfo(const Vector3& windVector, Vector3 pullingPower,
                                                          float arrowAngle) {
    flightType = GetFlightTypeByForce(pullingPower, arrowAngle);
    const float curve = GetCurvePower(pullingPower, arrowAngle);
    const Vector3 wind = abilityComp ? abilityComp->GetWindPower(windVector) : Vector3{};
    const float carry = abilityComp ? abilityComp->GetShootingDistance(pullingPower.z, IsPerfect()) : 0.0f;
    const Vector3 target = GetTransform()->Position() + GetTransform()->Forward() * carry;
    const Vector3 velocity = GetVelocity(target, pullingPower.x);
    ShootingInfoSnapshot info;
    info.velocityX = velocity.x;
    info.velocityY = velocity.y;
    info.velocityZ = velocity.z;
    info.forceX = wind.x;
    // forceY carries the curve power; the wind's own y is not sent.
    info.forceY = curve;
    info.forceZ = wind.z;
    info.flightType = static_cast<int32_t>(flightType);
    info.isPerfect = IsPerfect();
    return info;
}

void GolfBall::Shooting(const Vector3& windVector, Vector3 pullingPower, float arrowAngle) {
    if (!windVector.IsFinite() || !pullingPower.IsFinite() || !std::isfinite(arrowAngle)) {
        Log::Error("[GolfBall] a shot with a non-finite wind, pull or arrow angle was not taken");
        return;
    }
    ShootingInfoSnapshot info = MakeShootingInfo(windVector, pullingPower, arrowAngle);
    // A networked ball sends the record over the match layer; otherwise it launches here.
    if (auto* relay = GetGameObject()->GetComponent<IShotRelay>(); relay && relay->RelayShot(info)) {
    } else if (IRoundLink::Current().IsServer()) {
        RpcShooting(info);
    } else {
        CmdShooting(info);
        ShootingFromClient(info);
    }
    // Only the machine whose turn it is records the path.
    if (IRoundLink::Current().IsMyTurn()) StartRoutine(SavePath());
}

// Until the match layer carries these messages, the host runs the launch here at once; a client's
// command has no host to reach and is only logged.
void GolfBall::CmdShooting(const ShootingInfoSnapshot& info) {
    if (IRoundLink::Current().IsServer()) {
        ShootingFromClient(info);
        return;
    }
    Log::Warning("[GolfBall] CmdShooting has no host to reach; the shot is launched on this machine only");
}

void GolfBall::RpcShooting(const ShootingInfoSnapshot& info) { ShootingFromClient(info); }

void GolfBall::ShootingFromClient(const ShootingInfoSnapshot& info) {
    const Vector3 velocity{info.velocityX, info.velocityY, info.velocityZ};
    const Vector3 force{info.forceX, info.forceY, info.forceZ};
    // Checked before any state changes, so a dropped record leaves the ball ready as it was.
    if (!velocity.IsFinite() || !force.IsFinite()) {
        Log::Error("[GolfBall] a launch record with a non-finite value was dropped");
        return;
    }
    isUsable_ = false;
    // The type arrives as a plain integer, so a value outside 0 to 7 becomes None instead of an
    // enum value without a member.
    flightType = (info.flightType >= 0 && info.flightType <= 7) ? static_cast<EBallFlightType>(info.flightType)
                                                                 : EBallFlightType::None;
    // Set before the trail, the round update and the sound, which all read it below.
    isPerfect_ = info.isPerfect;
    SetState(EBallState::Flying);
    SetBallTrail(IsPerfect());
    IRoundLink::Current().UpdateAfterShooting(flightType, IsPerfect());
    PlayShootingSound(flightType, IsPerfect());
    if (rb) {
        rb->SetKinematic(false);
        // the body is rebuilt as a dynamic one now, so that the velocity lands on it
        if (engine::PhysicsWorld* world = engine::PhysicsWorld::Get()) world->Sync();
        rb->SetVelocity(velocity);
        rb->AddTorque(shot::LaunchTorque(info.forceX, settings.launchTorque), engine::ForceMode::Force);
    }
    shootingDir = shot::ShootingDirection(velocity);
    // Taken from the record, not worked out again here, so that each machine applies the same wind
    // and curve.
    addForce = force;
    // the stop test measures from where the ball was launched, not from the world origin
    prevPosition = GetTransform()->Position();
    firstStep_ = true;
    isShooting = true;
}

void GolfBall::PlayShootingSound(EBallFlightType type, bool perfect) {
    // A perfect release outranks the flight type. Otherwise Hook and Slice sound like a miss, and
    // None stays silent.
    if (perfect) {
        SoundManager::Instance()->PlaySound("SwingNice", false, false);
        EffectManager::Instance()->Show("perfect");
        return;
    }
    switch (type) {
        case EBallFlightType::Strait:
        case EBallFlightType::Push:
        case EBallFlightType::Pull:
        case EBallFlightType::Draw:
        case EBallFlightType::Fade: SoundManager::Instance()->PlaySound("SwingNice", false, false); break;
        case EBallFlightType::Hook:
        case EBallFlightType::Slice: SoundManager::Instance()->PlaySound("SwingMiss", false, false); break;
        default: break;
    }
}

}  // namespace golf
