/*
 * Shows the coins won in a warm-up game as a count-up and offers restart, exit or a video.
 * SetActive resets the state left by the previous show, Update drives the count by frame time and
 * ends it with a punch, and the buttons share acted_ so that one of them acts per show. The video
 * path finishes in OnShowVideoADComplete, which restarts the game and closes the popup.
 */
#include "game/ui/SingleEndPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
namespace tw = engine::tween;

int SingleEndPopup::CountValue(float from, float to, float elapsed, float duration) {
    const float t = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    const double v = static_cast<double>(from) + (static_cast<double>(to) - from) * t;
    const double down = std::floor(v), frac = v - down;
    // Exact halves go to the even neighbour: counting from 0 to 5, half way is 2.5 and shows 2;
    // from 0 to 7 it is 3.5 and shows 4.
    double r = frac > 0.5 ? down + 1 : frac < 0.5 ? down : (std::fmod(down, 2.0) == 0 ? down : down + 1);
    return static_cast<int>(r);
}

void SingleEndPopup::Initialize() {
    UIPopup::Initialize();
    // The button's place is read once only, because SetActive may later slide it to 0 and a second
    // reading would store that instead.
    if (exitButtonRectTr && !haveExitButtonX_) {
        exitButtonX_ = exitButtonRectTr->anchoredPosition.x;
        haveExitButtonX_ = true;
    }
}

void SingleEndPopup::SetCoinText(int value) {
    if (messageText) messageText->text = std::to_string(value);
}

void SingleEndPopup::SetActive(int coin, bool isHideAdButton) {
    acted_ = false;
    waitingVideo_ = false;
    startCoin = 0;
    targetCoin = static_cast<float>(std::max(coin, 0));
    updateRewardElapedTime = 0;
    // With no coins won the count never starts, so the text stays at "0" and no punch plays.
    isUpdateRewardCoin = coin > 0;
    SetCoinText(0);
    if (coinValueRectTr) {
        // A punch still running from the last show would overwrite the scale reset below.
        tw::Kill(coinValueRectTr->GetTransform());
        coinValueRectTr->GetTransform()->SetLocalScale(engine::Vector3::one());
    }
    if (exitButtonRectTr && !haveExitButtonX_) {
        exitButtonX_ = exitButtonRectTr->anchoredPosition.x;
        haveExitButtonX_ = true;
    }
    if (showAdButtonObj) showAdButtonObj->SetActive(!isHideAdButton);
    if (exitButtonRectTr) {
        // An unfinished slide is stopped before the button is placed, so it cannot pull the button
        // away again.
        tw::Kill(exitButtonRectTr.Get());
        if (isHideAdButton) tw::DOAnchorPosX(exitButtonRectTr.Get(), 0.0f, kExitSlide);
        else exitButtonRectTr->anchoredPosition.x = exitButtonX_;
    }
    Show(false, "");
}

void SingleEndPopup::Update() {
    if (!isUpdateRewardCoin) return;
    updateRewardElapedTime += engine::Time::DeltaTime();
    SetCoinText(CountValue(startCoin, targetCoin, updateRewardElapedTime, updateDurtaion));
    if (updateRewardElapedTime < updateDurtaion) return;
    // The clamp in CountValue has just put the exact target on screen; clearing the flag here
    // makes the punch play once per count.
    isUpdateRewardCoin = false;
    if (coinValueRectTr)
        tw::DOPunchScale(coinValueRectTr->GetTransform(), engine::Vector3(kPunch, kPunch, kPunch), kPunchDuration, 0, 0);
}

bool SingleEndPopup::TakeAction() {
    if (acted_ || !IsDisplayed()) return false;
    acted_ = true;
    return true;
}

void SingleEndPopup::OnRestartButtonClick() {
    if (!TakeAction()) return;
    if (actions.restart) actions.restart();
    else Log::Warning("[SingleEndPopup] no round to restart");
    Hide(true);
}

void SingleEndPopup::OnExitButtonClick() {
    if (!TakeAction()) return;
    if (actions.returnToMain) actions.returnToMain();
    else Log::Warning("[SingleEndPopup] no round to leave");
    isDisplayed = false;
    GetGameObject()->SetActive(false);
}

void SingleEndPopup::OnADButtonClick() {
    // Nothing won, nothing to watch for.
    if (targetCoin <= 0 || acted_ || !IsDisplayed()) return;
    acted_ = true;
    waitingVideo_ = true;
    if (InterfaceManager* im = InterfaceManager::Existing()) im->Show("loading", true);
    // The callback may outlive the popup, so it holds a Ref and tests it before use.
    engine::Ref<SingleEndPopup> self(this);
    actions.MuteAndShowAdvert("SingleEndPopup", [self](bool watched) {
        if (SingleEndPopup* p = self.Get()) p->OnShowVideoADComplete(watched);
    });
}

void SingleEndPopup::OnShowVideoADComplete(bool success) {
    if (!waitingVideo_) return;
    waitingVideo_ = false;
    Log::Info(std::string("[SingleEndPopup] the video ended ") + (success ? "watched" : "not watched"));
    // The overlay shown for the video goes with it, whatever the video did.
    if (InterfaceManager* im = InterfaceManager::Existing()) im->Hide("loading");
    actions.UnmuteAndRestart("SingleEndPopup");
    Hide(false);
}

}  // namespace golf
