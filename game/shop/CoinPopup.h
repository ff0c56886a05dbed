#pragma once
// A coin pack's popup: buys the pack through the backend's "BuyShopVirtualCurrency" and applies
// the balances it answers with.
#include <string>
#include <vector>

#include "game/shop/CommonPopup.h"

namespace golf {

class CoinPopup : public CommonPopup {
public:
    engine::Ref<engine::Text> textPrice;

    using CommonPopup::Show;
    void Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
              CommonCard* commonCard, std::function<void(bool)> actionComplete,
              std::function<void(bool)> upgradeAction) override;
    void OnClickBuyOK() override;
    virtual void OnCompleteBuyShopVirtualCurrency(const engine::backend::ExecuteScriptResult& r);
};

}  // namespace golf
