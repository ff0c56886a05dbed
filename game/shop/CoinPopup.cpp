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
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Color;
using engine::GameObject;
using engine::Log;

namespace {
int64_t Amount(const std::map<std::string, int64_t>& m, const char* code) {
    auto it = m.find(code);
    return it == m.end() ? 0 : it->second;
}
std::string PriceText(const CatalogItem& b) {
    // A pack priced in both currencies is charged and shown in jewels.
    if (int64_t j = Amount(b.VirtualCurrencyPrices, "GJ")) return shop::Thousands(j) + " JEWELS";
    return shop::Thousands(Amount(b.VirtualCurrencyPrices, "GC")) + " COINS";
}
}  // namespace

void CoinPopup::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                     CommonCard* commonCard, std::function<void(bool)> actionComplete, std::function<void(bool)>) {
    CommonPopup::Show(bundledItem, catalogItem, strKey, commonCard, std::move(actionComplete), nullptr);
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
    const int64_t gc = select_bundledItem.VirtualCurrencyPrices.count("GJ") ? 0 : Amount(select_bundledItem.VirtualCurrencyPrices, "GC");
    if (!store->CheckJewelry(static_cast<int>(gj))) {
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
        return;
    }
    if (!store->CheckCoin(static_cast<int>(gc))) {
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
        return;
    }
    engine::Ref<CoinPopup> self(this);
    store->ExecuteScript("BuyShopVirtualCurrency",
                         nlohmann::json{{"range", select_strKey}, {"bundleItemId", select_bundledItem.ItemId},
                                        {"catalogversion", store->BackendCatalogVersion}},
                         true, [self](const engine::backend::ExecuteScriptResult& r) {
                             if (self) self->OnCompleteBuyShopVirtualCurrency(r);
                             else HideWaitingPopup();
                         });
    Log::Info("OnClickBuy SendPacket");
    if (ui) ui->ShowPopup("waitingPopup", false);
}

void CoinPopup::OnCompleteBuyShopVirtualCurrency(const engine::backend::ExecuteScriptResult& r) {
    Log::Info("OnCompleteBuyShopVirtualCurrency : ");
    if (r.Error) {
        Log::Error("OnCompleteBuyShopVirtualCurrency : " + r.Error->StackTrace);
        HideWaitingPopup();
        return;
    }
    auto* ui = InterfaceManager::Existing();
    bool bought = false;
    if (r.Text("result") == "ok") {
        nlohmann::json d = r.Json("data");
        const std::string verdict = d.is_object() ? d.value("result", "") : "";
        Log::Info("result " + verdict);
        if (verdict == "ok") {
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
    }
    GetGameObject()->SetActive(false);
    HideWaitingPopup();
    // "Purchased" only for a purchase that happened; a shortage shows its own notice alone.
    if (bought && ui)
        if (auto* notice = ui->GetPopupComponent<NoticePopup>("noticePopup")) notice->Show("Purchased", 2.0f, false);
}

}  // namespace golf
