#pragma once
// The detail popup of one catalog item: grade, name, picture, count, stat lines, the driver's
// upgrade block and the equip controls; its upgrade goes to the backend's "ItemUpgrade" and the
// driver level-up popup presents the new level.
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace golf {

using CatalogItem = engine::backend::CatalogItem;
class CommonCard;

// Stat lines of an item: labels and values, one per line joined by "\r\n".
struct StatLines {
    std::string keys, values;
};
StatLines GetStatLines(const std::string& itemId, bool isDefaultBall);

// What a driver's upgrade block shows for an owned driver.
struct DriverUpgrade {
    int level = 1, maxLevel = 0, need = 0, cost = 0, cards = 0;
    bool ready = false, affordable = false, belowMax = false;
    std::string countText;  // "cards/need", or "cards" at the maximum
    float fill = 0;
    bool CanUpgrade() const { return ready && affordable && belowMax && need > 0 && cost > 0; }
};
DriverUpgrade GetDriverUpgrade(const std::string& itemId);

class CommonPopup : public engine::Component {
public:
    engine::Ref<engine::Text> textTitle, textGrade, textSellCount, textUpgradeCountBar, textLevel, textUpgradeONCoin,
        textUpgradeOFFCoin, textDescKey, textDescValue;
    engine::Ref<engine::Image> imageItem, imageUpgradeCountBar;
    engine::Ref<engine::GameObject> gameObjectNew, gameObjectUpgradeGroup, gameObjectUpgradeEffect;
    engine::Ref<engine::GameObject> buttonUpgradeON, buttonUpgradeOFF, buttonUse, buttonConfirm, buttonDeselect;
    // The purchase controls, shown when the popup was opened from a shop card (a shop key given).
    engine::Ref<engine::GameObject> buttonBuy, gameObjectCoin, gameObjectJewelry;
    engine::Ref<engine::Text> textPriceCoin, textPriceJewelry;
    // Shown when a purchase has gone through (kept outside the popup, which closes).
    engine::Ref<engine::GameObject> gameObjectCloseEffect;
    std::string select_strKey;
    CatalogItem select_bundledItem, select_catalogItem;
    engine::Ref<CommonCard> select_commonCard;
    std::function<void(bool)> onActionComplete, onUpgradeComplete;

    virtual ~CommonPopup() = default;
    // Fills the popup from the bundle and its item and opens it; `commonCard` is the shop card that
    // opened it, or none (the bag).
    virtual void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                      CommonCard* commonCard, std::function<void(bool)> actionComplete,
                      std::function<void(bool)> upgradeAction);
    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              std::function<void(bool)> actionComplete, std::function<void(bool)> upgradeAction) {
        Show(bundledItem, catalogItem, strKey, nullptr, std::move(actionComplete), std::move(upgradeAction));
    }
    virtual void OnClickBuy() { OnClickBuyOK(); }
    virtual void OnClickBuyOK();
    virtual void OnCompleteBuyShopEvaluateRandom(const engine::backend::ExecuteScriptResult& r);
    virtual void OnClickClose() { GetGameObject()->SetActive(false); }
    virtual void OnClickUse();
    virtual void OnClickDeselect();
    virtual void OnClickConfirm() { OnClickClose(); }
    virtual void OnClickUpgrade();
    virtual void OnCompleteItemUpgrade(const engine::backend::ExecuteScriptResult& r);
    bool IsShown() const { return GetGameObject()->ActiveSelf(); }

protected:
    // The bag screen's list reloads, so a purchase shows there.
    static void ReloadBag();
    double packetTime = 0;
};

// Hides its object a while after it was shown (a purchase's close effect).
class TimedHide : public engine::Component {
public:
    float seconds = 1.2f;
    void OnEnable() override { left_ = seconds; }
    void Update() override;

private:
    float left_ = 0;
};

class DriverLevelUp : public CommonPopup {
public:
    engine::Ref<engine::Image> imagePreviousUpgradeCountBar, imageGageHandle;
    engine::Ref<engine::Text> textPreviousUpgradeCountBar, textPreviousLevel, textDescLevel, textDistanceMin,
        textDistanceMax, textDistanceGap;
    float gageDuration = 1;
    std::string maxLevelSentence = "MAX LEVEL";
    float fillAmountendValue = 0;

    using CommonPopup::Show;
    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              CommonCard* commonCard, std::function<void(bool)> actionComplete,
              std::function<void(bool)> upgradeAction) override;
    void StartGage();
};

}  // namespace golf
