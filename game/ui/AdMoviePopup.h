#pragma once
// Asks whether to watch a rewarded video for the reward it shows: coins, jewels, or a ball
// offer (one named ball or a random one of several).
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"
#include "game/ui/UIPopup.h"

namespace golf {

class AdMoviePopup : public UIPopup {
public:
    engine::Ref<engine::Text> textCoin, textJewelry;
    engine::Ref<engine::Image> imageBall;
    engine::Ref<engine::Text> textBall1, textBall2;
    engine::Ref<engine::GameObject> jewelryOffer, ballOffer, randomBallOffer;
    std::function<void()> onConfirm, onCancel;
    // Names of the stored callbacks, for the log line of a confirm.
    std::string confirmName, cancelName;

    AdMoviePopup() { animDuration = 0.3f; }

    // Fills whichever widgets exist, keeps the two answers and shows with the animation.
    void Show(int coin, int jewelry, std::shared_ptr<engine::Sprite> spriteBall, int ballCount, bool randomBall,
              std::function<void()> onConrimAction, std::function<void()> onCancelAction,
              std::string confirmActionName = "confirm", std::string cancelActionName = "cancel");
    using UIPopup::Show;
    // Each press answers the show once. The popup is hidden before the answer runs, so an answer
    // that offers again through this same popup is shown and not closed right after.
    void OnConfirmButtonClick();
    void OnCancleButtonClick();
};

}  // namespace golf
