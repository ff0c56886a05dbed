#pragma once
// The screen on which a granted reward box lands, opens card by card (from the end of its list)
// and ends with a summary grid; it opens over the current screen and gives it back when it
// closes. Every grant has already happened on the backend: the screen only shows it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/account/ItemPicture.h"
#include "game/shop/CardList.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/UIBase.h"

namespace golf {

class RewardBoxScreen : public UIBase {
public:
    static constexpr const char* COIN = "COIN";
    static constexpr const char* JEWELRY = "JEWEL";
    static constexpr const char* UPGRADE_AVAILABLE = "UPGRADE AVAILABLE";
    static constexpr const char* MAX_UPGRADE = "MAX UPGRADE";

    float backgroundHideDuration = 0.5f;
    float landDuration = 0.5f;   // the box falls into place
    float openDuration = 0.3f;   // the lid opens before a card shows
    float cardDuration = 0.3f;   // a card grows in before taps count again
    float countDuration = 1.0f;  // the count bar counts up
    engine::Ref<engine::GameObject> driverCountbarObj, countbarObj;
    engine::Ref<CardList> resultCardList;
    std::vector<engine::Ref<engine::GameObject>> arrBox;  // one per box kind (Bronze, Silver, Gold)
    engine::Ref<engine::GameObject> tapToOpen, itemCard, itemInfo, upgradeNote;
    engine::Ref<engine::Image> backGroundImage;
    engine::Ref<engine::Image> imageCardDriver, imageCardBall, imageCardCurrency;
    engine::Ref<engine::Image> imageDriverCountbar;
    engine::Ref<engine::Text> cardAmountText, itemTypeText, itemRankText, itemNameText, itemAmountText, itemLevelText,
        countbarAmountText, driverCountbarAmountText, upgradeText;
    std::shared_ptr<engine::Sprite> coinSprite, jewelrySprite;

    std::vector<std::string> itemIdList;
    bool isBoxOpend = true;  // taps are ignored while true
    int itemCount = 0;
    int openBoxTypeIndex = 0;
    int maxCountbarCount = 0;
    int maxDriverUpgradLevel = 0;
    EItemType itemType = EItemType::None;
    bool isDrawResult = false;

    void Initialize() override;
    void OnDrawScreen(const std::vector<std::string>& itemList, EBoxType boxType, std::function<void()> resultCallback);
    void Reset();
    void Update() override;
    // What the screen is doing, for the scripted driver and the tests.
    enum class EPhase { Hidden, Landing, Waiting, Opening, Card, Summary, Leaving };
    EPhase Phase() const { return phase_; }
    // The revealed cards so far, in reveal order (catalog ids).
    const std::vector<std::string>& Revealed() const { return revealed_; }

private:
    void OnTap();
    void OpenBox();
    void OnOpenBoxComplete();
    void StartUpdateCount();
    void UpdateCountComplete();
    void OnDrawResult();
    void OnHide();
    void Finish();
    engine::Routine After(float seconds, void (RewardBoxScreen::*step)());
    void Landed();
    void CardShown();
    void SummaryReady();

    EPhase phase_ = EPhase::Hidden;
    std::function<void()> onResult_;
    std::string previousScreen_;
    std::vector<std::string> revealed_;
    bool counting_ = false;
    float countElapsed_ = 0;
    engine::RoutineHandle step_;
};

// Opens the reward-box screen of the current screen group with the items; logs when there is none.
void ShowRewardBoxScreen(const std::vector<std::string>& items, EBoxType box);

}  // namespace golf
