/*
 * Adapts the common item popup to packs that contain currency. Show lets CommonPopup::Show
 * remember the pack and fill the fields, then overwrites the count, price, picture and buttons.
 * OnClickBuyOK checks the player's balances, sends the purchase script and puts up the waiting
 * popup. The answer arrives in OnCompleteBuyShopVirtualCurrency, which applies the changed
 * balances and closes both popups.
 */
#include "game/shop/CoinPopup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/account/AccountRules.h"
#include "game/account/PlayerData.h"
#include "game/shop/RewardWidgets.h"
#include "game/shop/ShopCard.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"
#include "game/ui/Widgets.h"

namespace golf {

using shop::Amount;

using engine::Color;
using engine::GameObject;
using engine::Log;

namespace {
std::string PriceText(const CatalogItem& b) {
    // A pack priced in both currencies is charged and shown in jewels.
    if (int64_t j = Amount(b.VirtualCurrencyPrices, "GJ")) return shop::Thousands(j) + " JEWELS";
    // Reached when the GJ amount is missing or zero.
    return shop::Thousands(Amount(b.VirtualCurrencyPrices, "GC")) + " COINS";
}
}  // namespace

// The unnamed last argument is ignored and the base gets a null upgrade action, which leaves any
// earlier one in place.
void CoinPopup::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                     CommonCard* commonCard, std::function<void(bool)> actionComplete, std::function<void(bool)>) {
    CommonPopup::Show(bundledItem, catalogItem, strKey, commonCard, std::move(actionComplete), nullptr);
    // The base returns without filling anything when the store or an item id is missing, and a
    // pack without a Bundle has no currencies to count.
    if (!IsShown() || !select_bundledItem.Bundle) return;
    const CatalogItem& b = select_bundledItem;
    std::string note;
    const std::string count = shop::CoinPackCountText(b.ItemId, Amount(b.Bundle->BundledVirtualCurrencies, "GC"), &note);
    if (!note.empty()) Log::Info(note + " " + b.ItemId);  // the count keeps the plain "x" text
    else if (textSellCount) textSellCount->text = count;
    if (textPrice) textPrice->text = PriceText(b);
    if (imageItem) imageItem->sprite = shop::BundlePicture(b, b, true);
    if (textDescKey) textDescKey->text.clear();  // a pack has no stats
    if (textDescValue) textDescValue->text.clear();
    // The base chooses among these by equipped state and upgrade state, neither of which applies
    // to a pack, so they are hidden after it has run.
    for (auto* go : {buttonUse.Get(), buttonConfirm.Get(), buttonDeselect.Get(), buttonUpgradeON.Get(), buttonUpgradeOFF.Get()})
        if (go) go->SetActive(false);
    if (buttonBuy) buttonBuy->SetActive(true);
}

void CoinPopup::OnClickBuyOK() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    if (!store || select_bundledItem.ItemId.empty()) return;
    // A pack priced in both currencies is charged in jewels alone.
    const int64_t gj = Amount(select_bundledItem.VirtualCurrencyPrices, "GJ");
    // The presence of a GJ price decides, so a pack at 5 GJ and 100 GC asks for 5 jewels and 0
    // coins.
    const int64_t gc = select_bundledItem.VirtualCurrencyPrices.count("GJ") ? 0 : Amount(select_bundledItem.VirtualCurrencyPrices, "GC");
    if (!store->CheckJewelry(static_cast<int>(gj))) {
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
        return;
    }
    if (!store->CheckCoin(static_cast<int>(gc))) {
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
        return;
    }
    // The checks above spare a request that would fail, but the backend decides: its answer may
    // still report a shortage, which the handler below deals with.
    shop::AskShopScript(this, "BuyShopVirtualCurrency", select_strKey, select_bundledItem.ItemId, &CoinPopup::OnCompleteBuyShopVirtualCurrency);
    Log::Info("OnClickBuy SendPacket");
    if (ui) ui->ShowPopup("waitingPopup", false);
}

void CoinPopup::OnCompleteBuyShopVirtualCurrency(const engine::backend::ExecuteScriptResult& r) {
    Log::Info("OnCompleteBuyShopVirtualCurrency : ");
    std::string verdict;
    nlohmann::json d;
    // When the answer cannot be used, no balance is touched and this popup is not closed here.
    if (!shop::ReadShopAnswer(r, "OnCompleteBuyShopVirtualCurrency", verdict, d)) return;
    auto* ui = InterfaceManager::Existing();
    bool bought = false;
    if (verdict == "ok") {
        // Covers both what was paid and what the pack contained. A key absent from the answer is
        // passed on as a null JSON value.
        if (auto* store = PlayerData::Existing())
            for (const char* k : {"SubtractJewelryUserVirtualCurrency", "SubtractCoinUserVirtualCurrency",
                                  "AddJewelryUserVirtualCurrency", "AddCoinUserVirtualCurrency"})
                store->UpdateModifyUserVirtualCurrencyResult(d.value(k, nlohmann::json()));
        bought = true;
    } else if (verdict == "Lack of jewelry") {
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
    } else if (verdict == "Lack of coin") {
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
    }
    // Reached for any verdict that could be read. One that matches no branch above closes the
    // popup without a notice.
    GetGameObject()->SetActive(false);
    HideWaitingPopup();
    // "Purchased" only for a purchase that happened; a shortage shows its own notice alone.
    if (bought) shop::ShowNotice("Purchased");
}

}  // namespace golf
