/*
 * Turns the catalog bundles of a deal into what the player sees and buys. The card's tiles and the
 * popup's rows both start from shop-data keys, look up the bundle a key names and pass it through
 * ResolveMegaDealContent, so title, count and item are decided in one place. A purchase starts in
 * OnClickBuyOK and comes back through OnPurchaseItemError or OnCompletePurchaseItem; the latter
 * adds the granted items before it asks for a fresh inventory. Catalog pointers come from the
 * player store and are looked up again for each use, not kept in members.
 */
#include "game/shop/MegaDeal.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/RewardWidgets.h"
#include "game/shop/ShopCard.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;
using C = ItemDefine::ECategory;

using shop::Put;
using shop::Toggle;

namespace {
// The icon of a content: the bundle's own picture, else its content item's, else the one drawn
// for a currency; none leaves the icon as it was.
std::shared_ptr<engine::Sprite> ContentIcon(const CatalogItem& bundle, const MegaDealContent& c) {
    auto* store = PlayerData::Existing();
    if (!store) return nullptr;
    // The custom value may list several names separated by commas, and only the first is tried:
    // "a,b" looks for "a". A name without a sprite falls through to the choices below.
    if (auto names = store->GetCatalogCustomData(bundle.ItemId, "imagename"); names && !names->empty())
        if (auto s = store->GetImageSprite(account::Split(*names, ',').front())) return s;
    // An item of class "currency" is passed over here so that a currency bundle reaches the jewel
    // or coin sprite first. Its own picture is used only if the bundle's category turns out not to
    // be currency.
    if (c.item && c.item->ItemClass != "currency") return ItemPicture(c.item->ItemId);
    if (c.category == C::currency) return engine::SpriteLibrary::Find(c.isJewelry ? "Shop/Jewel" : "Shop/Coin");
    if (c.item) return ItemPicture(c.item->ItemId);
    return nullptr;
}
}  // namespace

// Fills in as much as the data allows and returns the rest at its defaults, so callers must expect
// an empty title, a count of 0 and a null item. The category is set before the first early return
// and is therefore present even without a store or a bundle.
MegaDealContent ResolveMegaDealContent(const CatalogItem& bundle) {
    MegaDealContent c;
    auto* store = PlayerData::Existing();
    c.category = InventoryArchive::GetItemCategory(bundle.ItemClass);
    if (!store || !bundle.Bundle) return c;
    if (c.category == C::avatar || c.category == C::ball || c.category == C::driver) {
        const auto& ids = bundle.Bundle->BundledItems;
        if (ids.empty()) return c;
        // The count is the number of bundled ids, and the first id alone supplies title and item:
        // a bundle listing one ball id five times gives 5 and that ball.
        c.count = static_cast<int64_t>(ids.size());
        c.item = store->GetCatalog(ids.front());
        if (c.item) c.title = c.item->DisplayName;
    } else if (c.category == C::currency) {
        const auto& v = bundle.Bundle->BundledVirtualCurrencies;
        // Jewels win when a bundle holds both currencies, and isJewelry then steers the view name
        // and the icon.
        if (v.count("GJ")) {
            c.count = v.at("GJ");
            c.isJewelry = true;
        } else if (v.count("GC")) {
            c.count = v.at("GC");
        }
        // An id such as "a-b-c-d-500" splits into five parts: "b-c-d" is the item looked up and
        // "500" the amount the name claims. Four parts or fewer send the search to the display
        // name, and if that is short as well, the item and title stay empty.
        auto parts = account::Split(bundle.ItemId, '-');
        if (parts.size() <= 4) parts = account::Split(bundle.DisplayName, '-');
        if (parts.size() >= 5) {
            const int64_t named = account::ParseDecimal(parts[4]).value_or(0);
            // A difference is only logged. The count stays the amount in the bundle, whatever the
            // name says.
            if (named != c.count) Log::Info("Coin Missmatch " + bundle.ItemId);
            c.item = store->GetCatalog(parts[1] + "-" + parts[2] + "-" + parts[3]);
            if (c.item) c.title = c.item->DisplayName;
        }
    }
    return c;
}

// The strings must equal the name fields of the popup's views, since GetItem compares them
// exactly. The empty result makes the popup row stay blank.
std::string MegaDealViewName(C category, bool isJewelry) {
    switch (category) {
        case C::avatar: return "avatar";
        case C::ball: return "ball";
        case C::driver: return "driver";
        case C::currency: return isJewelry ? "jewelry" : "coin";
        default: return "";
    }
}

// Builds keys and values in step, one line in each per statistic, so that two text fields side by
// side stay aligned. The three lists are matched by index; where the view or value list is
// shorter, the raw key or a plain "{0}" stands in.
MegaDealStats MegaDealStatLines(const CatalogItem& item, const std::vector<std::string>& listDesc,
                                const std::vector<std::string>& listDescView, const std::vector<std::string>& listDescValue) {
    MegaDealStats out;
    auto* store = PlayerData::Existing();
    if (!store) return out;
    const bool driver = InventoryArchive::GetItemCategory(item.ItemClass) == C::driver;
    for (size_t i = 0; i < listDesc.size(); ++i) {
        std::string raw = store->GetCatalogCustomData(item.ItemId, listDesc[i]).value_or("0");
        // The test is on the text, so "0.0" or an unreadable value still gets a line, with the
        // number 0.
        if (raw.empty() || raw == "0") continue;
        double n = 0;
        // For a driver the distance comes from its upgrade level instead of the catalog number.
        // The catalog value still decides whether the line appears at all.
        if (driver && listDesc[i] == "DISTANCE") {
            n = InventoryArchive::Instance()->GetItemUpgradeLevelDistance(item.ItemId);
        } else {
            char* end = nullptr;
            n = std::strtod(raw.c_str(), &end);
            // strtod stops at the first character it can't read and also accepts "inf" and "nan".
            // Requiring the end of the text and a finite result turns "12abc" and "inf" into 0.
            if (!end || *end != '\0' || !std::isfinite(n)) n = 0;
        }
        if (!out.values.empty()) out.values += "\r\n";
        out.values += shop::FormatFirst(i < listDescValue.size() ? listDescValue[i] : "{0}", shop::SignedWhole(n));
        if (!out.keys.empty()) out.keys += "\r\n";
        out.keys += i < listDescView.size() ? listDescView[i] : listDesc[i];
    }
    return out;
}

// ------------------------------------------------------------------ the contents popup

MegaDealPopupItem::MegaDealPopupItemData* MegaDealPopupItem::GetItem(const std::string& key) {
    for (auto& v : megaDealPopupItemDatas)
        if (v.name == key) return &v;
    return nullptr;
}

// Hides the halves and the bubble of each view in the row. Show only turns one view on and hides
// no other, so this has to run first when a row changes its content.
void MegaDealPopupItem::BlankItem() {
    for (auto& v : megaDealPopupItemDatas) {
        Toggle(v.groupLeft, false);
        Toggle(v.groupRight, false);
        Toggle(v.gameObjectTalk, false);
    }
}

// Reads the answer from the objects themselves: the first view whose left half is active is the
// one shown.
std::string MegaDealPopupItem::ShownView() const {
    for (const auto& v : megaDealPopupItemDatas)
        if (v.groupLeft && v.groupLeft->ActiveSelf()) return v.name;
    return "";
}

// Picks the view by the content's category and fills it. It returns before touching anything if
// the bundle, the store or a matching view is absent, which leaves the row as BlankItem left it.
void MegaDealPopupItem::Show(const CatalogItem* bundledItem) {
    auto* store = PlayerData::Existing();
    if (!bundledItem || !store) return;
    const MegaDealContent c = ResolveMegaDealContent(*bundledItem);
    const std::string name = MegaDealViewName(c.category, c.isJewelry);
    MegaDealPopupItemData* view = name.empty() ? nullptr : GetItem(name);
    if (!view) return;
    Toggle(view->groupLeft, true);
    Toggle(view->groupRight, true);
    Put(view->title, c.title);
    if (view->title && c.item) {
        // The first grade's colour is white, which the light row would swallow: the row's ink stays.
        const engine::Color grade = store->GetCatalogCustomDataGradeColor(c.item->ItemId);
        // One channel below 0.95 is enough to apply the colour: (1, 0.9, 0.5) is used, (0.96, 1,
        // 1) counts as white.
        if (grade.r < 0.95f || grade.g < 0.95f || grade.b < 0.95f) view->title->color = grade;
    }
    const std::shared_ptr<engine::Sprite> picture = ContentIcon(*bundledItem, c);
    if (view->icon && picture) view->icon->sprite = picture;
    if (c.count > 1) {
        Put(view->count, "x" + std::to_string(c.count));
        Put(view->textJewelry, std::to_string(c.count));
        Put(view->textCoin, std::to_string(c.count));
    }
    if (c.item) {
        auto stats = MegaDealStatLines(*c.item, listDesc, listDescView, listDescValue);
        Put(view->textDescKey, stats.keys);
        Put(view->textDescValue, stats.values);
    }
    if (view->buttonInfo) {
        view->buttonInfo->onClick.Clear();  // once per click however often the row is shown
        engine::Ref<MegaDealPopupItem> self(this);
        // The handler keeps the view's name and looks it up at the click, so it holds no pointer
        // into the vector of views. The row reference is tested because the row may be gone by
        // then.
        view->buttonInfo->onClick.Add([self, name] {
            if (self) self->OnClickToggleTalk(name);
        });
    }
    const std::string desc = c.item ? store->GetCatalogCustomData(c.item->ItemId, "desc").value_or("") : "";
    if (c.item) Put(view->textTalk, desc);
    if (view->imageTalk) {
        view->imageTalk->sprite = picture;
        // The bubble's picture is hidden when there is none, whereas the icon above keeps the
        // sprite it had.
        view->imageTalk->GetGameObject()->SetActive(picture != nullptr);
    }
    // An empty bubble is never offered.
    if (view->buttonInfo) view->buttonInfo->GetGameObject()->SetActive(!desc.empty() || (view->imageTalk && picture));
}

// The bubble's own active flag is the only state, so each click flips what is on screen.
void MegaDealPopupItem::OnClickToggleTalk(const std::string& viewName) {
    MegaDealPopupItemData* view = GetItem(viewName);
    if (view && view->gameObjectTalk) view->gameObjectTalk->SetActive(!view->gameObjectTalk->ActiveSelf());
}

// Pairs rows and keys by index. With three rows and two keys the third row is blanked, and a key
// that resolves to nothing leaves its row blank without moving the later ones up. The popup is
// activated last, after its rows are filled.
void MegaDealPopup::Show(const std::vector<std::string>& listKeys) {
    auto* store = PlayerData::Existing();
    for (size_t i = 0; i < listMegaDealPopupItems.size(); ++i) {
        auto& row = listMegaDealPopupItems[i];
        if (!row) continue;
        row->BlankItem();
        if (i >= listKeys.size() || !store) continue;
        const std::string id = store->GetShopData(listKeys[i]);
        if (id.empty()) continue;
        if (const CatalogItem* bundle = store->GetCatalog(id)) row->Show(bundle);
    }
    GetGameObject()->SetActive(true);
}

// ------------------------------------------------------------------ the card

const CatalogItem* MegaDealCard::Deal() const {
    // The key is resolved through the shop data on each call, so display, purchase and error
    // handling follow the deal the store holds at that moment.
    auto* store = PlayerData::Existing();
    if (!store) return nullptr;
    const std::string id = store->GetShopData(buyKeyPlatform);
    return id.empty() ? nullptr : store->GetCatalog(id);
}

void MegaDealCard::Show() {
    auto* store = PlayerData::Existing();
    if (const CatalogItem* deal = Deal()) {
        Put(textTitle, deal->DisplayName);
        const auto& p = deal->VirtualCurrencyPrices;
        // The jewel price takes precedence, as in OnClickBuyOK. The two choices must stay the
        // same, or the card would show another currency than the one charged.
        if (p.count("GJ")) Put(textPrice, shop::Thousands(p.at("GJ")) + " JEWELS");
        else Put(textPrice, shop::Thousands(p.count("GC") ? p.at("GC") : 0) + " COINS");
    }
    for (size_t i = 0; i < listKeys.size(); ++i) {
        // With fewer tiles than keys the reference is empty, but the title, icon and count of that
        // index are still filled from their own lists.
        engine::Ref<engine::GameObject> tile = i < listCards.size() ? listCards[i] : engine::Ref<engine::GameObject>();
        // Each tile goes dark first and is lit again only at the end of the loop body, so a key
        // that fails any lookup leaves no old tile standing.
        Toggle(tile, false);
        if (!store) continue;
        const std::string id = store->GetShopData(listKeys[i]);
        if (id.empty()) continue;
        const CatalogItem* bundle = store->GetCatalog(id);
        if (!bundle) continue;
        const MegaDealContent c = ResolveMegaDealContent(*bundle);
        if (i < textTitles.size() && textTitles[i]) {
            textTitles[i]->text = c.title;
            // The grade colour is applied as it is here, white included, unlike in the popup row.
            if (c.item) textTitles[i]->color = store->GetCatalogCustomDataGradeColor(c.item->ItemId);
        }
        if (i < imageIcons.size() && imageIcons[i])
            if (auto s = ContentIcon(*bundle, c)) imageIcons[i]->sprite = s;
        if (i < textCounts.size() && textCounts[i] && c.count > 1) textCounts[i]->text = "x" + std::to_string(c.count);
        Toggle(tile, true);
    }
    if (listKeys.size() > listCards.size())
        Log::Warning("[MegaDealCard] " + std::to_string(listKeys.size()) + " contents and " + std::to_string(listCards.size()) +
                     " tiles; the rest are not shown");
}

void MegaDealCard::OnClickPopup() {
    // The same key list feeds tiles and rows, so row order follows tile order.
    if (megaDealPopup) megaDealPopup->Show(listKeys);
}

void MegaDealCard::OnClickBuyOK() {
    auto* store = PlayerData::Existing();
    const CatalogItem* deal = Deal();
    if (!store || !deal) return;
    // A deal priced in both currencies is bought in jewels.
    const auto& p = deal->VirtualCurrencyPrices;
    const std::string currency = p.count("GJ") ? "GJ" : "GC";
    const int64_t price = p.count(currency) ? p.at(currency) : 0;
    // The returned time is the starting point for the elapsed times that the two purchase
    // callbacks log.
    packetTime = shop::SendPurchase(this, deal->ItemId, currency, price);
}

void MegaDealCard::OnPurchaseItemError(const engine::backend::BackendError& e) {
    Log::Error("[" + std::to_string(engine::Time::TimeSinceStart() - packetTime) + "] PurchaseItem : " + e.Report());
    // The waiting popup is closed before the refusal is shown.
    HideWaitingPopup();
    Log::Info("OnPurchaseItemError : " + e.name);
    // The backend's verdict is shown: a shortage gets its notice, anything else its text.
    const CatalogItem* deal = Deal();
    // The deal is looked up again to tell which currency was being spent; if it no longer
    // resolves, the flag is false.
    shop::ShowPurchaseRefusal(e, deal && deal->VirtualCurrencyPrices.count("GJ"));
}

void MegaDealCard::OnCompletePurchaseItem(const std::vector<engine::backend::ItemInstance>& items) {
    Log::Info("[" + std::to_string(engine::Time::TimeSinceStart() - packetTime) + "] OnCompletePurchaseItem : " +
              std::to_string(items.size()));
    auto* store = PlayerData::Existing();
    for (const auto& it : items) {
        Log::Info("PurchaseItem " + it.DisplayName + " " + it.ItemId + " " + std::to_string(it.RemainingUses.value_or(0)));
        // The granted items are recorded before the inventory is read again, so they are in place
        // even if that read fails.
        shop::AddGranted(it);
    }
    // Without a store there is no inventory to refresh, so the flow ends here by closing the
    // waiting popup.
    if (!store) return HideWaitingPopup();
    shop::ReadInventoryAfterPurchase(this, [](MegaDealCard* card, const engine::backend::BackendError& e) {
        // The purchase stands; only the fresh read failed.
        Log::Error("GetUserInventory : " + e.Report());
        card->OnCompleteGetUserInventory(nullptr);
    });
}

// Last step of a purchase. A null result means that the read failed after a successful purchase:
// the store is left as it is, but the popup still closes and the notice still appears.
void MegaDealCard::OnCompleteGetUserInventory(const engine::backend::InventoryResult* r) {
    if (r)
        if (auto* store = PlayerData::Existing()) store->OnCompleteGetUserInventory(*r);
    HideWaitingPopup();
    shop::ShowNotice("Purchased");
}

}  // namespace golf
