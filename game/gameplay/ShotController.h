#pragma once
// The on-screen shot controller (UI id "controller"): the ball image at the tee, the pulled copy
// that the touch drags down and sideways, the swinging direction arrow, the two power circles,
// the shaking drive image and the pull effect joining the two balls. It reads no touches itself:
// the touch relay feeds it pointer positions, shows, hides and mirrors it.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

namespace golf {

class UIController : public UIBase {
public:
    // Pull rate from a vertical pull in layout units: 0.5 up to about 79 units, 1.2 from about 462.
    static float PullRate(float pullY);
    // The swing's phase step per second at a pull rate (the map's arrow speed less the ball's
    // concentration, never below a small floor so the arrow always moves).
    static float PhaseSpeed(float arrowRotSpeed, float ballConcStat, float distYrate);
    static constexpr float kMinNetSwingSpeed = 0.05f;
    static constexpr float kShotRate = 0.55f;

    // scene references
    engine::Ref<engine::Image> ballImage;
    engine::Ref<engine::RectTransform> driveImgRectTr;
    engine::Ref<engine::RectTransform> arrowRectTr;
    engine::Ref<engine::Image> pullingBallImage;
    engine::Ref<engine::RectTransform> pullEffectRectTr;
    engine::Ref<engine::RectTransform> centerCircleRectTr;
    std::array<engine::Ref<engine::Image>, 2> circleImages;

    // design values
    float hideWaitTime = 0.8f;
    float shakePower = 0.6f;
    float shakeHorizontalRange = 5.0f;
    float shakeY = 1.1f;
    float arrowRotSpeed = 6.0f;
    float arrowMaxAngle = 45.0f;
    float initArrowRot = 90.0f;
    float growPercent = 70.0f;
    float maxBallScale = 1.0f;

    // run-time
    engine::Vector3 worldToScreenBallPos;
    engine::Vector2 originDriveImgPos;
    engine::Vector2 inputPos;
    std::array<float, 2> maxCircleScaleRate{1, 1};
    float distYrate = 0;
    float currentArrowRot = 0;
    float shakeSpeed = 0;
    float minPulledBallScale = 1;
    float arrowAngle = 0;
    float maxPulledPosX = 0, minPulledPosX = 0, minPulledPosY = 0;
    bool bActiveController = false;
    engine::Vector3 arrowEulerAngle;
    engine::Vector2 centerCircleAnchorPos;
    float circleScaleRate = 0;
    float ballConcStat = 0;
    // The pull effect's blend weight and scale, as the stretched image draws them.
    float pullEffectWeight = 0;
    engine::Vector3 pullEffectScale;
    std::vector<std::function<void()>> onUpdate;

    void Initialize() override;
    void SetItemStat();
    void UpdateBallInfo(std::shared_ptr<engine::Sprite> ballItemSprite, float concentration);
    void SetupBallPosition();
    void ShowBallImage();
    void SetActiveBall(bool value);
    void SetActiveUI();
    void SetActiveAll(bool bActive);
    void UpdateController(engine::Vector2 newInputPos);
    void SetDisableUI(engine::Vector3 currentArrowAngle, bool bHideAll);
    void SetLerpArrowAngle(engine::Vector3 eulerVec, float prevTime);

    engine::Vector3 PullingDistance() const;
    engine::Vector3 GetPullingPosition() const;
    bool IsCanShooting() const { return distYrate >= kShotRate; }
    float GetDistYRate() const { return distYrate; }
    // Degrees: the arrow's swing offset from its rest angle, as the signed difference of angles.
    float ArrowAngle() const;
    engine::Vector3 ArrowEulerAngle() const { return arrowEulerAngle; }
    float GetCurveValue() const;
    bool IsCenter() const;
    // The ball image's pixel position (where a touch grabs the ball).
    engine::Vector2 BallImageScreenPosition() const;
    // Screen pixels per layout unit of the controller's canvas.
    float PixelsPerUnit() const;

    void UpdatePullingBallImage();
    void UpdatePulledSkiendMesh();
    void UpdateCircleImage();
    void FixedUpdate() override;

private:
    engine::Routine WaitForHideUI();
    engine::Vector2 ReferenceResolution() const;
    engine::Ref<engine::RectTransform> ballRectTr_, pullBallRectTr_;
    std::array<engine::Ref<engine::RectTransform>, 2> circleRectTrs_;
    uint64_t hideGeneration_ = 0;
};

}  // namespace golf
