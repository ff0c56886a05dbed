#pragma once
// One golf ball on a course: its launch from a shot record, and its flight, landing, roll and stop
// in the physics steps. Every machine simulates its own copy from the same launch record.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameTypes.h"
#include "game/network/MatchRecords.h"
#include "game/gameplay/BallAbility.h"
#include "game/gameplay/ShotMath.h"

namespace engine {
struct Material;
}

namespace golf {

class GolfBall : public engine::CloneableComponent<GolfBall> {
public:
    // The launch record: the only shot data sent between machines (wire layout in game/network).
    using ShootingInfoSnapshot = ::golf::ShootingInfoSnapshot;

    GolfBall() = default;
    GolfBall(const GolfBall& o);
    GolfBall& operator=(const GolfBall&) = delete;

    // Takes a course's tuning: the settings, the friction factor before the first contact and the
    // body's spin cap.
    void ApplySettings(const BallSettings& s);

    engine::Ref<BallAbility> abilityComp;
    // The ball's tuning (flight time, angles, drag, stop thresholds, ...), set from the course file
    // on the template and copied with it; the fields below it are the state of the one shot.
    BallSettings settings;
    // The tuning values by their own names (the same storage as in `settings`).
    float& time = settings.time;                    // s: flight time aimed at
    float& perfectAngle = settings.perfectAngle;    // degrees: open range of a perfect release
    float& OBAngle = settings.OBAngle;              // degrees: beyond it a hook or a slice
    float& mass = settings.mass;                    // used for friction (not the body's mass)
    float& airResitValue = settings.airResitValue;  // air drag per squared speed
    engine::Ref<engine::GameObject> initFXObject;     // default trail
    engine::Ref<engine::GameObject> perfectFXObject;  // perfect-shot trail
    EBallFlightType flightType = EBallFlightType::None;
    EFieldType fieldType = EFieldType::None;  // may also hold a layer number without a member
    EBallState ballState = EBallState::None;
    engine::Ref<engine::Rigidbody> rb;
    engine::Vector3 prevPosition;
    float moveDistance = 0;
    engine::Vector3 friction;
    float frictionMag = 0;
    float frictionFactor = 5.0f;
    float normal = 1.0f;
    engine::Vector3 drag;
    float ballSpeed = 0;
    float dragMagnitud = 0;
    bool isPlayCheerSound = false;
    bool isFieldInSound = false;
    bool isShooting = false;
    engine::Vector3 addForce;     // per step: x side wind, y curve power, z forward wind
    engine::Vector3 shootingDir;  // the axis the curve acts along
    bool isFieldOut = false;
    bool isDetectedBall = false;
    engine::Vector3 startVelocity;
    float elapedTime = 0;
    engine::Ref<engine::GameObject> fxObject;  // the ball item's own trail (a copy)
    bool isLand = false;
    bool isStop = false;
    bool isWater = false;

    // properties
    EFieldType FieldType() const { return fieldType; }
    bool IsPerfect() const { return isPerfect_; }
    void SetIsPerfect(bool v) { isPerfect_ = v; }
    bool IsStop() const { return isStop; }
    bool IsWater() const { return ballState == EBallState::Water; }
    bool IsLand() const { return ballState == EBallState::Land; }
    bool IsUsable() const { return isUsable_; }
    float FrictionFactor() const { return frictionFactor; }
    engine::Vector3 Velocity() const;
    engine::Vector3 RigidbodyPosition() const;
    // Solid colliders the ball touches now.
    int ContactCount() const { return contactCount_; }

    void SetState(EBallState state);
    void SetPositionAndVelocity(const engine::Vector3& position, const engine::Vector3& velocity, float factor);
    void Setup(const std::string& itemId);
    void SetBallTraile(const std::string& itemId);
    void SetMaterial(const std::shared_ptr<engine::Material>& material);
    void SetBallTrail(bool isPerfect);
    void SetDisableBallFX();
    void SetDisableTrail();
    void DoStop();
    void PlayDetectedSound(int layer, bool isCheers);
    engine::Routine SavePath();

    // the shot
    void Shooting(const engine::Vector3& windVector, engine::Vector3 pullingPower, float arrowAngle);
    EBallFlightType GetFlightTypeByForce(engine::Vector3& pullingPower, float arrowAngle);
    float GetCurvePower(const engine::Vector3& pulledDistance, float arrowAngle) const;
    engine::Vector3 GetVelocity(const engine::Vector3& targetLandPos, float addingHorizontalPower) const;
    // Builds the launch record of a shot without sending it (Shooting sends what this returns).
    ShootingInfoSnapshot MakeShootingInfo(const engine::Vector3& windVector, engine::Vector3 pullingPower,
                                          float arrowAngle);
    void ShootingFromClient(const ShootingInfoSnapshot& info);
    void CmdShooting(const ShootingInfoSnapshot& info);
    void RpcShooting(const ShootingInfoSnapshot& info);
    void PlayShootingSound(EBallFlightType type, bool isPerfect);

    // sounds of a contact (the surface table's sounds of the layer)
    void PlayBallSound(int layer);
    void PlayCheersSound(int layer);
    static const char* BallSoundName(int layer);

    // One friction step of a rolling ball (clamped so it never reverses or grows the speed).
    engine::Vector3 AddingFriction();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void OnTriggerEnter(const engine::Collision& c) override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    void OnWater();
    engine::Vector3 BodyVelocity() const;
    void SetBodyVelocity(const engine::Vector3& v);
    bool isPerfect_ = false;
    bool isUsable_ = false;
    int contactCount_ = 0;
    bool firstStep_ = false;  // launched, and no physics step has moved the ball yet
};

}  // namespace golf
