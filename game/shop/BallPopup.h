#pragma once
// A ball's popup: everything the item popup shows, the ball's owned count and description, and up
// to three packs of the ball side by side, each bought through the backend's item purchase. The
// inventory is read again afterwards and the owned count counts up to the new number.
#include <array>
#include <string>
#include <vector>

#include "game/shop/CommonPopup.h"

namespace golf {

class BallCard;

// The number a pack holds: its item list's length, else its jewels, else its coins, else 0.
int64_t PackCount(const CatalogItem& pack);
// The packs of a ball card's keys, in slot order, each once (a key naming no pack is skipped).
std::vector<const CatalogItem*> CardBallPacks(const std::vector<std::string>& keys);
// The owned ball's packs from the catalog: bundles led by the ball whose "BALLPOPUP" value is set,
// ordered by that value as text (the first bundle of a value wins).
std::vector<const CatalogItem*> CatalogBallPacks(const std::string& ballId);
// The count-up's value after `elapsed` of `limit` seconds, rounded half to even.
int64_t CountUpValue(float start, float end, float elapsed, float limit);

class BallPopup : public CommonPopup {
public:
    static constexpr size_t kSlots = 3;
    engine::Ref<engine::Text> textInvenCount;
    std::vector<engine::Ref<engine::Image>> listImages;
    std::array<engine::Ref<engine::Text>, kSlots> textCounts;
    std::array<engine::Ref<engine::GameObject>, kSlots> gameObjectsCoins, gameObjectsJewelrys, buttonsBuy;
    std::array<engine::Ref<engine::Text>, kSlots> textJewelryPrices, textCoinPrices;
    std::vector<engine::Ref<engine::GameObject>> animatorCloses;  // active while the count-up runs
    std::vector<engine::Ref<engine::GameObject>> gameObjectEffects;
    engine::Ref<engine::Text> textDesc;
    engine::Ref<engine::GameObject> gameObjectTalk;
    std::vector<CatalogItem> listPurchaseItems;
    CatalogItem sendPurchaseItem;
    bool bEffectBallCount = false;
    float fEffectBallStartCount = 0, fEffectBallEndCount = 0, fEffectBallCountElapsedTime = 0;
    float fEffectBallCountLimitTime = 1;
    std::array<float, kSlots> fEffectBallCountLimitTimes = {0.8f, 1.0f, 1.5f};

    using CommonPopup::Show;
    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              CommonCard* commonCard, std::function<void(bool)> actionComplete,
              std::function<void(bool)> upgradeAction) override;
    using CommonPopup::OnClickBuy;
    void OnClickBuy(int index);
    void OnClickBuyOK() override;
    void OnPurchaseItemError(const engine::backend::BackendError& e);
    void OnCompletePurchaseItem(const std::vector<engine::backend::ItemInstance>& items);
    void OnCompleteGetUserInventory(const engine::backend::InventoryResult* r);
    void OnClickToggleTalk();
    void Update() override;
    void OnDisable() override { SetEffectBallCount(false, true); }

private:
    void SetPrice(const CatalogItem& pack, size_t slot);
    void SetEffectBallCount(bool isRun, bool isEffectApply);
    void AddPack(const CatalogItem& pack);
    bool purchaseGranted_ = false;
};

}  // namespace golf
