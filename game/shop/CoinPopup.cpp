#include "game/shop/CoinPopup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/account/AccountRules.h"
#include "game/account/PlayerData.h"
#include "game/shop/RewardWidgets.h"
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

std::vector<const CatalogItem*> CoinPacks() {
    std::vector<const CatalogItem*> out;
    auto* store = PlayerData::Existing();
    if (!store) return out;
    // The shop's coin cards: packs whose custom data names their card slot ("COINCARD": n).
    std::vector<std::pair<int64_t, const CatalogItem*>> slots;
    for (const auto& c : store->catalogOrder) {
        auto slot = store->GetCatalogCustomData(c.ItemId, "COINCARD");
        if (!slot || c.ItemClass != "currency" || !c.Bundle || Amount(c.Bundle->BundledVirtualCurrencies, "GC") <= 0 ||
            c.VirtualCurrencyPrices.empty())
            continue;
        slots.emplace_back(account::ParseDecimal(*slot).value_or(0), &c);
    }
    std::stable_sort(slots.begin(), slots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [n, c] : slots) out.push_back(c);
    return out;
}

void CoinPopup::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                     std::function<void(bool)> actionComplete, std::function<void(bool)>) {
    CommonPopup::Show(bundledItem, catalogItem, strKey, std::move(actionComplete), nullptr);
    if (!IsShown() || !bundledItem.Bundle) return;
    const int64_t amount = Amount(bundledItem.Bundle->BundledVirtualCurrencies, "GC");
    // "<kind>-COIN-<id>": the amount comes from the bundle's contents alone.
    auto parts = account::Split(bundledItem.ItemId, '-');
    if (parts.size() < 2 || parts[1] != "COIN") Log::Info("Not Coin " + bundledItem.ItemId);
    if (textSellCount) textSellCount->text = shop::Thousands(amount);
    if (textPrice) textPrice->text = PriceText(bundledItem);
    if (imageItem) imageItem->sprite = engine::SpriteLibrary::Find("Shop/Coin");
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
    const int64_t gj = Amount(select_bundledItem.VirtualCurrencyPrices, "GJ");
    const int64_t gc = gj ? 0 : Amount(select_bundledItem.VirtualCurrencyPrices, "GC");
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

void CoinShop::LoadData() {
    if (!content) return;
    auto packs = CoinPacks();
    auto* store = PlayerData::Existing();
    shownCatalog_ = store ? store->catalogOrder.size() : 0;
    const std::vector<engine::Transform*> old = content->GetTransform()->Children();
    for (auto* c : old) GameObject::Destroy(c->GetGameObject());
    GameObject* parent = content->GetGameObject();
    for (size_t i = 0; i < packs.size(); ++i) {
        const CatalogItem& b = *packs[i];
        GameObject* card = GameObject::Create("Card " + b.ItemId, parent->GetTransform());
        auto* r = engine::EnsureRect(card);
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->sizeDelta = {320, 380};
        r->anchoredPosition = {-340 + 340.0f * static_cast<float>(i % 3), -200 - 400.0f * static_cast<float>(i / 3)};
        auto* bg = card->AddComponent<engine::Image>();
        bg->sprite = engine::SpriteLibrary::Find("UI/Panel");
        bg->color = Color::FromBytes(250, 250, 245);
        auto* button = card->AddComponent<engine::Button>();
        button->targetGraphic = engine::Ref<engine::Graphic>(bg);
        card->AddComponent<ButtonEvent>();
        engine::Ref<CoinShop> self(this);
        const std::string id = b.ItemId;
        button->onClick.Add([self, id] {
            if (self) self->OnClickCard(id);
        });
        auto child = [card](const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
            GameObject* go = GameObject::Create(name, card->GetTransform());
            auto* rt = engine::EnsureRect(go);
            rt->anchoredPosition = pos;
            rt->sizeDelta = size;
            return go;
        };
        auto* pic = child("Picture", {0, 50}, {180, 180})->AddComponent<engine::Image>();
        pic->sprite = engine::SpriteLibrary::Find("Shop/Coin");
        pic->preserveAspect = true;
        auto* amount = child("Amount", {0, -75}, {300, 60})->AddComponent<engine::Text>();
        amount->text = shop::Thousands(Amount(b.Bundle->BundledVirtualCurrencies, "GC"));
        amount->fontSize = 48;
        amount->color = Color::FromBytes(40, 48, 60);
        auto* price = child("Price", {0, -140}, {300, 50})->AddComponent<engine::Text>();
        price->text = PriceText(b);
        price->fontSize = 34;
        price->color = Color::FromBytes(30, 140, 170);
    }
    content->sizeDelta = {content->sizeDelta.x, 400.0f * static_cast<float>((packs.size() + 2) / 3) + 20};
}

void CoinShop::Update() {
    // The catalog comes with the start-up load, after the screen was built.
    if (auto* store = PlayerData::Existing(); store && store->catalogOrder.size() != shownCatalog_) LoadData();
}

void CoinShop::OnClickCard(const std::string& bundleId) {
    auto* store = PlayerData::Existing();
    const CatalogItem* b = store ? store->GetCatalog(bundleId) : nullptr;
    if (!b || !coinPopup) return;
    coinPopup->Show(*b, *b, shopKey + "-" + store->GetCatalogCustomData(bundleId, "COINCARD").value_or(""), nullptr, nullptr);
}

}  // namespace golf
