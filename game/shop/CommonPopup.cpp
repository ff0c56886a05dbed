/*
 * Presents one item with its grade, stats and driver upgrade state, and carries out buying,
 * equipping, deselecting and upgrading it. Show keeps copies of the items, the shop key and the
 * callbacks, and the click handlers work from those, so it has to come first. A non-empty key puts
 * the popup in selling mode; an empty one leaves the equip controls. Purchases and upgrades go out
 * as backend scripts, and their completion methods update inventory and balances before they run
 * the callbacks. DriverLevelUp adds a comparison with the previous level, and StartGage then
 * animates the bar that its Show prepared.
 */
#include "game/shop/CommonPopup.h"

#include <cmath>

#include "engine/backend/BackendClient.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/BagList.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/ShopCard.h"
#include "game/ui/StockPopups.h"
#include "engine/core/Engine.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using shop::Put;
using shop::Toggle;

using engine::Log;
using C = ItemDefine::ECategory;

// Builds two texts with matching line breaks, names in one and values in the other, so that line n
// of one belongs to line n of the other when they are shown side by side.
StatLines GetStatLines(const std::string& itemId, bool isDefaultBall) {
    static const char* kKeys[] = {"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN", "BUNKERIGNORE"};
    StatLines out;
    auto* store = PlayerData::Existing();
    if (!store) return out;
    const auto* item = store->GetCatalog(itemId);
    // An id without a catalogue entry counts as category none, so its zero stats are listed as
    // "--" and not skipped.
    const C cat = item ? InventoryArchive::GetItemCategory(item->ItemClass) : C::none;
    bool first = true;
    for (const char* key : kKeys) {
        std::string raw = store->GetCatalogCustomData(itemId, key).value_or("0");
        // A missing stat and an empty one are both treated as zero.
        if (raw.empty()) raw = "0";
        std::string value;
        if (raw == "0") {
            // Balls other than the default one list just the stats they have; other items keep the
            // line and show "--".
            if (cat == C::ball && !isDefaultBall) continue;
            value = "--";
        } else {
            double n = 0;
            if (cat == C::driver && std::string(key) == "DISTANCE") {
                // A driver's distance depends on its upgrade level, so the raw text serves only to
                // tell that the stat is not zero.
                n = InventoryArchive::Instance()->GetItemUpgradeLevelDistance(itemId);
            } else {
                try {
                    size_t used = 0;
                    n = std::stod(raw, &used);
                    // std::stod stops at the first character it cannot use. "12abc" gives 12 with
                    // 3 characters left over, and is counted as 0 here instead of being half read.
                    if (used != raw.size()) n = 0;
                } catch (const std::exception&) {
                    n = 0;
                }
            }
            // A distance is rounded to a whole number without a sign, so 229.6 becomes "230Y".
            // Other stats go through SignedWhole and end in SEC or %.
            if (cat == C::driver && std::string(key) == "DISTANCE")
                value = std::to_string(static_cast<long long>(std::llround(n))) + "Y";  // yards, as the level-up popup
            else
                value = shop::FormatFirst(std::string(key) == "TIME" ? "{0} SEC" : "{0} %", shop::SignedWhole(n));
        }
        // The break goes before each written line except the first. Testing what was written, not
        // the key's position, avoids an empty line at the top when the leading stats were skipped.
        if (!first) {
            out.keys += "\r\n";
            out.values += "\r\n";
        }
        first = false;
        out.keys += key;
        out.values += value;
    }
    return out;
}

// Collects the upgrade state of one driver for both the display and the check before an upgrade.
// Without a store the result keeps its default values.
DriverUpgrade GetDriverUpgrade(const std::string& itemId) {
    DriverUpgrade u;
    auto* store = PlayerData::Existing();
    if (!store) return u;
    const auto* owned = InventoryArchive::Instance()->GetItem(C::driver, itemId);
    u.level = shop::OwnedUpgradeLevel(owned);
    u.maxLevel = store->GetCatalogCustomDataInt(itemId, "maxupgradelevel");
    // Need and cost are stored under the current level, the one being left: at level 3 the keys
    // are "upgradelevelcount-3" and "upgradelevelcoin-3".
    u.need = store->GetCatalogCustomDataInt(itemId, "upgradelevelcount-" + std::to_string(u.level));
    u.cost = store->GetCatalogCustomDataInt(itemId, "upgradelevelcoin-" + std::to_string(u.level));
    u.cards = owned ? static_cast<int>(owned->RemainingUses.value_or(0)) : 0;
    u.belowMax = u.level < u.maxLevel;
    // Says that there are enough cards, whatever the level, so callers have to look at belowMax as
    // well.
    u.ready = owned && owned->RemainingUses && u.cards >= u.need;
    // The coins are looked at only when the cards suffice, so false here can mean a lack of
    // either.
    u.affordable = u.ready && store->CheckCoin(u.cost);
    // With 7 cards and a need of 10 this reads "7/10". At the top level there is nothing left to
    // reach, and it reads "7".
    u.countText = u.belowMax ? std::to_string(u.cards) + "/" + std::to_string(u.need) : std::to_string(u.cards);
    u.fill = shop::UpgradeBarFill(u.cards, u.need, !u.belowMax);
    return u;
}

void CommonPopup::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                       CommonCard* commonCard, std::function<void(bool)> actionComplete,
                       std::function<void(bool)> upgradeAction) {
    auto* store = PlayerData::Existing();
    // Returning here leaves the previously remembered item, key and callbacks untouched.
    if (!store || bundledItem.ItemId.empty() || catalogItem.ItemId.empty()) return;
    select_strKey = strKey;
    // Copies first: the arguments may be the remembered fields themselves.
    const CatalogItem bundleCopy = bundledItem, itemCopy = catalogItem;
    select_bundledItem = bundleCopy;
    select_catalogItem = itemCopy;
    select_commonCard = engine::Ref<CommonCard>(commonCard);
    onActionComplete = std::move(actionComplete);
    // Unlike the action callback, the upgrade callback survives a call that passes none.
    if (upgradeAction) onUpgradeComplete = std::move(upgradeAction);
    const std::string& id = catalogItem.ItemId;
    const C cat = InventoryArchive::GetItemCategory(bundledItem.ItemClass);
    int count = 0;
    if (bundledItem.Bundle) {
        // Goods are counted by their entries, so ten entries give 10. For other bundles the count
        // is the amount of currency inside, with GJ looked at before GC.
        if (cat == C::avatar || cat == C::ball || cat == C::driver) count = static_cast<int>(bundledItem.Bundle->BundledItems.size());
        else if (bundledItem.Bundle->BundledVirtualCurrencies.count("GJ")) count = static_cast<int>(bundledItem.Bundle->BundledVirtualCurrencies.at("GJ"));
        else if (bundledItem.Bundle->BundledVirtualCurrencies.count("GC")) count = static_cast<int>(bundledItem.Bundle->BundledVirtualCurrencies.at("GC"));
    }
    const auto* owned = InventoryArchive::Instance()->GetItem(cat, id);
    // This is the state for an item the player does not own; the branches below change it for
    // owned ones. Setting it each time clears what an earlier item left behind.
    Toggle(gameObjectNew, true);
    Toggle(gameObjectUpgradeGroup, false);
    Toggle(buttonUpgradeON, false);
    Toggle(buttonUpgradeOFF, false);
    bool upgradeEffect = false;
    if (owned && cat == C::driver) {
        Toggle(gameObjectNew, false);
        Toggle(gameObjectUpgradeGroup, true);
        auto u = GetDriverUpgrade(id);
        if (imageUpgradeCountBar) imageUpgradeCountBar->fillAmount = u.fill;
        Put(textLevel, std::to_string(u.level));
        Put(textUpgradeONCoin, shop::Thousands(u.cost));
        Put(textUpgradeOFFCoin, shop::Thousands(u.cost));
        // Coins play no part here: the effect marks a driver with enough cards even when the
        // upgrade cannot be paid for.
        upgradeEffect = u.ready && u.belowMax;
        Put(textUpgradeCountBar, u.countText);
        Toggle(buttonUpgradeON, u.CanUpgrade());
        Toggle(buttonUpgradeOFF, !u.CanUpgrade());
    }
    // An owned item that is not a driver is marked new only while its badge is set.
    if (owned && cat != C::driver) Toggle(gameObjectNew, InventoryArchive::Instance()->IsBadge(id));
    engine::Color grade = store->GetCatalogCustomDataGradeColor(id);
    // The first grade's colour is white, which a light panel would swallow.
    if (grade.r > 0.95f && grade.g > 0.95f && grade.b > 0.95f) grade = engine::Color::FromBytes(40, 48, 60);
    // The grade's wording goes into textTitle and the item's name into textGrade; both take the
    // grade's colour.
    Put(textTitle, store->GetCatalogCustomDataGradeString(id));
    Put(textGrade, catalogItem.DisplayName);
    if (textTitle) textTitle->color = grade;
    if (textGrade) textGrade->color = grade;
    // An item shown from the bag is no bundle on sale: no count under its picture.
    Put(textSellCount, count > 0 ? "x" + std::to_string(count) : "");
    if (imageItem) imageItem->sprite = ItemPicture(id);
    // The default ball is singled out so that its zero stats are still listed.
    auto lines = GetStatLines(id, cat == C::ball && id == store->GetDefaultBall());
    Put(textDescKey, lines.keys);
    Put(textDescValue, lines.values);
    const std::string equipped = store->GetSelectItemId(cat);
    const bool isEquipped = !equipped.empty() && equipped == id;
    Toggle(buttonConfirm, isEquipped);
    Toggle(buttonUse, !isEquipped);
    // Avatars alone can be taken off without choosing another, which matches OnClickDeselect
    // clearing just that category.
    Toggle(buttonDeselect, cat == C::avatar && isEquipped);
    Toggle(gameObjectUpgradeEffect, upgradeEffect);
    // Opened from a shop card: the price and the buy button take the place of the equip controls.
    const auto& prices = select_bundledItem.VirtualCurrencyPrices;
    if (prices.count("GC")) {
        Put(textPriceCoin, std::to_string(prices.at("GC")));
        Toggle(gameObjectCoin, true);
        Toggle(gameObjectJewelry, false);
    }
    // Comes after the coin block on purpose: with both prices present, this one hides the coin
    // group again and leaves the jewel price showing.
    if (prices.count("GJ")) {
        Put(textPriceJewelry, std::to_string(prices.at("GJ")));
        Toggle(gameObjectCoin, false);
        Toggle(gameObjectJewelry, true);
    }
    const bool selling = !strKey.empty();
    // Replaces the item's own picture, set above, with the bundle's.
    if (selling && imageItem) imageItem->sprite = shop::BundlePicture(select_bundledItem, select_catalogItem, true);
    // The close effect borrows the same picture, ready for when a purchase succeeds.
    if (selling && gameObjectCloseEffect)
        if (auto* img = gameObjectCloseEffect->GetComponentInChildren<engine::Image>(true); img && imageItem) img->sprite = imageItem->sprite;
    Toggle(buttonBuy, selling);
    // Has to follow the equipped-state toggles and the price blocks, because it overrides
    // whichever of them does not fit the mode.
    if (selling) {
        Toggle(buttonUse, false);
        Toggle(buttonConfirm, false);
        Toggle(buttonDeselect, false);
    } else {
        Toggle(gameObjectCoin, false);
        Toggle(gameObjectJewelry, false);
    }
    // Activated last, with the texts, pictures and buttons already set for this item.
    GetGameObject()->SetActive(true);
}

// Goes through funds, ownership limits and the shop key in that order, and sends the request only
// when none of them stops it. The funds checks open a popup; the later ones end the click without
// one.
void CommonPopup::OnClickBuyOK() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    if (!store || select_bundledItem.ItemId.empty()) return;
    const CatalogItem* bundle = &select_bundledItem;
    // A bundle priced in both currencies is charged in jewels alone, the price its card shows.
    const bool jewels = bundle->VirtualCurrencyPrices.count("GJ") > 0;
    if (!store->CheckBuyJewelryVirtualCurrency(bundle)) {
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
        return;
    }
    if (!jewels && !store->CheckBuyCoinVirtualCurrency(bundle)) {
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
        return;
    }
    const C cat = InventoryArchive::GetItemCategory(select_catalogItem.ItemClass);
    if (const auto* owned = InventoryArchive::Instance()->GetItem(cat, select_catalogItem.ItemId)) {
        // An avatar already held is not bought twice.
        if (cat == C::avatar && owned->RemainingUses.value_or(0) > 0) return;
        // Cards for a driver at its top level could no longer be spent on an upgrade.
        if (cat == C::driver && shop::OwnedUpgradeLevel(owned) >= store->GetCatalogCustomDataInt(select_catalogItem.ItemId, "maxupgradelevel")) return;
        // Applies to whatever category got past the two tests above.
        if (owned->RemainingUses.value_or(0) >= shop::kMaxCount) return;
    }
    if (select_strKey.empty()) return;  // a popup opened from the bag never buys
    shop::AskShopScript(this, "BuyShopEvaluateRandom", select_strKey, select_bundledItem.ItemId, &CommonPopup::OnCompleteBuyShopEvaluateRandom);
    // Lets the completion method log how long the answer took.
    packetTime = engine::Time::TimeSinceStart();
    Log::Info("OnClickBuy SendPacket");
    if (ui) ui->ShowPopup("waitingPopup", false);
}

void CommonPopup::OnCompleteBuyShopEvaluateRandom(const engine::backend::ExecuteScriptResult& r) {
    Log::Info("[" + std::to_string(engine::Time::TimeSinceStart() - packetTime) + "] OnCompleteBuyShopEvaluateRandom : ");
    std::string verdict;
    nlohmann::json d;
    // A false result ends here, with inventory, balances and this popup unchanged by this method.
    if (!shop::ReadShopAnswer(r, "OnCompleteBuyShopEvaluateRandom", verdict, d)) return;
    auto* ui = InterfaceManager::Existing();
    auto* store = PlayerData::Existing();
    bool bought = false;
    std::string notice;
    if (verdict == "ok") {
        Log::Info("result #1");
        if (d.contains("ItemGrantResults") && d["ItemGrantResults"].is_array())
            for (const auto& j : d["ItemGrantResults"]) {
                // Caught for each item separately, so one that cannot be read does not cost the
                // player the others or stop the balance updates below.
                try {
                    auto item = engine::backend::ParseItemInstance(j);
                    Log::Info("Inventory " + item.DisplayName + " " + item.ItemId + " " +
                              std::to_string(item.RemainingUses.value_or(0)));
                    shop::AddGranted(item);
                } catch (const std::exception& e) {
                    Log::Warning(std::string("[CommonPopup] a granted item could not be read: ") + e.what());
                }
            }
        if (store) {
            store->UpdateModifyUserVirtualCurrencyResult(d.value("SubtractJewelryUserVirtualCurrency", nlohmann::json()));
            store->UpdateModifyUserVirtualCurrencyResult(d.value("SubtractCoinUserVirtualCurrency", nlohmann::json()));
            // Both values come from the answer, and a missing one is passed as an empty string.
            store->CheckAddShopData(d.value("buyKey", ""), d.value("buyKeyValue", ""));
        }
        // Placed after the items were added, so that the bag list is asked to reload when the new
        // inventory is in place.
        ReloadBag();
        bought = true;
        // The callback gets true after a purchase or an upgrade, and false when just the equipped
        // item changed.
        if (onActionComplete) onActionComplete(true);
    } else if (verdict == "not today buy") {
        Log::Info("result #2");
        notice = "This offer is no longer on sale.";
    } else if (verdict == "Lack of jewelry") {
        Log::Info("result #3");
        if (ui) ui->ShowPopup("jewelryNotEnoughPopup", false);
    } else if (verdict == "Lack of coin") {
        Log::Info("result #4");
        if (ui) ui->ShowPopup("coinNotEnoughPopup", false);
    } else if (verdict == "have an avatar item") {
        Log::Info("result #5");
        notice = "You already own this avatar.";
    } else if (verdict == "count 9999") {
        Log::Info("result #6");
        notice = "You cannot hold more of this item.";
    }
    // Closes the popup for refusals too. A verdict not listed above leaves notice empty, so
    // nothing further is shown.
    GetGameObject()->SetActive(false);
    HideWaitingPopup();
    // "Purchased" and the close effect only for a purchase that happened; a shortage shows its
    // own notice alone.
    if (bought) Toggle(gameObjectCloseEffect, true);
    if (bought) notice = "Purchased";
    if (!notice.empty()) shop::ShowNotice(notice);
}

// Asks the bag's list to reload, searching inactive objects too because the bag may be closed at
// the time. It does nothing if the interface, the bag or the list is not found.
void CommonPopup::ReloadBag() {
    auto* ui = InterfaceManager::Existing();
    if (!ui) return;
    if (auto* bag = ui->GetUIComponent<UIBase>("bag"))
        if (auto* list = bag->GetGameObject()->GetComponentInChildren<ShopScroller>(true)) list->RequestReload();
}

void TimedHide::Update() {
    // With 0.05 seconds left and frames of 0.02, the object is hidden on the third update, when
    // the remainder drops below zero.
    left_ -= engine::Time::DeltaTime();
    if (left_ <= 0) GetGameObject()->SetActive(false);
}

void CommonPopup::OnClickUse() {
    if (auto* store = PlayerData::Existing(); store && !select_catalogItem.ItemId.empty())
        store->SetSelectItemId(select_catalogItem.ItemId, true);
    // Called after the selection is stored, so a listener that redraws sees the new choice.
    if (onActionComplete) onActionComplete(false);
    OnClickClose();
}

void CommonPopup::OnClickDeselect() {
    // The empty id stands for no avatar at all.
    if (auto* store = PlayerData::Existing()) store->SetSelectItemId(C::avatar, "", true);
    if (onActionComplete) onActionComplete(false);
    OnClickClose();
}

void CommonPopup::OnClickUpgrade() {
    auto* store = PlayerData::Existing();
    if (!store) return;
    const std::string id = select_catalogItem.ItemId;
    if (InventoryArchive::GetItemCategory(select_catalogItem.ItemClass) != C::driver) return;
    if (InventoryArchive::Instance()->GetItem(C::driver, id)) {
        auto u = GetDriverUpgrade(id);
        // Repeats the conditions at the moment of the click, as cards or coins may have changed
        // since Show. A need or cost of zero or less also stops the upgrade; with a need of 10,
        // nine cards stop here.
        if (!u.belowMax || u.need <= 0 || u.cards < u.need || u.cost <= 0 || !store->CheckCoin(u.cost)) return;
    }
    // The answer comes later, when the popup may be gone. The callback therefore tests this
    // reference first, and without a popup it just takes down the waiting popup.
    engine::Ref<CommonPopup> self(this);
    store->ExecuteScript("ItemUpgrade", nlohmann::json{{"upgradeItemId", id}, {"catalogversion", store->BackendCatalogVersion}},
                         true, [self](const engine::backend::ExecuteScriptResult& r) {
                             if (self) self->OnCompleteItemUpgrade(r);
                             else HideWaitingPopup();
                         });
    Log::Info("OnClickBuy SendPacket");
    if (auto* ui = InterfaceManager::Existing()) ui->ShowPopup("waitingPopup", false);
}

void CommonPopup::OnCompleteItemUpgrade(const engine::backend::ExecuteScriptResult& r) {
    Log::Info("OnCompleteItemUpgrade : ");
    // On a script error this popup stays open and only the waiting popup is taken down.
    if (r.Error) {
        Log::Error("OnCompleteItemUpgrade : " + r.Error->StackTrace);
        HideWaitingPopup();
        return;
    }
    bool upgraded = false;
    // There are two results to pass: the outer one for the script call, and the one inside "data"
    // for the upgrade itself.
    if (r.Text("result") == "ok") {
        nlohmann::json d = r.Json("data");
        std::string verdict = d.is_object() ? d.value("result", "") : "";
        Log::Info("result " + verdict);
        if (verdict == "ok") {
            try {
                // A missing entry makes at() throw, so it is handled like one that cannot be
                // parsed, and upgraded stays false.
                auto item = engine::backend::ParseItemInstance(d.at("inventoryupgradeItem"));
                Log::Info("Inventory " + item.DisplayName + " " + item.ItemId + " " + std::to_string(item.RemainingUses.value_or(0)));
                InventoryArchive::Instance()->AddItem(item);
                upgraded = true;
            } catch (const std::exception& e) {
                Log::Warning(std::string("[CommonPopup] the upgraded driver could not be read: ") + e.what());
            }
            // Stands outside the try block, so the coins spent are applied even when the driver in
            // the answer could not be read.
            if (auto* store = PlayerData::Existing()) store->UpdateModifyUserVirtualCurrencyResult(d.value("SubtractCoinUserVirtualCurrency", nlohmann::json()));
            if (upgraded && onActionComplete) onActionComplete(true);
        } else if (verdict == "Lack of coin") {
            if (auto* ui = InterfaceManager::Existing()) ui->ShowPopup("coinNotEnoughPopup", false);
        }
    }
    GetGameObject()->SetActive(false);
    HideWaitingPopup();
    // The level-up popup presents a new level only: it opens after a successful upgrade alone.
    // The shop's driver cards show the new level and progress.
    if (auto* ui = InterfaceManager::Existing())
        if (auto* shop = ui->GetUIComponent<UIBase>("shop"))
            if (auto* pages = shop->GetGameObject()->GetComponentInChildren<ShopCardPages>(true)) pages->OnUpdateDirverCard();
    // Runs last, once this popup and the waiting popup are closed and the shop's cards are
    // refreshed.
    if (upgraded && onUpgradeComplete) onUpgradeComplete(true);
}

// Lets the base fill the popup for the current level, then adds the values of the level before it
// for comparison. The unnamed upgrade action is ignored.
void DriverLevelUp::Show(const CatalogItem& bundledItem, const CatalogItem& catalogItem, const std::string& strKey,
                         CommonCard* commonCard, std::function<void(bool)> actionComplete, std::function<void(bool)>) {
    CommonPopup::Show(bundledItem, catalogItem, strKey, commonCard, std::move(actionComplete), nullptr);
    auto* store = PlayerData::Existing();
    if (!store || !IsShown()) return;
    const std::string& id = catalogItem.ItemId;
    const auto* owned = InventoryArchive::Instance()->GetItem(C::driver, id);
    const int L = shop::OwnedUpgradeLevel(owned);
    const int M = store->GetCatalogCustomDataInt(id, "maxupgradelevel");
    // Level 1 has no level before it and is compared with itself, which gives a gap of "+0".
    const int P = std::max(1, L - 1);
    auto key = [](const char* k, int level) { return std::string(k) + "-" + std::to_string(level); };
    const int dL = store->GetCatalogCustomDataInt(id, key("upgradeleveldistance", L));
    const int dP = store->GetCatalogCustomDataInt(id, key("upgradeleveldistance", P));
    const int nL = store->GetCatalogCustomDataInt(id, key("upgradelevelcount", L));
    const int nP = store->GetCatalogCustomDataInt(id, key("upgradelevelcount", P));
    const int U = owned ? static_cast<int>(owned->RemainingUses.value_or(0)) : 0;
    // The count shown for the previous level is that level's need plus the cards now left, less
    // one. A need of 10 with 3 cards left gives 12, shown as "12/10".
    const int Cp = nP + U - 1;
    // Replaces the count that the base has just written, so it has to come after the base call.
    if (L >= M) Put(textUpgradeCountBar, maxLevelSentence);
    if (imagePreviousUpgradeCountBar) imagePreviousUpgradeCountBar->fillAmount = shop::UpgradeBarFill(Cp, nP, P >= M);
    Put(textPreviousUpgradeCountBar, P < M ? std::to_string(Cp) + "/" + std::to_string(nP) : std::to_string(Cp));
    Put(textPreviousLevel, std::to_string(P));
    // Kept for StartGage and not applied here, because the bar is to grow towards it.
    fillAmountendValue = shop::UpgradeBarFill(U, nL, L >= M);
    Put(textDescLevel, "Lv." + std::to_string(L));
    Put(textDistanceMin, std::to_string(dP) + "Y");
    Put(textDistanceMax, std::to_string(dL) + "Y");
    // With 220 at the previous level and 228 now, this reads "+8".
    Put(textDistanceGap, "+" + std::to_string(dL - dP));
    // Emptied so that the animation starts from zero, also when the popup is shown again.
    if (imageGageHandle) imageGageHandle->fillAmount = 0;
}

// Needs a preceding Show, which works out the end value and empties the bar.
void DriverLevelUp::StartGage() {
    Log::Info("StartGage " + std::to_string(fillAmountendValue) + " " + std::to_string(gageDuration));
    if (imageGageHandle) engine::tween::DOFillAmount(imageGageHandle.Get(), fillAmountendValue, gageDuration);
}

}  // namespace golf
