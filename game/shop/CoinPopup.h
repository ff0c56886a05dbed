#pragma once
// The coin shop: coin packs of the catalog as cards, and the pack's popup that buys it through the
// backend's "BuyShopVirtualCurrency" and applies the balances it answers with.
#include <string>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "game/shop/CommonPopup.h"

namespace golf {

class CoinPopup : public CommonPopup {
public:
    engine::Ref<engine::GameObject> buttonBuy;
    engine::Ref<engine::Text> textPrice;

    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              std::function<void(bool)> actionComplete, std::function<void(bool)> upgradeAction) override;
    virtual void OnClickBuyOK();
    virtual void OnCompleteBuyShopVirtualCurrency(const engine::backend::ExecuteScriptResult& r);
};

// The coin packs of the catalog, in catalog order: currency bundles that hold coins and have a price.
std::vector<const CatalogItem*> CoinPacks();

// The shop screen's coin cards; a tap opens the pack's popup.
class CoinShop : public engine::Component {
public:
    engine::Ref<engine::RectTransform> content;
    engine::Ref<CoinPopup> coinPopup;
    std::string shopKey = "COINCARD";

    void OnEnable() override { LoadData(); }
    void Update() override;
    void LoadData();
    void OnClickCard(const std::string& bundleId);

private:
    size_t shownCatalog_ = 0;
};

}  // namespace golf
