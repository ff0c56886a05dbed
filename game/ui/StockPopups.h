#pragma once
// The popups every subsystem talks to the user through: errors and notices, a self-closing
// notice, a confirm/cancel popup, and the login popup's layout holder.
#include <deque>
#include <functional>
#include <string>

#include "game/ui/UIPopup.h"

namespace golf {

enum class EPopupType { None = 0, Notice = 1, Error = 2 };

class ErrorPopup : public UIPopup {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::RectTransform> confirmButtonRectTr;
    engine::Ref<engine::RectTransform> refuseButtonRectTr;
    std::function<void()> onConfirm;
    std::function<void()> onRefuse;

    // A report that arrives while another is on screen waits in a queue and is shown when the
    // current one is closed, so no error is lost.
    void Show(EPopupType type, const std::string& message, std::function<void()> confirmResultcallback = nullptr,
              bool showRefuse = false, std::function<void()> refuseResultcallback = nullptr, bool isPlayAnim = true);
    using UIPopup::Show;
    void Initialize() override;
    void Hide(bool bAnimation) override;
    void OnConfirmButtonClick();
    void OnRefuseButtonClick();
    size_t QueuedCount() const { return queue_.size(); }

private:
    struct Report {
        EPopupType type;
        std::string message;
        std::function<void()> onConfirm, onRefuse;
        bool showRefuse, isPlayAnim;
    };
    void ShowNow(const Report& r);
    std::deque<Report> queue_;
};

class NoticePopup : public UIPopup {
public:
    void Show(const std::string& message, float duration, bool isPlayAnim);
    using UIPopup::Show;
    void Initialize() override { UIPopup::Initialize(); }

private:
    engine::Routine WaitForHide(float duration, uint64_t showNumber);
    uint64_t showCount_ = 0;
};

class CommonErrorPopup : public UIPopup {
public:
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    void Show(const std::string& message, std::function<void()> onConrimAction, std::function<void()> onCancelAction);
    using UIPopup::Show;
    void HidePopup() { Hide(false); }
    void OnConfirmButtonClick();
    void OnCancleButtonClick();
};

// Holds the login popup's layout for the login manager.
class LoginPopup : public UIPopup {
public:
    engine::Ref<engine::RectTransform> backgroundRectTr;
    engine::Ref<engine::RectTransform> upFramRectTr;
    engine::Ref<engine::RectTransform> socialLoginRectTr;
    engine::Ref<engine::RectTransform> guesetLoginButtonRectTr;
    engine::Ref<engine::GameObject> platformLoginButton;
    void Initialize() override { UIPopup::Initialize(); }
};

}  // namespace golf
