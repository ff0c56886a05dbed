#pragma once
// Base of every popup: shown and hidden by the UI service with one of the scale animations,
// optional message text and a click action; and the stand-alone PopupAnim.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace golf {

class UIPopup : public engine::Component {
public:
    enum class EAnimType { None = 0, Scale = 1, Punch = 2, ScaleAndPunch = 3 };

    std::string id;
    EAnimType animType = EAnimType::None;
    engine::Ref<engine::Text> messageText;
    float animDuration = 0.3f;
    std::function<void()> onClickAction;

    bool IsDisplayed() const { return isDisplayed; }
    engine::RectTransform* RectTr() const { return rectTr_.Get(); }

    virtual void Initialize();
    virtual void Show(bool isPlayAnim, const std::string& message);
    virtual void Show(std::function<void()> onSetClickAction, bool bAnimation);
    virtual void Hide(bool bAnimation);
    virtual void SetMessage(const std::string& message);
    virtual std::string GetMessage() const;

    void ShowAndHide(float duration, const std::string& message, bool isShowAnim, bool isHideAnim);
    void OnExit() { Hide(true); }
    void OnClickYes() {
        if (onClickAction) onClickAction();
    }

protected:
    // Opening when not yet displayed, closing when displayed.
    void PlayAnimation();
    // Stops the scale tweens and the second animation leg, so a show that follows a hide (or the
    // other way round) is never undone by a tween still running from before.
    void StopAnimation();
    // The opening half of a show: animation or full scale.
    void OpenVisual(bool isPlayAnim);
    engine::Routine WaitForHide(float duration, bool isHideAnim);
    // Tweens to 1.15 then 1 (a requested 1), or to 0.
    void OnPlayAnim(float toScale, float duration);

    bool isDisplayed = false;
    engine::Ref<engine::RectTransform> rectTr_;
    engine::RoutineHandle hideRoutine_;
};

// Plays a popup-style animation whenever its object is enabled or disabled.
class PopupAnim : public engine::CloneableComponent<PopupAnim> {
public:
    enum class EAnimType { None = 0, Scale = 1, Punch = 2, ScaleAndPunch = 3 };
    EAnimType animType = EAnimType::None;
    float animDuration = 0.3f;
    bool isActive = false;

    void OnEnable() override;
    void OnDisable() override;
    void PlayAnimation();
    void DoScaleAnim();
    void DoPunchAnim();
    void DoScaleAndPunch();
};

}  // namespace golf
