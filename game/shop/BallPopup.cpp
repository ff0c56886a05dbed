/*
 * Shows a ball's owned count and its packs, buys a chosen pack and animates the count to its new
 * value. Show gathers the packs in listPurchaseItems, OnClickBuy copies one into sendPurchaseItem,
 * and OnClickBuyOK checks the balance and sends the purchase. A grant sets the start and end of
 * the count-up and asks for the inventory; when that answer comes, or fails, the popup is redrawn
 * through Show and the count-up starts, advanced by Update. purchaseGranted_ records which of the
 * two requests an error belongs to.
 */
#include "game/shop/BallPopup.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/shop/BagList.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/shop/ShopCard.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Color;
using engine::GameObject;
using engine::Log;

namespace {
// Null means the item has no price in that currency, which is not the same as a price of 0. The
// pointer leads into c's own map, so c must outlive it.
const int64_t* Price(const CatalogItem& c, const char* code) {
    auto it = c.VirtualCurrencyPrices.find(code);
    return it == c.VirtualCurrencyPrices.end() ? nullptr : &it->second;
}
}  // namespace

// The length of the item list wins over currency: 5 bundled items beside 100 GJ give 5.
int64_t PackCount(const CatalogItem& pack) {
    if (!pack.Bundle) return 0;
    if (!pack.Bundle->BundledItems.empty()) return static_cast<int64_t>(pack.Bundle->BundledItems.size());
    const auto& v = pack.Bundle->BundledVirtualCurrencies;
    if (auto it = v.find("GJ"); it != v.end()) return it->second;
    if (auto it = v.find("GC"); it != v.end()) return it->second;
    return 0;
}

// The map sorts by text, so "10" comes before "2". A bundle id without a catalog entry is dropped
// in the second loop, after it has already taken its value.
std::vector<const CatalogItem*> CatalogBallPacks(const std::string& ballId) {
    std::vector<const CatalogItem*> out;
    auto* store = PlayerData::Existing();
    if (!store) return out;
    std::vector<std::string> ids;
    store->GetCatalogItemIdToBundleId(ids, ballId);
    std::map<std::string, std::string> byValue;  // ordered by plain string comparison
    for (const auto& id : ids) {
        std::string v = store->GetCatalogCustomData(id, "BALLPOPUP").value_or("");
        if (!v.empty()) byValue.emplace(v, id);  // the first bundle with a value wins
    }
    for (auto& [v, id] : byValue)
        if (const CatalogItem* c = store->GetCatalog(id)) out.push_back(c);
    return out;
}

// A limit of 0 or less gives the end value at once. From 10 to 15, half-way through, the sum is
// 12.5 and the result 12.
int64_t CountUpValue(float start, float end, float elapsed, float limit) {
    float t = limit > 0 ? std::clamp(elapsed / limit, 0.0f, 1.0f) : 1.0f;
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(start) + (end - start) * static_cast<double>(t)));
}

std::vector<const CatalogItem*> CardBallPacks(const std::vector<std::string>& keys) {
    std::vector<const CatalogItem*> out;
    auto* store = PlayerData::Existing();
    if (!store) return out;
    for (const auto& key : keys) {
        const CatalogItem* pack = store->GetCatalog(store->GetShopData(key));
        // Repeats are found by comparing pointers. A skipped key leaves no gap: if the second of
        // three names no pack, the third key's pack moves to slot 1.
        if (pack && std::find(out.begin(), out.end(), pack) == out.end()) out.push_back(pack);
    }
    return out;
}

void BallPopup::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                     CommonCard* commonCard, std::function<void(bool)> actionComplete, std::function<void(bool)>) {
    // Copies first: the arguments may be the remembered fields themselves.
    const CatalogItem bundle = bundledItem, ball = catalogItem;
    // The base runs first: IsShown() is read after it, and the code further down hides those of
    // its controls that do not apply to a ball.
    CommonPopup::Show(bundle, ball, strKey, commonCard, std::move(actionComplete), nullptr);
    auto* store = PlayerData::Existing();
    if (!store || !IsShown()) return;
    auto sprite = ItemPicture(ball.ItemId);
    for (auto& img : listImages)
        if (img) img->sprite = sprite;
    const auto* owned = InventoryArchive::Instance()->GetItem(InventoryArchive::GetItemCategory(bundle.ItemClass), ball.ItemId);
    // Empty text stands for a ball not owned and turns gameObjectNew on; an owned ball without
    // RemainingUses shows "x0".
    std::string countText = owned ? "x" + std::to_string(owned->RemainingUses.value_or(0)) : "";
    if (textInvenCount) textInvenCount->text = countText;
    if (gameObjectNew) gameObjectNew->SetActive(countText.empty());
    if (textDesc) textDesc->text = store->GetCatalogCustomData(ball.ItemId, "desc").value_or("");
    listPurchaseItems.clear();
    auto* card = dynamic_cast<BallCard*>(commonCard);
    std::vector<const CatalogItem*> packs;
    if (card) packs = CardBallPacks(card->listKeys);
    else if (owned && ball.ItemId != store->GetDefaultBall()) packs = CatalogBallPacks(ball.ItemId);
    // Decided apart from the pack list, so an owned ball for which no packs were found still has
    // its slots cleared and its buy buttons hidden.
    const bool showPacks = card || (owned && ball.ItemId != store->GetDefaultBall());
    if (showPacks) {
        for (size_t i = 0; i < kSlots; ++i) {
            for (auto* go : {gameObjectsCoins[i].Get(), gameObjectsJewelrys[i].Get()})
                if (go) go->SetActive(false);
            if (textCounts[i]) textCounts[i]->text.clear();
            // A slot without a pack has no buy button.
            if (buttonsBuy[i]) buttonsBuy[i]->SetActive(i < packs.size());
        }
        if (packs.size() > kSlots) Log::Warning("[BallPopup] " + std::to_string(packs.size()) + " packs of " + ball.ItemId + "; the first 3 are shown");
        // Slot j and index j of listPurchaseItems must mean the same pack, because OnClickBuy uses
        // the button's number as the list index. Packs past the third are listed but get no price.
        for (size_t j = 0; j < packs.size(); ++j) {
            AddPack(*packs[j]);
            if (j < kSlots) SetPrice(*packs[j], j);
        }
    }
    // The packs are bought here: the base's buy and upgrade controls do not apply to a ball.
    for (auto* go : {buttonBuy.Get(), buttonUpgradeON.Get(), buttonUpgradeOFF.Get(), gameObjectUpgradeGroup.Get(),
                     gameObjectUpgradeEffect.Get(), gameObjectCoin.Get(), gameObjectJewelry.Get()})
        if (go) go->SetActive(false);
    // Only an owned ball is equipped from here.
    if (!owned)
        for (auto* go : {buttonUse.Get(), buttonConfirm.Get()})
            if (go) go->SetActive(false);
    SetEffectBallCount(false, true);
    if (gameObjectTalk) gameObjectTalk->SetActive(false);
}

void BallPopup::AddPack(const CatalogItem& pack) {
    for (const auto& p : listPurchaseItems)
        if (p.ItemId == pack.ItemId) return;
    listPurchaseItems.push_back(pack);
}

// Needs slot < kSlots, which Show ensures. Jewels are handled second, so a pack priced in both
// currencies ends up showing jewels, the currency OnClickBuyOK charges.
void BallPopup::SetPrice(const CatalogItem& pack, size_t slot) {
    if (const int64_t* gc = Price(pack, "GC")) {
        if (textCoinPrices[slot]) textCoinPrices[slot]->text = std::to_string(*gc);
        if (gameObjectsCoins[slot]) gameObjectsCoins[slot]->SetActive(true);
        if (gameObjectsJewelrys[slot]) gameObjectsJewelrys[slot]->SetActive(false);
    }
    if (const int64_t* gj = Price(pack, "GJ")) {
        if (textJewelryPrices[slot]) textJewelryPrices[slot]->text = std::to_string(*gj);
        if (gameObjectsCoins[slot]) gameObjectsCoins[slot]->SetActive(false);
        if (gameObjectsJewelrys[slot]) gameObjectsJewelrys[slot]->SetActive(true);
    }
    if (!pack.Bundle) return;
    if (textCounts[slot]) textCounts[slot]->text = "+" + std::to_string(PackCount(pack));
}

void BallPopup::OnClickBuy(int index) {
    // A slot without a pack buys nothing.
    if (index < 0 || static_cast<size_t>(index) >= listPurchaseItems.size()) {
        // The empty item makes a later OnClickBuyOK return at its ItemId test instead of buying
        // the pack chosen before.
        sendPurchaseItem = CatalogItem();
        return;
    }
    sendPurchaseItem = listPurchaseItems[static_cast<size_t>(index)];
    // The slot picks the effect and the count-up time, by default 0.8, 1 or 1.5 seconds; both are
    // used once the purchase is complete.
    if (static_cast<size_t>(index) < gameObjectEffects.size()) gameObjectCloseEffect = gameObjectEffects[static_cast<size_t>(index)];
    if (static_cast<size_t>(index) < kSlots) fEffectBallCountLimitTime = fEffectBallCountLimitTimes[static_cast<size_t>(index)];
    OnClickBuy();
}

void BallPopup::OnClickBuyOK() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    if (!store || sendPurchaseItem.ItemId.empty()) return;
    const int64_t* gj = Price(sendPurchaseItem, "GJ");
    const int64_t* gc = Price(sendPurchaseItem, "GC");
    // A pack priced in both currencies is charged in jewels alone: only that balance must cover it.
    if (gj && !store->CheckBuyJewelryVirtualCurrency(&sendPurchaseItem)) {
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
        return;
    }
    if (!gj && gc && !store->CheckBuyCoinVirtualCurrency(&sendPurchaseItem)) {
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
        return;
    }
    const std::string currency = gj ? "GJ" : "GC";
    const int64_t price = gj ? *gj : gc ? *gc : 0;
    // Reset before sending, or a refusal of this purchase could be taken for a failed inventory
    // read.
    purchaseGranted_ = false;
    packetTime = shop::SendPurchase(this, sendPurchaseItem.ItemId, currency, price);
    Log::Info("OnClickBuy SendPacket");
}

// Receives the failures of the inventory read as well, since OnCompletePurchaseItem passes this
// method on for them.
void BallPopup::OnPurchaseItemError(const engine::backend::BackendError& e) {
    Log::Error("[" + std::to_string(engine::Time::TimeSinceStart() - packetTime) + "] PurchaseItem : " + e.Report());
    if (purchaseGranted_) {
        // The purchase went through and only the inventory read failed: what it granted stands.
        OnCompleteGetUserInventory(nullptr);
        return;
    }
    HideWaitingPopup();
    // The backend's verdict is shown: a shortage it found gets its notice, anything else the error's text.
    shop::ShowPurchaseRefusal(e, Price(sendPurchaseItem, "GJ") != nullptr);
}

void BallPopup::OnCompletePurchaseItem(const std::vector<engine::backend::ItemInstance>& items) {
    Log::Info("[" + std::to_string(engine::Time::TimeSinceStart() - packetTime) +
              "] OnCompletePurchaseItem : " + std::to_string(items.size()));
    purchaseGranted_ = true;
    for (const auto& it : items) {
        if (!it.BundleContents.empty()) continue;  // the pack's own container
        const int64_t uses = it.RemainingUses.value_or(0);
        fEffectBallEndCount = static_cast<float>(uses);
        // With 25 uses of which 10 are new, the count runs from 15 to 25. If several items are
        // granted, the last one that is not a container sets the range.
        fEffectBallStartCount = static_cast<float>(uses - it.UsesIncrementedBy.value_or(0));
        Log::Info("PurchaseItem " + it.DisplayName + " " + it.ItemId + " " + std::to_string(uses));
        shop::AddGranted(it);
    }
    if (!PlayerData::Existing()) return;
    shop::ReadInventoryAfterPurchase(this, [](BallPopup* p, const engine::backend::BackendError& e) { p->OnPurchaseItemError(e); });
}

// Also called with null after a failed read: the store is then not updated, and the rest runs as
// for a success.
void BallPopup::OnCompleteGetUserInventory(const engine::backend::InventoryResult* r) {
    if (r)
        if (auto* store = PlayerData::Existing()) store->OnCompleteGetUserInventory(*r);
    purchaseGranted_ = false;
    Show(select_bundledItem, select_catalogItem, select_strKey, select_commonCard.Get(), onActionComplete, nullptr);
    Log::Info(" " + std::to_string(fEffectBallStartCount) + " " + std::to_string(fEffectBallEndCount) + " " +
              std::to_string(fEffectBallCountLimitTime));
    // Has to follow Show, which ends by stopping the count-up; the other way round the number
    // would change without counting.
    SetEffectBallCount(true, true);
    if (onActionComplete) onActionComplete(true);
    HideWaitingPopup();
    if (!InterfaceManager::Existing()) return;
    shop::ShowNotice("Purchased");
    ReloadBag();
}

// With isEffectApply false the slot's close effect is left as it is. Update ends a run that way,
// so the effect stays active until a later call, such as the one in OnDisable, turns it off.
void BallPopup::SetEffectBallCount(bool isRun, bool isEffectApply) {
    bEffectBallCount = isRun;
    if (isRun) fEffectBallCountElapsedTime = 0;
    for (auto& a : animatorCloses)
        if (a) a->SetActive(isRun);
    if (isEffectApply && gameObjectCloseEffect) gameObjectCloseEffect->SetActive(isRun);
}

void BallPopup::Update() {
    if (!bEffectBallCount || !textInvenCount) return;
    fEffectBallCountElapsedTime += engine::Time::DeltaTime();
    textInvenCount->text =
        "x" + std::to_string(CountUpValue(fEffectBallStartCount, fEffectBallEndCount, fEffectBallCountElapsedTime, fEffectBallCountLimitTime));
    // The text is written before this test and the time share is clamped, so the last frame of a
    // run shows the end count: at 0.81 of 0.8 seconds the share is 1.
    if (fEffectBallCountElapsedTime > fEffectBallCountLimitTime) SetEffectBallCount(false, false);
}

void BallPopup::OnClickToggleTalk() {
    // Show hides the talk again, so the redraw after a purchase closes it too.
    if (gameObjectTalk) gameObjectTalk->SetActive(!gameObjectTalk->ActiveSelf());
}

}  // namespace golf
