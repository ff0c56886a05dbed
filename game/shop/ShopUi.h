#pragma once
// What the shop's cards and popups share: writing into optional scene references, reading a price
// list, and the purchase through the backend with its waiting popup, its notices and the fresh
// inventory read after it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/InterfaceManager.h"

namespace golf::shop {

// `s` into `t` when the scene gave one.
inline void Put(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
// Shows or hides `go` when the scene gave one.
inline void Toggle(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// The amount of `code` ("GJ", "GC") in a price or currency list; 0 when it is not there.
int64_t Amount(const std::map<std::string, int64_t>& m, const char* code);

// A granted item into the inventory with its new-item badge, the badge change announced.
void AddGranted(const engine::backend::ItemInstance& item);
// A short notice ("Purchased", the backend's text) in the notice popup, when there is one.
void ShowNotice(const std::string& text);
// A purchase the backend refused: its shortage (code 1059) opens the jewel or the coin notice by
// the currency it was priced in, anything else shows the error's own text.
void ShowPurchaseRefusal(const engine::backend::BackendError& e, bool pricedInJewels);

// Buys `itemId` for `price` of `currency` at the backend with the waiting popup up; the answer
// reaches `owner`, while it lives, through OnCompletePurchaseItem or OnPurchaseItemError (the
// waiting popup goes away when it does not). Returns the moment the request left.
template <class Owner>
double SendPurchase(Owner* owner, const std::string& itemId, const std::string& currency, int64_t price) {
    engine::Ref<Owner> self(owner);
    auto [ok, err] = account::Tracked(
        [self](const std::vector<engine::backend::ItemInstance>& items) {
            if (self) self->OnCompletePurchaseItem(items);
            else HideWaitingPopup();
        },
        [self](const engine::backend::BackendError& e) {
            if (self) self->OnPurchaseItemError(e);
            else HideWaitingPopup();
        });
    auto* store = PlayerData::Existing();
    store->Client().PurchaseItem(itemId, currency, price, store->BackendCatalogVersion, ok, err);
    if (auto* ui = InterfaceManager::Existing()) ui->ShowPopup("waitingPopup", false);
    return engine::Time::TimeSinceStart();
}

// Reads the inventory again after a purchase; the answer reaches `owner`'s
// OnCompleteGetUserInventory, a failure `onError` (each only while `owner` lives).
template <class Owner, class OnError>
void ReadInventoryAfterPurchase(Owner* owner, OnError onError) {
    engine::Ref<Owner> self(owner);
    auto [ok, err] = account::Tracked(
        [self](const engine::backend::InventoryResult& r) {
            if (self) self->OnCompleteGetUserInventory(&r);
            else HideWaitingPopup();
        },
        [self, onError](const engine::backend::BackendError& e) {
            if (self) onError(self.Get(), e);
            else HideWaitingPopup();
        });
    PlayerData::Existing()->Client().GetUserInventory(ok, err);
}

// Asks the backend's shop script `function` for the offer `bundleItemId` of the shop key `range`;
// the answer reaches `onAnswer` of `owner` while it lives (else the waiting popup goes away).
template <class Owner>
void AskShopScript(Owner* owner, const std::string& function, const std::string& range, const std::string& bundleItemId,
                   void (Owner::*onAnswer)(const engine::backend::ExecuteScriptResult&)) {
    auto* store = PlayerData::Existing();
    engine::Ref<Owner> self(owner);
    store->ExecuteScript(function,
                         nlohmann::json{{"range", range}, {"bundleItemId", bundleItemId}, {"catalogversion", store->BackendCatalogVersion}},
                         true, [self, onAnswer](const engine::backend::ExecuteScriptResult& r) {
                             if (self) (self.Get()->*onAnswer)(r);
                             else HideWaitingPopup();
                         });
}

// A shop script's answer: false when the call itself failed (logged under `what`, the waiting
// popup hidden). Otherwise `verdict` is the script's own result ("ok", "Lack of coin", ...; empty
// when the script did not run to its end) and `data` what it sent with it.
bool ReadShopAnswer(const engine::backend::ExecuteScriptResult& r, const std::string& what, std::string& verdict,
                    nlohmann::json& data);

}  // namespace golf::shop
