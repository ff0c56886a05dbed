/*
 * Carries out the shared steps around a purchase: looking up an amount, storing what was granted,
 * telling the player of a refusal and unpacking a script's answer. The popup helpers do nothing
 * when no InterfaceManager exists.
 */
#include "game/shop/ShopUi.h"

#include "engine/core/Log.h"
#include "game/account/InventoryArchive.h"
#include "game/ui/StockPopups.h"

namespace golf::shop {

int64_t Amount(const std::map<std::string, int64_t>& m, const char* code) {
    auto it = m.find(code);
    return it == m.end() ? 0 : it->second;
}

void AddGranted(const engine::backend::ItemInstance& item) {
    auto* inv = InventoryArchive::Instance();
    inv->AddItem(item);
    inv->AddBadge(item.ItemId);
    if (auto* store = PlayerData::Existing()) store->UpdateBadge();
}

void ShowNotice(const std::string& text) {
    if (auto* ui = InterfaceManager::Existing())
        if (auto* notice = ui->GetPopupComponent<NoticePopup>("noticePopup")) notice->Show(text, 2.0f, false);
}

void ShowPurchaseRefusal(const engine::backend::BackendError& e, bool pricedInJewels) {
    auto* ui = InterfaceManager::Existing();
    if (!ui) return;
    // Only a shortage depends on the currency; other errors fall back to the error's name when the
    // message is empty.
    if (e.code == 1059) ui->ShowPopup(pricedInJewels ? "jewelryNotEnoughPopup" : "coinNotEnoughPopup", false);
    else ShowNotice(e.message.empty() ? e.name : e.message);
}

bool ReadShopAnswer(const engine::backend::ExecuteScriptResult& r, const std::string& what, std::string& verdict,
                    nlohmann::json& data) {
    // Both outputs are reset first, so no early return leaves an earlier answer in them.
    verdict.clear();
    data = nlohmann::json();
    if (r.Error) {
        engine::Log::Error(what + " : " + r.Error->StackTrace);
        HideWaitingPopup();
        return false;
    }
    // True here means only that the call went through; callers must still check `verdict`, which
    // is empty on this path.
    if (r.Text("result") != "ok") return true;
    data = r.Json("data");
    verdict = data.is_object() ? data.value("result", "") : "";
    engine::Log::Info("result " + verdict);
    return true;
}

}  // namespace golf::shop
