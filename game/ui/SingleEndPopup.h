#pragma once
// The end of a warm-up game: the coins won count up, and the player plays again, leaves, or
// watches a rewarded video and plays again. Each button acts once per show.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/SinglePopupActions.h"
#include "game/ui/UIPopup.h"

namespace golf {

class SingleEndPopup : public UIPopup {
public:
    engine::Ref<engine::RectTransform> exitButtonRectTr;
    engine::Ref<engine::GameObject> showAdButtonObj;
    engine::Ref<engine::RectTransform> coinValueRectTr;
    bool isUpdateRewardCoin = false;
    float updateDurtaion = 1.0f;
    float updateRewardElapedTime = 0;
    float startCoin = 0, targetCoin = 0;
    SinglePopupActions actions;

    static constexpr float kExitSlide = 0.5f;  // seconds of the exit button's slide to the middle
    static constexpr float kPunch = 0.5f;      // the coin value's punch at the end of the count
    static constexpr float kPunchDuration = 0.3f;

    SingleEndPopup() { animDuration = 0.3f; }

    // After the reward reply: "0", then the count-up to `coin` when it is above 0; shown without
    // animation. With `isHideAdButton` the advert button hides and the exit button slides to
    // the middle.
    void SetActive(int coin, bool isHideAdButton);
    void Initialize() override;
    void Update() override;
    void OnRestartButtonClick();
    void OnExitButtonClick();
    void OnADButtonClick();
    void OnShowVideoADComplete(bool success);

    // lerp(from, to, elapsed / duration), t clamped to [0, 1], rounded to the nearest whole
    // number with halves to even; a duration of 0 or less gives `to`.
    static int CountValue(float from, float to, float elapsed, float duration);
    bool Acted() const { return acted_; }

private:
    void SetCoinText(int value);
    bool TakeAction();
    bool acted_ = false;           // a button has acted on this show
    bool waitingVideo_ = false;
    float exitButtonX_ = 0;        // the exit button's place beside the advert button
    bool haveExitButtonX_ = false;
};

}  // namespace golf
