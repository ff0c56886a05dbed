/*
 * Fills the offer widgets, stores the two answers and runs one of them on a press. Show replaces
 * both callbacks; a button empties both before hiding, so a second press runs nothing and an
 * answer that calls Show again keeps its new callbacks.
 */
#include "game/ui/AdMoviePopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"

namespace golf {

void AdMoviePopup::Show(int coin, int jewelry, std::shared_ptr<engine::Sprite> spriteBall, int ballCount,
                        bool randomBall, std::function<void()> onConrimAction, std::function<void()> onCancelAction,
                        std::string confirmActionName, std::string cancelActionName) {
    if (textCoin) textCoin->text = std::to_string(coin);
    if (textJewelry) textJewelry->text = std::to_string(jewelry);
    if (imageBall) imageBall->SetSprite(std::move(spriteBall));
    if (textBall1) textBall1->text = std::to_string(ballCount);
    if (textBall2) textBall2->text = std::to_string(ballCount);
    // Jewels take precedence: with jewelry 5 and randomBall true only jewelryOffer is active, with
    // jewelry 0 only randomBallOffer.
    const bool jewels = jewelry > 0;
    if (jewelryOffer) jewelryOffer->SetActive(jewels);
    if (ballOffer) ballOffer->SetActive(!jewels && !randomBall);
    if (randomBallOffer) randomBallOffer->SetActive(!jewels && randomBall);
    onConfirm = std::move(onConrimAction);
    onCancel = std::move(onCancelAction);
    confirmName = std::move(confirmActionName);
    cancelName = std::move(cancelActionName);
    UIPopup::Show(true, "");
}

void AdMoviePopup::OnConfirmButtonClick() {
    // A moved-from std::function has an unspecified state, hence the explicit nullptr.
    auto cb = std::move(onConfirm);
    onConfirm = nullptr;
    onCancel = nullptr;
    Hide(true);
    if (cb) {
        engine::Log::Info("OnConfirmButtonClick " + confirmName);
        cb();
    }
}

void AdMoviePopup::OnCancleButtonClick() {
    auto cb = std::move(onCancel);
    onConfirm = nullptr;
    onCancel = nullptr;
    Hide(true);
    if (cb) cb();
}

}  // namespace golf
