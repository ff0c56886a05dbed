/*
 * Runs the end popup of a challenge-map game: Setup clears the per-show flags and opens it, and
 * Update rewrites the countdown each frame. The try-again path shows the loading screen, asks for
 * a video and waits; OnShowVideoADComplete then hides the loading screen, restarts the game and
 * closes the popup, whether or not the video was watched.
 */
#include "game/ui/ShotOutResultPopup.h"

#include "engine/core/Log.h"
#include "engine/platform/UtcClock.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;

std::optional<std::string> ShotOutResultPopup::TimerText(int64_t leftMs) {
    if (leftMs < 0) return std::nullopt;
    const int64_t totalSeconds = leftMs / 1000;
    int64_t m = (totalSeconds / 60) % 60;
    int64_t s = totalSeconds % 60;
    // The extra second can reach 60 and is carried into the minutes: 59200 ms is 59 whole seconds,
    // becomes 60 and reads "1M 0S".
    if (m == 0 && s > 0) ++s;
    if (s == 60) {
        ++m;
        s = 0;
    }
    return std::to_string(m) + "M " + std::to_string(s) + "S";
}

void ShotOutResultPopup::Setup(const std::string& shotoutMapName) {
    teeName = shotoutMapName;
    acted_ = false;
    waitingVideo_ = false;
    Show(true, "");
}

void ShotOutResultPopup::SetGroupAlpha(float alpha) {
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(alpha);
}

void ShotOutResultPopup::OnEnable() { SetGroupAlpha(0); }

void ShotOutResultPopup::Update() {
    const int64_t now = engine::UtcClock::NowMs();
    // Without a box map or a time source the span is 0 and reads "0M 0S"; once a box time has
    // passed the span is negative and the text stays as it was.
    const int64_t at = IsBoxMap(teeName) && boxUpdateTime ? boxUpdateTime(teeName) : now;
    if (auto text = TimerText(at - now); text && textTimer) textTimer->text = *text;
}

void ShotOutResultPopup::OnExitButtonClick() {
    if (acted_ || !IsDisplayed()) return;
    acted_ = true;
    if (actions.returnToMain) actions.returnToMain();
    else Log::Warning("[ShotOutResultPopup] no round to leave");
    Hide(true);
}

void ShotOutResultPopup::OnTryAgainButtonClick() {
    if (acted_ || !IsDisplayed()) return;
    acted_ = true;
    waitingVideo_ = true;
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (UILoading* loading = im->GetUIComponent<UILoading>()) loading->Show();
    engine::Ref<ShotOutResultPopup> self(this);
    actions.MuteAndShowAdvert("ShotOutResultPopup", [self](bool watched) {
        if (ShotOutResultPopup* p = self.Get()) p->OnShowVideoADComplete(watched);
    });
}

void ShotOutResultPopup::OnShowVideoADComplete(bool isSuccess) {
    // Lets one outcome through per request; a repeated callback finds the flag cleared and does
    // nothing.
    if (!waitingVideo_) return;
    waitingVideo_ = false;
    Log::Info(std::string("[ShotOutResultPopup] the video ended ") + (isSuccess ? "watched" : "not watched"));
    SetGroupAlpha(1);
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (UILoading* loading = im->GetUIComponent<UILoading>()) loading->Hide();
    actions.UnmuteAndRestart("ShotOutResultPopup");
    Hide(true);
}

}  // namespace golf
