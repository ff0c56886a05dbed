/*
 * Opens and closes the shared error, notice and confirm popups. ErrorPopup queues reports that
 * arrive while one is on screen, and its Hide brings up the next; NoticePopup drops a notice that
 * arrives during another and closes itself by a numbered timer. Button handlers run the caller's
 * callback first and hide the popup afterwards.
 */
#include "game/ui/StockPopups.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace golf {

void ErrorPopup::Initialize() { UIPopup::Initialize(); }

void ErrorPopup::Show(EPopupType type, const std::string& message, std::function<void()> confirmResultcallback,
                      bool showRefuse, std::function<void()> refuseResultcallback, bool isPlayAnim) {
    Report r{type, message, std::move(confirmResultcallback), std::move(refuseResultcallback), showRefuse, isPlayAnim};
    if (isDisplayed) {
        engine::Log::Warning("[ErrorPopup] a report arrived while another is shown; it waits: " + message);
        queue_.push_back(std::move(r));
        return;
    }
    ShowNow(r);
}

void ErrorPopup::ShowNow(const Report& r) {
    StopAnimation();
    GetGameObject()->SetActive(true);
    if (titleText) {
        if (r.type == EPopupType::Error) titleText->text = "ERROR";
        else if (r.type == EPopupType::Notice) titleText->text = "NOTICE";
    }
    // An empty message keeps the text already on the popup, just as a type of None keeps the
    // title.
    if (!r.message.empty()) SetMessage(r.message);
    OpenVisual(r.isPlayAnim);
    if (confirmButtonRectTr) confirmButtonRectTr->anchoredPosition.x = r.showRefuse ? -200.0f : 0.0f;
    if (refuseButtonRectTr) refuseButtonRectTr->GetGameObject()->SetActive(r.showRefuse);
    onConfirm = r.onConfirm;
    onRefuse = r.onRefuse;
    isDisplayed = true;
}

void ErrorPopup::Hide(bool bAnimation) {
    bool was = isDisplayed;
    UIPopup::Hide(bAnimation);
    // The queue advances only when this call really closed a report; hiding an already closed
    // popup takes nothing from it.
    if (was && !isDisplayed && !queue_.empty()) {
        // Moved out before the pop, since ShowNow takes a reference and the pop destroys the
        // queue's entry.
        Report next = std::move(queue_.front());
        queue_.pop_front();
        ShowNow(next);
    }
}

void ErrorPopup::OnConfirmButtonClick() {
    if (onConfirm) {
        auto cb = onConfirm;  // the callback may report again and replace it
        cb();
    }
    // Hiding comes after the callback: a report raised inside it still finds the popup displayed,
    // so it is queued, and this call then shows the oldest one waiting.
    Hide(false);
}

void ErrorPopup::OnRefuseButtonClick() {
    if (onRefuse) {
        auto cb = onRefuse;
        cb();
    }
    Hide(false);
}

void NoticePopup::Show(const std::string& message, float duration, bool isPlayAnim) {
    if (isDisplayed) return;
    StopAnimation();
    GetGameObject()->SetActive(true);
    if (!message.empty()) SetMessage(message);
    OpenVisual(isPlayAnim);
    StartRoutine(WaitForHide(duration, ++showCount_));
    isDisplayed = true;
}

engine::Routine NoticePopup::WaitForHide(float duration, uint64_t showNumber) {
    co_await engine::WaitForSeconds(duration);
    // Only the timer of the show on screen closes it; an older show's timer does nothing.
    if (showNumber == showCount_) Hide(false);
}

void CommonErrorPopup::Show(const std::string& message, std::function<void()> onConrimAction,
                            std::function<void()> onCancelAction) {
    if (!message.empty()) SetMessage(message);
    if (onConrimAction) onConfirm = std::move(onConrimAction);
    else onConfirm = [this] { HidePopup(); };
    if (onCancelAction) onCancel = std::move(onCancelAction);
    UIPopup::Show(true, "");
}

void CommonErrorPopup::OnConfirmButtonClick() {
    if (onConfirm) {
        // The handler is taken out and cleared before it runs, so it runs once and a handler
        // installed during the call is not wiped.
        auto cb = std::move(onConfirm);
        onConfirm = nullptr;
        cb();
    }
    Hide(true);
}

void CommonErrorPopup::OnCancleButtonClick() {
    if (onCancel) {
        auto cb = std::move(onCancel);
        onCancel = nullptr;
        cb();
    }
    Hide(true);
}

}  // namespace golf
