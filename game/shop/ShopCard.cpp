/*
 * Builds the daily, ball and coin pages of the shop and keeps their cards in step with the player
 * store. ShopCardPages::Update watches the store: a new catalog size or a mega deal that comes or
 * goes rebuilds the cards through LoadData, while a changed shop list only redraws them through
 * RefreshCards. A card looks up its bundle by key_Result, so its keys must be set before OnUpdate,
 * which keeps the bundle and the item that IsSale and OnClickBuy use later. The functions in
 * namespace shop hold the rules for counts, pictures and whether a bundle may still be bought.
 */
#include "game/shop/ShopCard.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/MegaDeal.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"

namespace golf {

using shop::Put;
using shop::Toggle;
using shop::Amount;

using engine::GameObject;
using engine::Log;
using C = ItemDefine::ECategory;

namespace shop {

// Level 1 is the answer for an item that is not owned, has no "upgradelevel" entry or has one that
// is not a number.
int OwnedUpgradeLevel(const engine::backend::ItemInstance* owned) {
    if (!owned) return 1;
    auto it = owned->CustomData.find("upgradelevel");
    if (it == owned->CustomData.end()) return 1;
    auto n = account::ParseDecimal(it->second);
    return n ? static_cast<int>(*n) : 1;
}

// Every condition that applies must hold. The shop list's mark counts only when both key and value
// are present, and then "none" means not bought yet. An owned driver must be below its top level:
// at 4 of 5 it can be bought, at 5 of 5 it cannot. An owned avatar with uses left is not sold
// again.
bool IsSaleFor(const std::string& keyBuy, const std::string& buyValue, C category,
               const engine::backend::ItemInstance* owned, int maxUpgradeLevel) {
    bool sale = true;
    if (!keyBuy.empty() && !buyValue.empty()) sale = buyValue == "none";
    if (owned) {
        if (category == C::driver) sale = sale && OwnedUpgradeLevel(owned) < maxUpgradeLevel;
        if (category == C::avatar) sale = sale && (!owned->RemainingUses || *owned->RemainingUses <= 0);
        // This cap holds for each category: an item whose RemainingUses has reached kMaxCount is
        // not sold any further.
        sale = sale && (!owned->RemainingUses || *owned->RemainingUses < kMaxCount);
    }
    return sale;
}

// Checks the pack's id against the coins it really holds: at least five parts split at '-', "COIN"
// as the third and the amount as the fifth. "A-B-COIN-C-5000" with 5000 coins gives
// Thousands(5000) and an empty note; with 4000 coins it gives "x4000" and a note.
std::string CoinPackCountText(const std::string& bundleId, int64_t coins, std::string* note) {
    auto parts = account::Split(bundleId, '-');
    std::string why;
    if (parts.size() < 5) {
        why = "Short Id";
    } else {
        // An unreadable amount counts as 0. The amount is compared before the kind, so an id wrong
        // in both gets the note about the amount.
        const int64_t named = account::ParseDecimal(parts[4]).value_or(0);
        if (named != coins) why = "Coin Missmatch";
        else if (parts[2] != "COIN") why = "Not Coin";
    }
    // Also written when there is nothing to report, so the caller's string is cleared; note may be
    // null.
    if (note) *note = why;
    if (!why.empty()) return "x" + std::to_string(coins);
    return coins == 0 ? "" : Thousands(coins);
}

// Item bundles count their list entries, repeats included, so ten entries with one ball id give
// 10. A currency bundle gives its "GJ" amount if it has one, even when it holds "GC" too. Other
// categories and plain items give 0.
int64_t BundleCount(const CatalogItem& bundle) {
    if (!bundle.Bundle) return 0;
    const C cat = InventoryArchive::GetItemCategory(bundle.ItemClass);
    if (cat == C::avatar || cat == C::ball || cat == C::driver) return static_cast<int64_t>(bundle.Bundle->BundledItems.size());
    if (cat == C::currency) {
        const auto& v = bundle.Bundle->BundledVirtualCurrencies;
        if (v.count("GJ")) return v.at("GJ");
        return Amount(v, "GC");
    }
    return 0;
}

std::shared_ptr<engine::Sprite> BundlePicture(const CatalogItem& bundle, const CatalogItem& item, bool second) {
    auto* store = PlayerData::Existing();
    if (!store) return nullptr;
    const std::string names = store->GetCatalogCustomData(bundle.ItemId, "imagename").value_or("");
    if (!names.empty()) {
        auto parts = account::Split(names, ',');
        // "imagename" may hold several names separated by commas. For "a,b" the second picture is
        // "b"; with a single name a request for the second falls back to the first.
        const std::string& name = second && parts.size() >= 2 ? parts[1] : parts.empty() ? names : parts[0];
        if (auto s = store->GetImageSprite(name)) return s;
    }
    // No picture of that name: the one drawn for the item's class and grade, so the card reads.
    if (InventoryArchive::GetItemCategory(item.ItemClass) == C::currency) {
        const bool jewels = bundle.Bundle && bundle.Bundle->BundledVirtualCurrencies.count("GJ");
        return engine::SpriteLibrary::Find(jewels ? "Shop/Jewel" : "Shop/Coin");
    }
    return ItemPicture(item.ItemId);
}

}  // namespace shop

// ------------------------------------------------------------------ cards

void CommonCard::Clear() {
    // Emptying both items also ends the sale: IsSale is false without them, so a tap on an empty
    // card does nothing.
    bundledItem.reset();
    catalogItem.reset();
    Put(textTitle, "");
    Put(textSellCount, "");
    Put(textPriceCoin, "");
    Put(textPriceJewelry, "");
    Toggle(gameObjectCoin, false);
    Toggle(gameObjectJewelry, false);
    if (imageItem) imageItem->sprite = nullptr;
}

void CommonCard::OnUpdate(bool) {
    // Switched off before the early exits, because Clear does not touch these two and a card that
    // changed its offer would keep the old upgrade display.
    Toggle(gameObjectUpgradeGroup, false);
    Toggle(gameObjectUpgradeEffect, false);
    auto* store = PlayerData::Existing();
    if (!store) return Clear();
    value_Result = store->GetShopData(key_Result);
    if (value_Result.empty()) return Clear();
    const CatalogItem* bundle = store->GetCatalog(value_Result);
    if (!bundle || !bundle->Bundle) return Clear();
    // Both items are set before IsSale is asked at the end, since it reads them and not the local
    // pointers.
    bundledItem = *bundle;
    const C cat = InventoryArchive::GetItemCategory(bundle->ItemClass);
    int64_t count = 0;
    if (cat == C::avatar || cat == C::ball || cat == C::driver) {
        // The first entry stands for the whole bundle: it gives the name, grade and picture, and
        // the length of the list is the count. An empty list or an id missing from the catalog
        // clears the card.
        const auto& ids = bundle->Bundle->BundledItems;
        const CatalogItem* item = ids.empty() ? nullptr : store->GetCatalog(ids.front());
        if (!item) return Clear();
        count = static_cast<int64_t>(ids.size());
        catalogItem = *item;
    } else if (cat == C::currency) {
        // Currency has no item behind it, so the bundle itself also serves as the item for title,
        // grade and picture.
        count = shop::BundleCount(*bundle);
        catalogItem = *bundle;
    } else if (!catalogItem) {
        // For a category not handled above, the card is drawn only if an item was already set on
        // it.
        return Clear();
    }
    const CatalogItem& item = *catalogItem;
    const std::string& id = item.ItemId;
    const auto* owned = InventoryArchive::Instance()->GetItem(cat, id);
    if (owned && cat == C::driver) {
        Toggle(gameObjectUpgradeGroup, true);
        const int level = shop::OwnedUpgradeLevel(owned);
        const int maxLevel = store->GetCatalogCustomDataInt(id, "maxupgradelevel");
        // The requirement is stored per level: a driver at level 2 reads "upgradelevelcount-2".
        const int need = store->GetCatalogCustomDataInt(id, "upgradelevelcount-" + std::to_string(level));
        const int64_t uses = owned->RemainingUses.value_or(0);
        const bool belowMax = level < maxLevel;
        // Lights up when an upgrade is possible. Below the top level, 12 uses against a need of 10
        // show "12/10" with the effect on; at the top level just "12" is shown and the effect is
        // off.
        Toggle(gameObjectUpgradeEffect, belowMax && owned->RemainingUses && uses >= need);
        Put(textUpgradeCountBar, belowMax ? std::to_string(uses) + "/" + std::to_string(need) : std::to_string(uses));
        if (imageUpgradeCountBar) imageUpgradeCountBar->fillAmount = shop::UpgradeBarFill(static_cast<int>(uses), need, !belowMax);
        Put(textLevel, std::to_string(level));
    }
    Put(textSellCount, "x" + std::to_string(count));
    Put(textTitle, item.DisplayName);
    if (textTitle) textTitle->color = store->GetCatalogCustomDataGradeColor(id);
    const int grade = store->GetCatalogCustomDataGradeIndex(id);
    // The whole list is switched off first, because the card may have shown another grade before.
    // A grade outside the list lights none.
    for (auto* list : {&gameObjectsBGGrade, &gameObjectsEffectGrade}) {
        for (auto& go : *list) Toggle(go, false);
        if (grade >= 0 && static_cast<size_t>(grade) < list->size()) Toggle((*list)[static_cast<size_t>(grade)], true);
    }
    if (imageItem) imageItem->sprite = shop::BundlePicture(*bundle, item, false);
    const auto& prices = bundle->VirtualCurrencyPrices;
    if (prices.count("GC")) {
        Put(textPriceCoin, std::to_string(prices.at("GC")));
        Toggle(gameObjectCoin, true);
        Toggle(gameObjectJewelry, false);
    }
    if (prices.count("GJ")) {  // a bundle priced in both is shown, and charged, in jewels
        Put(textPriceJewelry, std::to_string(prices.at("GJ")));
        Toggle(gameObjectCoin, false);
        Toggle(gameObjectJewelry, true);
    }
    // Must stay after the price blocks, which switch these objects on: a card that is not for sale
    // shows no price.
    if (!IsSale()) {
        Toggle(gameObjectCoin, false);
        Toggle(gameObjectJewelry, false);
    }
}

bool CommonCard::IsSale() const {
    auto* store = PlayerData::Existing();
    if (!store || !bundledItem || !catalogItem) return false;
    const C cat = InventoryArchive::GetItemCategory(bundledItem->ItemClass);
    const auto* owned = InventoryArchive::Instance()->GetItem(cat, catalogItem->ItemId);
    // An empty key_Buy gives an empty value, and IsSaleFor then skips the purchase mark and
    // decides by what the player owns.
    return shop::IsSaleFor(key_Buy, key_Buy.empty() ? "" : store->GetShopData(key_Buy), cat, owned,
                           store->GetCatalogCustomDataInt(catalogItem->ItemId, "maxupgradelevel"));
}

void CommonCard::OnClickBuy() {
    // Asked again at the tap, because the player's inventory or the shop list may have changed
    // since the last redraw. Past this test both items are set, so they can be dereferenced below.
    if (!IsSale() || !commonPopup) return;
    engine::Ref<CommonCard> self(this);
    // The popup may outlive the card, so its callback holds a Ref and redraws the card only if it
    // still exists.
    commonPopup->Show(*bundledItem, *catalogItem, key_Result, this, [self](bool b) {
        if (self) self->OnUpdate(b);
    }, nullptr);
}

void CoinCard::OnUpdate(bool) {
    // The base version comes first: it fills bundledItem and writes the plain "x" count, which
    // stays whenever this method returns early.
    CommonCard::OnUpdate(false);
    if (!bundledItem || !bundledItem->Bundle) return;
    std::string note;
    const std::string text = shop::CoinPackCountText(bundledItem->ItemId, Amount(bundledItem->Bundle->BundledVirtualCurrencies, "GC"), &note);
    if (!note.empty()) {
        Log::Info(note + " " + bundledItem->ItemId);
        return;  // the count keeps the plain "x" text
    }
    Put(textSellCount, text);
}

// ------------------------------------------------------------------ the shop's pages

const std::vector<std::string>& ShopCardPages::DailyKeys() {
    // The order is also the position on the page: with three cards to a row, the avatars fill the
    // first row and the drivers the second. Each name is the stem of a card's "-Result" and "-Buy"
    // keys.
    static const std::vector<std::string> keys = {"Avatar-1-Slot", "Avatar-2-Slot", "Avatar-3-Slot",
                                                  "Driver-1-Slot", "Driver-2-Slot", "Driver-3-Slot"};
    return keys;
}

std::vector<CommonCard*> ShopCardPages::Cards(EKind kind) const {
    std::vector<CommonCard*> out;
    const auto& content = kind == EKind::Daily ? dailyContent : kind == EKind::Ball ? ballContent : coinContent;
    if (!content) return out;
    // Children without a CommonCard are passed over, so a page may hold other objects as well.
    for (auto* t : content->GetTransform()->Children())
        if (auto* c = t->GetGameObject()->GetComponent<CommonCard>()) out.push_back(c);
    return out;
}

// Lays the cards out in rows of three around the top centre of the content, starting top units
// down. With cards of 200 x 300 and a gap of 20, card index 4 sits at x = -220 + 220 = 0 and y =
// -top - 150 - 320.
void ShopCardPages::Place(engine::RectTransform* content, std::vector<CommonCard*>& cards, float top) {
    const float w = cardSize.x + gap, h = cardSize.y + gap;
    for (size_t i = 0; i < cards.size(); ++i) {
        auto* r = cards[i]->GetGameObject()->GetComponent<engine::RectTransform>();
        if (!r) continue;
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->sizeDelta = cardSize;
        r->anchoredPosition = {-w + w * static_cast<float>(i % 3), -top - cardSize.y / 2 - h * static_cast<float>(i / 3)};
    }
    // Rounds up to full rows: 5 cards give (5 + 2) / 3 = 2 rows. The content's height follows from
    // that so the last row fits; its width is kept.
    const float rows = static_cast<float>((cards.size() + 2) / 3);
    content->sizeDelta = {content->sizeDelta.x, top + rows * h + gap};
}

void ShopCardPages::LoadData() {
    auto* store = PlayerData::Existing();
    // Recorded before the early exit, so the size check in Update reacts only to a later change.
    shownCatalog_ = store ? store->catalogOrder.size() : 0;
    if (!makeCard) return;
    for (auto* content : {dailyContent.Get(), ballContent.Get(), coinContent.Get()}) {
        if (!content) continue;
        // A copy of the child list, so the loop does not depend on the live one while cards are
        // destroyed. Other children of the page are kept.
        const std::vector<engine::Transform*> old = content->GetTransform()->Children();
        for (auto* c : old)
            if (c->GetGameObject()->GetComponent<CommonCard>()) GameObject::Destroy(c->GetGameObject());
    }
    // Numbered cards by their custom-data value ("BALLCARD": "3" is the key "BALLCARD-3").
    auto numbered = [store](const char* key) {
        std::vector<std::pair<int64_t, std::string>> values;
        if (!store) return values;
        for (const auto& c : store->catalogOrder)
            if (auto v = store->GetCatalogCustomData(c.ItemId, key); v && !v->empty())
                values.emplace_back(account::ParseDecimal(*v).value_or(0), *v);
        // Sorts by number, as text order would put "10" before "2"; values that are not numbers
        // count as 0 and come first.
        std::stable_sort(values.begin(), values.end(), [](auto& a, auto& b) { return a.first < b.first; });
        // Several catalog entries may carry the same value but need just one card. Duplicates are
        // dropped only between neighbours, so this has to follow the sort.
        values.erase(std::unique(values.begin(), values.end(), [](auto& a, auto& b) { return a.second == b.second; }), values.end());
        return values;
    };
    std::vector<CommonCard*> daily, balls, coins;
    if (dailyContent)
        for (const auto& slot : DailyKeys()) {
            CommonCard* c = makeCard(dailyContent->GetGameObject(), EKind::Daily, slot);
            // "Driver-2-Slot-Result" names the offered bundle in the shop list, and
            // "Driver-2-Slot-Buy" holds its purchase mark.
            c->key_Result = slot + "-Result";
            c->key_Buy = slot + "-Buy";
            c->commonPopup = itemPopup;
            daily.push_back(c);
        }
    if (ballContent)
        for (auto& [n, v] : numbered("BALLCARD")) {
            // The cast is not checked, so makeCard must return a BallCard for EKind::Ball.
            auto* c = static_cast<BallCard*>(makeCard(ballContent->GetGameObject(), EKind::Ball, "BALLCARD-" + v));
            c->key_Result = "BALLCARD-" + v;
            // The ball popup's slots: the card's packs "BALLPOPUP-<card>-1" to "-3".
            for (int k = 1; k <= 3; ++k) c->listKeys.push_back("BALLPOPUP-" + v + "-" + std::to_string(k));
            c->commonPopup = ballPopup;
            balls.push_back(c);
        }
    if (coinContent)
        for (auto& [n, v] : numbered("COINCARD")) {
            CommonCard* c = makeCard(coinContent->GetGameObject(), EKind::Coin, "COINCARD-" + v);
            c->key_Result = "COINCARD-" + v;
            c->commonPopup = coinPopup;
            coins.push_back(c);
        }
    // Remembered so that Update can tell when the deal appears or goes away, which moves the daily
    // cards and needs a rebuild.
    shownMegaDeal_ = megaDeal && megaDeal->Deal();
    if (megaDeal) megaDeal->GetGameObject()->SetActive(shownMegaDeal_);
    // Room kept above the daily cards for the deal: a panel 400 high with a gap of 20 makes them
    // start at 20 + 420 = 440 instead of 20.
    float dealHeight = 0;
    if (shownMegaDeal_)
        if (auto* r = megaDeal->GetGameObject()->GetComponent<engine::RectTransform>()) dealHeight = r->sizeDelta.y + gap;
    if (dailyContent) Place(dailyContent.Get(), daily, gap + dealHeight);
    if (ballContent) Place(ballContent.Get(), balls, gap);
    if (coinContent) Place(coinContent.Get(), coins, gap);
    // Comes last, when the new cards have their keys; until then they have no offer to show.
    RefreshCards();
}

void ShopCardPages::RefreshCards() {
    auto* store = PlayerData::Existing();
    // Keeps the shop list as one "key=value;" text. Update builds the same form for its
    // comparison, so both must change together, or the cards would be redrawn on every frame.
    shownShopData_.clear();
    if (store)
        for (auto& [k, v] : store->dicShopData) shownShopData_ += k + "=" + v + ";";
    for (EKind kind : {EKind::Daily, EKind::Ball, EKind::Coin})
        for (auto* c : Cards(kind)) c->OnUpdate(false);
    if (megaDeal && megaDeal->GetGameObject()->ActiveSelf()) megaDeal->Show();
}

void ShopCardPages::OnUpdateDirverCard() {
    // Redraws just the daily cards that offer a driver. A cleared card has no bundledItem and is
    // skipped.
    for (auto* c : Cards(EKind::Daily))
        if (c->bundledItem && InventoryArchive::GetItemCategory(c->bundledItem->ItemClass) == C::driver) c->OnUpdate(false);
}

void ShopCardPages::Update() {
    auto* store = PlayerData::Existing();
    if (!store) return;
    // The catalog comes with the start-up load, after the screen was built; the daily slots'
    // offers come with the shop list and change with the day and with each purchase.
    if (store->catalogOrder.size() != shownCatalog_ || (megaDeal && (megaDeal->Deal() != nullptr) != shownMegaDeal_)) {
        // Nothing more to do in this frame: LoadData ends in RefreshCards, which has already taken
        // the new shop list.
        LoadData();
        return;
    }
    std::string data;
    for (auto& [k, v] : store->dicShopData) data += k + "=" + v + ";";
    if (data != shownShopData_) RefreshCards();
}

}  // namespace golf
