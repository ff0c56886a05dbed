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
    std::string select_strKey;
    CatalogItem select_bundledItem, select_catalogItem;
    std::function<void(bool)> onActionComplete, onUpgradeComplete;

    virtual ~CommonPopup() = default;
    virtual void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                      std::function<void(bool)> actionComplete, std::function<void(bool)> upgradeAction);
    virtual void OnClickClose() { GetGameObject()->SetActive(false); }
    virtual void OnClickUse();
    virtual void OnClickDeselect();
    virtual void OnClickConfirm() { OnClickClose(); }
    virtual void OnClickUpgrade();
    virtual void OnCompleteItemUpgrade(const engine::backend::ExecuteScriptResult& r);
    bool IsShown() const { return GetGameObject()->ActiveSelf(); }
};

class DriverLevelUp : public CommonPopup {
public:
    engine::Ref<engine::Image> imagePreviousUpgradeCountBar, imageGageHandle;
    engine::Ref<engine::Text> textPreviousUpgradeCountBar, textPreviousLevel, textDescLevel, textDistanceMin,
        textDistanceMax, textDistanceGap;
    float gageDuration = 1;
    std::string maxLevelSentence = "MAX LEVEL";
    float fillAmountendValue = 0;

    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              std::function<void(bool)> actionComplete, std::function<void(bool)> upgradeAction) override;
    void StartGage();
};

}  // namespace golf
