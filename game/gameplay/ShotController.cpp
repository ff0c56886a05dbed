/*
 * Turns pointer positions into a pull, a power rate and an arrow angle, and draws each of them.
 * Initialize has to run first: it fills the cached transforms, the drag limits and the onUpdate
 * list. SetupBallPosition stores the tee's screen point, ShowBallImage puts the ball image there,
 * and SetActiveUI starts a pull. During the pull UpdateController moves the pulled ball and sets
 * distYrate, while FixedUpdate swings the arrow at a speed scaled by that rate. SetDisableUI ends
 * the pull and clears both rate and distance, so the shot's values must be read before it.
 */
#include "game/gameplay/ShotController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/RoundServices.h"

namespace golf {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

// Reduces to 0.5 + 0.17 * (|pullY| / 100 - 0.5), held to 0.5..1.2, whichever way the pull points.
// A pull of 100 units gives 0.585; kShotRate is reached at about 79.
float UIController::PullRate(float pullY) {
    const float t = ((std::fabs(pullY * 0.01f) - 0.5f) / (1.2f - 0.5f)) * 0.17f;
    return 0.5f + (1.2f - 0.5f) * Mathf::Clamp01(t);
}

// The floor applies before the rate, so a rate of 0 still stops the arrow. A speed of 6 less 1 at
// rate 0.5 gives 2.5 radians per second.
float UIController::PhaseSpeed(float rotSpeed, float concStat, float rate) {
    return std::max(rotSpeed - concStat, kMinNetSwingSpeed) * rate;
}

namespace {
engine::Canvas* RootCanvasOf(const engine::Component* c) {
    auto* rt = c->GetComponent<engine::RectTransform>();
    return rt ? rt->RootCanvas() : nullptr;
}
float ScaleX(engine::RectTransform* rt) { return rt ? rt->GetTransform()->LocalScale().x : 1.0f; }
void SetUniformScale(engine::RectTransform* rt, float s) {
    if (rt) rt->GetTransform()->SetLocalScale(Vector3{s, s, 1});
}
// Accepts null, so callers can pass unset references, and acts just on a change of state.
void SetActive(engine::Component* c, bool on) {
    if (c && c->GetGameObject()->ActiveSelf() != on) c->GetGameObject()->SetActive(on);
}
}  // namespace

// Without a scaler the screen size stands in, which makes the screen-to-reference ratios in
// Initialize 1.
Vector2 UIController::ReferenceResolution() const {
    engine::Canvas* canvas = RootCanvasOf(this);
    if (canvas)
        if (auto* scaler = canvas->GetComponent<engine::CanvasScaler>()) return scaler->referenceResolution;
    return Vector2{static_cast<float>(engine::UIScreen::Width()), static_cast<float>(engine::UIScreen::Height())};
}

float UIController::PixelsPerUnit() const {
    engine::Canvas* canvas = RootCanvasOf(this);
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

void UIController::Initialize() {
    UIBase::Initialize();
    if (!pullEffectRectTr)
        if (engine::GameObject* fx = engine::GameObject::FindWithTag("PullingEffect"))
            pullEffectRectTr = engine::Ref<engine::RectTransform>(fx->GetComponent<engine::RectTransform>());
    SetActive(pullEffectRectTr.Get(), false);
    for (size_t i = 0; i < 2; ++i) {
        if (!circleImages[i]) continue;
        engine::Color c = circleImages[i]->color;
        c.a = 0;
        circleImages[i]->color = c;
        circleRectTrs_[i] = engine::Ref<engine::RectTransform>(circleImages[i]->GetComponent<engine::RectTransform>());
        // The starting scale has to be read before the first pull, because UpdateCircleImage
        // overwrites it and blends back towards this value.
        maxCircleScaleRate[i] = ScaleX(circleRectTrs_[i].Get());
    }
    SetActive(centerCircleRectTr.Get(), true);
    if (ballImage) ballRectTr_ = engine::Ref<engine::RectTransform>(ballImage->GetComponent<engine::RectTransform>());
    if (pullingBallImage)
        pullBallRectTr_ = engine::Ref<engine::RectTransform>(pullingBallImage->GetComponent<engine::RectTransform>());
    const float W = static_cast<float>(engine::UIScreen::Width());
    const float H = static_cast<float>(engine::UIScreen::Height());
    const Vector2 ref = ReferenceResolution();
    const float w = centerCircleRectTr ? centerCircleRectTr->Size().x : 0.0f;
    const float cy = centerCircleRectTr ? centerCircleRectTr->WorldPosition().y / std::max(PixelsPerUnit(), 1e-6f) : 0.0f;
    // Drag limits in screen pixels. With W and ref.x both 1080 and a circle 200 wide, x may run
    // from 380 to 700. The circle's height is first brought to layout units, hence the division in
    // cy.
    maxPulledPosX = W * 0.5f + (W / ref.x) * (w * 0.8f);
    minPulledPosX = W * 0.5f + (W / ref.x) * (w * -0.8f);
    minPulledPosY = (H / ref.y) * (cy * 0.3f);
    minPulledBallScale = ScaleX(ballRectTr_.Get());
    if (driveImgRectTr) originDriveImgPos = driveImgRectTr->anchoredPosition;
    if (centerCircleRectTr) centerCircleAnchorPos = centerCircleRectTr->anchoredPosition;
    // The order matters: the band is measured from the pulled ball, so the ball has to move first.
    // Assigning the list instead of appending keeps a second Initialize from running each step
    // twice.
    onUpdate = {[this] { UpdatePullingBallImage(); }, [this] { UpdatePulledSkiendMesh(); },
                [this] { UpdateCircleImage(); }};
    IGolferRound* round = GolferRound();
    // Test play keeps the arrowRotSpeed already set on the component.
    if (!round || !round->IsTestPlay()) SetItemStat();
}

void UIController::SetItemStat() {
    GameSetting* gs = GameSetting::Existing();
    if (!gs) return;
    arrowRotSpeed = gs->ArrowSpeed();
    // The two stats add up as percentages: 10 and 5 leave 85% of the speed. Starting again from
    // ArrowSpeed above keeps repeated calls from compounding the cut.
    if (gs->IsUsableItem())
        arrowRotSpeed *= 1.0f - (gs->GetAvatarStatValue("CONCENTRATION") + gs->GetDriverStatValue("CONCENTRATION")) / 100.0f;
}

void UIController::UpdateBallInfo(std::shared_ptr<engine::Sprite> ballItemSprite, float concentration) {
    if (ballItemSprite) {
        if (ballImage) ballImage->sprite = ballItemSprite;
        if (pullingBallImage) pullingBallImage->sprite = ballItemSprite;
    }
    const float speed = GameSetting::Existing() ? GameSetting::Existing()->ArrowSpeed() : 3.0f;
    // An amount of speed, not a factor, since PhaseSpeed subtracts it: speed 3 with concentration
    // 20 gives 0.6. It is based on the map's speed before the item cut.
    ballConcStat = std::isfinite(concentration) ? speed * concentration * 0.01f : 0.0f;
}

void UIController::SetupBallPosition() {
    engine::Camera* cam = engine::Camera::Main();
    IGolferRound* round = GolferRound();
    engine::Transform* respawn = round ? round->RespawnTr() : nullptr;
    if (!cam || !respawn) {
        engine::Log::Warning("[UIController] no main camera or tee to place the ball image");
        return;
    }
    // Only stored here; ShowBallImage applies it. Its y is also the upper limit of the drag in
    // UpdatePullingBallImage.
    worldToScreenBallPos = cam->WorldToScreenPoint(respawn->Position());
}

void UIController::ShowBallImage() {
    if (!ballRectTr_) return;
    ballRectTr_->SetWorldPosition(Vector2{worldToScreenBallPos.x, worldToScreenBallPos.y});
    if (centerCircleRectTr) centerCircleAnchorPos = centerCircleRectTr->anchoredPosition;
    SetActive(ballImage.Get(), true);
}

void UIController::SetActiveBall(bool value) { SetActive(ballImage.Get(), value); }

Vector2 UIController::BallImageScreenPosition() const {
    return ballRectTr_ ? ballRectTr_->WorldPosition() : Vector2{worldToScreenBallPos.x, worldToScreenBallPos.y};
}

void UIController::SetActiveUI() {
    ++hideGeneration_;  // a pending hide of the last shot's arrow must not hide this pull
    currentArrowRot = 0;
    shakeSpeed = 0;
    distYrate = 0;
    if (arrowRectTr) arrowRectTr->GetTransform()->SetLocalEulerAngles(Vector3{0, 0, initArrowRot});
    arrowEulerAngle = Vector3{0, 0, initArrowRot};
    if (pullBallRectTr_ && ballRectTr_) {
        // Both balls at one spot make PullingDistance zero, so the new pull inherits nothing from
        // the last one.
        pullBallRectTr_->anchoredPosition = ballRectTr_->anchoredPosition;
        SetUniformScale(pullBallRectTr_.Get(), ScaleX(ballRectTr_.Get()));
    }
    pullEffectWeight = 0;
    pullEffectScale = Vector3{};
    if (pullEffectRectTr) pullEffectRectTr->sizeDelta = Vector2{0, 0};
    for (auto& img : circleImages)
        if (img) img->color = engine::Color{1, 1, 1, 0};
    // Lets FixedUpdate run, but distYrate is still 0, so the arrow rests until the first
    // UpdateController.
    bActiveController = true;
    SetActiveAll(true);
    SetActive(ballImage.Get(), true);
}

// The ball image is left out, so a full hide does not touch it; the power circles fade through
// their alpha instead.
void UIController::SetActiveAll(bool bActive) {
    SetActive(centerCircleRectTr.Get(), bActive);
    SetActive(driveImgRectTr.Get(), bActive);
    SetActive(arrowRectTr.Get(), bActive);
    SetActive(pullingBallImage.Get(), bActive);
    SetActive(pullEffectRectTr.Get(), bActive);
}

// Takes a position as shares of the screen, 0 to 1 on each axis. A non-finite one is dropped, as
// clamping would not reliably remove a NaN before it reached the transforms.
void UIController::UpdateController(Vector2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    p.x = Mathf::Clamp01(p.x);
    p.y = Mathf::Clamp01(p.y);
    inputPos = Vector2{p.x * engine::UIScreen::Width(), p.y * engine::UIScreen::Height()};
    // Measured before onUpdate moves the pulled ball: the first call after SetActiveUI sees no
    // pull and gives 0.5.
    distYrate = PullRate(PullingDistance().y);
    for (auto& f : onUpdate) f();
}

void UIController::UpdatePullingBallImage() {
    const float ballY = worldToScreenBallPos.y;
    // The pulled ball can't rise above the tee's screen point or leave the limits set in
    // Initialize.
    if (inputPos.y <= minPulledPosY) inputPos.y = minPulledPosY;
    else if (inputPos.y > ballY) inputPos.y = ballY;
    if (inputPos.x <= minPulledPosX) inputPos.x = minPulledPosX;
    else if (inputPos.x >= maxPulledPosX) inputPos.x = maxPulledPosX;
    if (!pullBallRectTr_) return;
    pullBallRectTr_->SetWorldPosition(inputPos);
    // Equal scales would divide by zero: the pulled ball then takes the largest scale.
    float s = maxBallScale;
    // Between the two limits the scale comes out as the rate itself: with limits 0.5 and 1, a rate
    // of 0.6 gives a share of 0.2 and a scale of 0.6.
    if (maxBallScale != minPulledBallScale)
        s = Mathf::Lerp(minPulledBallScale, maxBallScale, (distYrate - minPulledBallScale) / (maxBallScale - minPulledBallScale));
    SetUniformScale(pullBallRectTr_.Get(), s);
}

void UIController::UpdatePulledSkiendMesh() {
    const Vector3 d = PullingDistance();
    const float len = d.Magnitude();
    const float pulledScale = ScaleX(pullBallRectTr_.Get());
    pullEffectScale = Vector3{Mathf::Lerp(100.0f, 220.0f, Mathf::Clamp01(len)) * pulledScale, len, 0};
    pullEffectWeight = len * growPercent;
    if (!pullEffectRectTr) return;
    // The band hangs from the ball image towards the pulled ball; it narrows as the pull grows.
    if (ballRectTr_) pullEffectRectTr->anchoredPosition = ballRectTr_->anchoredPosition;
    // Straight down is 0 degrees and down-right at equal parts is 45. Without the length check a
    // zero pull would give atan2(0, -0), which is 180 degrees.
    const float angle = len > 0 ? std::atan2(d.x, -d.y) * Mathf::Rad2Deg : 0.0f;
    pullEffectRectTr->GetTransform()->SetLocalEulerAngles(Vector3{0, 0, angle});
    // At length 200 and growPercent 70 the weight is 14000, so the band keeps about 74% of its
    // width.
    const float narrowing = 1.0f / (1.0f + pullEffectWeight / 40000.0f);
    pullEffectRectTr->sizeDelta = Vector2{pullEffectScale.x * 0.5f * narrowing, len};
}

void UIController::UpdateCircleImage() {
    // The circles appear at kShotRate with alpha 0.35 and are opaque at the top rate of 1.2.
    const float alpha = distYrate < kShotRate ? 0.0f : Mathf::Lerp(0.0f, 1.0f, distYrate - 0.2f);
    for (size_t i = 0; i < 2; ++i) {
        if (!circleImages[i]) continue;
        circleImages[i]->color = engine::Color{1, 1, 1, alpha};
        // Shrinks towards 0.9 up to rate 1.05, then grows again. From a starting scale of 2, rate
        // 0.5 gives 1.45 and rate 1.2 gives 1.23.
        float rate = distYrate <= 1.05f ? Mathf::Lerp(maxCircleScaleRate[i], 0.9f, distYrate)
                                        : Mathf::Lerp(0.9f, maxCircleScaleRate[i], distYrate - 0.9f);
        circleScaleRate = rate;
        SetUniformScale(circleRectTrs_[i].Get(), rate);
    }
    if (IsCenter() && centerCircleRectTr)
        if (EffectBase* e = EffectManager::Instance()->Show("center")) (void)e;
}

void UIController::FixedUpdate() {
    if (!bActiveController) return;
    // Summing the phase lets the rate change the swing's speed without making the arrow jump. The
    // sine then keeps it within arrowMaxAngle of rest, 45 to 135 degrees by default.
    currentArrowRot += PhaseSpeed(arrowRotSpeed, ballConcStat, distYrate) * engine::Time::FixedDeltaTime();
    arrowAngle = std::sin(currentArrowRot) * arrowMaxAngle;
    arrowEulerAngle = Vector3{0, 0, arrowAngle + initArrowRot};
    if (arrowRectTr) arrowRectTr->GetTransform()->SetLocalEulerAngles(arrowEulerAngle);
    if (shakeY < distYrate) {
        shakeSpeed += shakePower;
        // A point inside the unit disc, drawn from the engine's random source.
        Vector2 jitter{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (jitter.Magnitude() > 1.0f) jitter = jitter * (1.0f / jitter.Magnitude());
        const Vector2 offset = Vector2{std::cos(shakeSpeed) * shakeHorizontalRange, 0} - jitter;
        // The drive image shakes around its fixed origin and can't drift. The pulled ball's offset
        // adds to its current place until the next UpdateController sets it anew.
        if (driveImgRectTr) driveImgRectTr->anchoredPosition = originDriveImgPos + offset;
        if (pullBallRectTr_) pullBallRectTr_->anchoredPosition = pullBallRectTr_->anchoredPosition + offset;
    }
}

// Freezes the arrow at the given angle, or leaves it as it is when that is not finite. Unless
// bHideAll is set, the arrow and drive image stay visible for hideWaitTime.
void UIController::SetDisableUI(Vector3 currentArrowAngle, bool bHideAll) {
    bActiveController = false;
    distYrate = 0;
    if (currentArrowAngle.IsFinite() && arrowRectTr) arrowRectTr->GetTransform()->SetLocalEulerAngles(currentArrowAngle);
    if (driveImgRectTr) driveImgRectTr->anchoredPosition = originDriveImgPos;
    if (pullBallRectTr_ && ballRectTr_) pullBallRectTr_->anchoredPosition = ballRectTr_->anchoredPosition;
    if (bHideAll) {
        // Makes a hide that is still waiting give up.
        ++hideGeneration_;
        SetActiveAll(false);
    } else {
        StartRoutine(WaitForHideUI());
    }
}

engine::Routine UIController::WaitForHideUI() {
    const uint64_t gen = ++hideGeneration_;
    SetActive(ballImage.Get(), false);
    SetActive(centerCircleRectTr.Get(), false);
    SetActive(pullingBallImage.Get(), false);
    SetActive(pullEffectRectTr.Get(), false);
    co_await engine::WaitForSeconds(hideWaitTime);
    if (gen != hideGeneration_) co_return;  // a new pull started meanwhile
    SetActive(driveImgRectTr.Get(), false);
    SetActive(arrowRectTr.Get(), false);
}

void UIController::SetLerpArrowAngle(Vector3 eulerVec, float prevTime) {
    if (!arrowRectTr || !eulerVec.IsFinite()) return;
    // The share of a 0.1 s window since prevTime, which must come from the same clock. Each call
    // starts at the current angle and turns the short way: 350 to 10 is +20.
    const float t = Mathf::Clamp01((static_cast<float>(engine::Time::TimeSinceStart()) - prevTime) / 0.1f);
    const Vector3 cur = arrowRectTr->GetTransform()->LocalEulerAngles();
    Vector3 e;
    e.x = cur.x + Mathf::DeltaAngle(cur.x, eulerVec.x) * t;
    e.y = cur.y + Mathf::DeltaAngle(cur.y, eulerVec.y) * t;
    e.z = cur.z + Mathf::DeltaAngle(cur.z, eulerVec.z) * t;
    arrowRectTr->GetTransform()->SetLocalEulerAngles(e);
}

Vector3 UIController::PullingDistance() const {
    if (!pullBallRectTr_ || !ballRectTr_) return Vector3{};
    const Vector2 d = pullBallRectTr_->anchoredPosition - ballRectTr_->anchoredPosition;
    return Vector3{d.x, d.y, 0};
}

// x is the sideways pull scaled down (100 units give 4), and z carries the power rate.
Vector3 UIController::GetPullingPosition() const { return Vector3{PullingDistance().x * 0.04f, 0, distYrate}; }

// The sign is flipped: with rest at 90, an arrow at 100 reads -10. DeltaAngle also copes with
// angles that wrap at 360.
float UIController::ArrowAngle() const {
    const float z = arrowRectTr ? arrowRectTr->GetTransform()->LocalEulerAngles().z : arrowEulerAngle.z;
    return -Mathf::DeltaAngle(initArrowRot, z);
}

// The angle between the arrow and the line from the pulled ball to it, held to +-25 degrees. With
// that line straight up, an arrow at 90 gives 0 and one at 80 gives 10.
float UIController::GetCurveValue() const {
    if (!arrowRectTr || !pullBallRectTr_) return 0;
    const Vector2 d = arrowRectTr->WorldPosition() - pullBallRectTr_->WorldPosition();
    const float rot = arrowRectTr->GetTransform()->LocalEulerAngles().z * Mathf::Deg2Rad;
    // d in the arrow's own axes
    const float x = d.x * std::cos(rot) + d.y * std::sin(rot);
    const float y = -d.x * std::sin(rot) + d.y * std::cos(rot);
    return Mathf::Clamp(std::atan2(y, x) * Mathf::Rad2Deg, -25.0f, 25.0f);
}

// A box in layout units, 40 wide and 30 high, standing on the circle's anchor.
bool UIController::IsCenter() const {
    if (!pullBallRectTr_) return false;
    const Vector2 p = pullBallRectTr_->anchoredPosition;
    const float dx = p.x - centerCircleAnchorPos.x;
    const float dy = p.y - centerCircleAnchorPos.y;
    return dx >= -20.0f && dx <= 20.0f && dy >= 0.0f && dy <= 30.0f;
}

}  // namespace golf
