/*
 * Shows, hides and animates popups through object activation and scale tweens. Show and Hide share
 * one animation step that reads the displayed flag to pick its direction, so both change the flag
 * only after that step. A timed show leaves a routine behind that hides the popup after its wait.
 * The enable-driven animation stands apart: it sets its own flag first, then picks a tween by
 * type.
 */
#include "game/ui/UIPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace golf {

using engine::Vector3;
namespace tw = engine::tween;

void UIPopup::Initialize() {
    rectTr_ = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    isDisplayed = false;
}

void UIPopup::StopAnimation() { tw::Kill(GetTransform()); }

void UIPopup::OpenVisual(bool isPlayAnim) {
    if (isPlayAnim) PlayAnimation();
    else GetTransform()->SetLocalScale(Vector3::one());
}

void UIPopup::Show(bool isPlayAnim, const std::string& message) {
    // A popup already on display ignores the call whole, so its message and scale stay as they
    // are.
    if (isDisplayed) return;
    if (!message.empty()) SetMessage(message);
    StopAnimation();
    GetGameObject()->SetActive(true);
    OpenVisual(isPlayAnim);
    isDisplayed = true;
}

void UIPopup::Show(std::function<void()> onSetClickAction, bool bAnimation) {
    // Stored before the displayed test in the other overload, so a call on an open popup still
    // replaces the click action.
    onClickAction = std::move(onSetClickAction);
    Show(bAnimation, "");
}

void UIPopup::Hide(bool bAnimation) {
    if (!isDisplayed) return;
    StopAnimation();
    if (bAnimation) PlayAnimation();
    else GetTransform()->SetLocalScale(Vector3::zero());
    isDisplayed = false;
    GetGameObject()->SetActive(false);
}

void UIPopup::SetMessage(const std::string& message) {
    if (messageText) messageText->text = message;
}

std::string UIPopup::GetMessage() const { return messageText ? messageText->text : std::string(); }

void UIPopup::ShowAndHide(float duration, const std::string& message, bool isShowAnim, bool isHideAnim) {
    if (isDisplayed) return;
    if (!message.empty()) SetMessage(message);
    Show(isShowAnim, "");
    // Ends the wait of an earlier timed show, which would otherwise hide this showing before its
    // own duration is over.
    if (hideRoutine_) StopRoutine(hideRoutine_);
    hideRoutine_ = StartRoutine(WaitForHide(duration, isHideAnim));
}

engine::Routine UIPopup::WaitForHide(float duration, bool isHideAnim) {
    co_await engine::WaitForSeconds(duration);
    Hide(isHideAnim);
}

void UIPopup::OnPlayAnim(float toScale, float duration) {
    // A request of 1 overshoots to 1.15 and settles in a second leg, so opening takes twice the
    // duration: 0.6 s for the default 0.3. Any other request goes straight to 0.
    const float to = toScale == 1.0f ? 1.15f : 0.0f;
    engine::Ref<engine::Transform> t(GetTransform());
    auto first = tw::DOScale(t.Get(), to, duration);
    // The second leg starts as the first one ends (the first leg lasts exactly `duration`).
    if (to == 1.15f)
        first.OnComplete([t, duration] {
            if (t) tw::DOScale(t.Get(), 1.0f, duration);
        });
}

void UIPopup::PlayAnimation() {
    const bool opening = !isDisplayed;
    engine::Transform* t = GetTransform();
    switch (animType) {
        case EAnimType::None: GetGameObject()->SetActive(opening); break;
        case EAnimType::Scale: tw::DOScale(t, opening ? 1.0f : 0.0f, animDuration); break;
        case EAnimType::Punch:
            if (opening) {
                // A hide without animation leaves the scale at zero, so full size is restored
                // before the punch.
                t->SetLocalScale(Vector3::one());
                tw::DOPunchScale(t, Vector3(0.1f, 0.1f, 0.1f), animDuration, 0, 1);
            } else {
                GetGameObject()->SetActive(false);
            }
            break;
        case EAnimType::ScaleAndPunch: OnPlayAnim(opening ? 1.0f : 0.0f, animDuration); break;
    }
}

void PopupAnim::OnEnable() {
    // Set before PlayAnimation, because the helpers it calls read the flag to choose between
    // growing and closing.
    isActive = true;
    PlayAnimation();
}

void PopupAnim::OnDisable() {
    isActive = false;
    PlayAnimation();
}

void PopupAnim::PlayAnimation() {
    switch (animType) {
        case EAnimType::None: break;
        case EAnimType::Scale: DoScaleAnim(); break;
        case EAnimType::Punch: DoPunchAnim(); break;
        case EAnimType::ScaleAndPunch: DoScaleAndPunch(); break;
    }
}

void PopupAnim::DoScaleAnim() {
    tw::Kill(GetTransform());
    tw::DOScale(GetTransform(), isActive ? 1.0f : 0.0f, animDuration);
}

void PopupAnim::DoPunchAnim() {
    tw::Kill(GetTransform());
    if (isActive) {
        GetTransform()->SetLocalScale(Vector3::one());
        tw::DOPunchScale(GetTransform(), Vector3(0.1f, 0.1f, 0.1f), animDuration, 0, 1);
    } else {
        GetGameObject()->SetActive(false);
    }
}

void PopupAnim::DoScaleAndPunch() {
    tw::Kill(GetTransform());
    const float to = isActive ? 1.15f : 0.0f;
    engine::Ref<engine::Transform> t(GetTransform());
    auto first = tw::DOScale(t.Get(), to, animDuration);
    if (to == 1.15f)
        first.OnComplete([t, d = animDuration] {
            if (t) tw::DOScale(t.Get(), 1.0f, d);
        });
}

}  // namespace golf
