/*
 * Keeps the owned avatars, balls and drivers in three lists and spends balls through a request and
 * answer cycle. AddItem routes an item by its class string to the matching list, which the lookups
 * search from the front. UseBall lowers the local count and goes on to ConsumeItemBall, which
 * parks the callback in dicConsumeItems under the instance id and calls consumeSender. The answer
 * has to come back through OnCompleteConsumeItem or OnFailedConsumeItem, because that entry blocks
 * another use of the same ball until it is removed.
 */
#include "game/account/InventoryArchive.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/account/AccountRules.h"
#include "game/account/PlayerData.h"

namespace golf {

using C = ItemDefine::ECategory;

void InventoryArchive::Awake() {
    SingletonComponent<InventoryArchive>::Awake();
    if (!IsDuplicate()) engine::GameObject::DontDestroyOnLoad(GetGameObject());
}

ItemDefine::ECategory InventoryArchive::GetItemCategory(const std::string& s) {
    if (s == "avatar") return C::avatar;
    if (s == "ball") return C::ball;
    if (s == "driver") return C::driver;
    if (s == "currency") return C::currency;
    // The match is case-sensitive, so "Ball" gives none. ListOf has no list for none or currency,
    // and AddItem drops such items.
    return C::none;
}

std::vector<InventoryArchive::Item>* InventoryArchive::ListOf(C c) {
    switch (c) {
        case C::avatar: return &listAvatars;
        case C::ball: return &listBalls;
        case C::driver: return &listDrivers;
        default: return nullptr;
    }
}
const std::vector<InventoryArchive::Item>* InventoryArchive::ListOf(C c) const {
    // The non-const overload only picks an address, and the const return type restores the
    // protection that the cast removes.
    return const_cast<InventoryArchive*>(this)->ListOf(c);
}

void InventoryArchive::AddItem(const Item& item) {
    if (!item.BundleContents.empty()) return;
    auto* list = ListOf(GetItemCategory(item.ItemClass));
    if (!list) return;
    // Both ids must match for an overwrite, so two instances of one item id stay separate entries.
    // A replaced entry keeps its place because its sort key is unchanged.
    for (auto& owned : *list)
        if (owned.ItemInstanceId == item.ItemInstanceId && owned.ItemId == item.ItemId) {
            owned = item;
            return;
        }
    list->push_back(item);
    // Stable, so entries with equal item ids stay in order of arrival; GetItem and DelItem both
    // take the first of them.
    std::stable_sort(list->begin(), list->end(), [](const Item& a, const Item& b) { return a.ItemId < b.ItemId; });
}

bool InventoryArchive::DelItem(const Item* item) { return item && DelItem(item->ItemClass, item->ItemId); }

bool InventoryArchive::DelItem(const std::string& cls, const std::string& id) {
    if (cls.empty() || id.empty()) return false;
    auto* list = ListOf(GetItemCategory(cls));
    if (!list) return false;
    auto it = std::find_if(list->begin(), list->end(), [&](const Item& i) { return i.ItemId == id; });
    if (it == list->end()) return false;
    list->erase(it);
    return true;
}

void InventoryArchive::ClearAll() {
    listAvatars.clear();
    listDrivers.clear();
    listBalls.clear();
}

int InventoryArchive::GetCount() const {
    return static_cast<int>(listAvatars.size() + listDrivers.size() + listBalls.size());
}

int InventoryArchive::GetCount(C c) const {
    auto* list = ListOf(c);
    return list ? static_cast<int>(list->size()) : 0;
}

const InventoryArchive::Item* InventoryArchive::GetItem(C c, const std::string& id) const {
    auto* list = ListOf(c);
    if (!list) return nullptr;
    // The result points into the vector, so adding or erasing an item can invalidate it.
    for (auto& i : *list)
        if (i.ItemId == id) return &i;
    return nullptr;
}

const InventoryArchive::Item* InventoryArchive::GetItem(const std::string& id) const {
    for (C c : {C::avatar, C::ball, C::driver})
        if (auto* i = GetItem(c, id)) return i;
    return nullptr;
}

const InventoryArchive::Item* InventoryArchive::GetItemIndex(C c, int index) const {
    auto* list = ListOf(c);
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(index)];
}

int InventoryArchive::GetItemUpgradeLevel(const std::string& itemId) const {
    const Item* i = GetItem(itemId);
    // Level 1 stands for an item not owned, a missing entry and text that does not parse.
    if (!i) return 1;
    auto it = i->CustomData.find("upgradelevel");
    if (it == i->CustomData.end()) return 1;
    auto n = account::ParseDecimal(it->second);
    return n ? static_cast<int>(*n) : 1;
}

float InventoryArchive::GetItemUpgradeLevelDistance(const std::string& itemId) const {
    return GetItemUpgradeLevelDistance(itemId, GetItemUpgradeLevel(itemId));
}

float InventoryArchive::GetItemUpgradeLevelDistance(const std::string& itemId, int level) const {
    auto* store = PlayerData::Existing();
    if (!store) return 0;
    // Level 3 is looked up as "upgradeleveldistance-3".
    return static_cast<float>(store->GetCatalogCustomDataInt(itemId, "upgradeleveldistance-" + std::to_string(level)));
}

bool InventoryArchive::ConsumeItemBall(const std::string& id, int count, std::function<void(const std::string&)> cb) {
    auto* store = PlayerData::Existing();
    if (store && id == store->GetDefaultBall()) {
        if (cb) cb(id);
        return true;
    }
    const Item* ball = GetItem(C::ball, id);
    if (!ball) return false;
    // A second request would overwrite the first one's callback, as the map holds one per
    // instance.
    if (dicConsumeItems.count(ball->ItemInstanceId)) return false;
    // Stored before sending, so an answer that arrives inside consumeSender still finds its entry.
    dicConsumeItems[ball->ItemInstanceId] = std::move(cb);
    if (consumeSender) consumeSender(ball->ItemInstanceId, count);
    return true;
}

bool InventoryArchive::UseBall(const std::string& id, std::function<void(const std::string&)> cb) {
    if (auto* store = PlayerData::Existing(); store && id == store->GetDefaultBall())
        return ConsumeItemBall(id, 1, std::move(cb));  // answered at once, nothing counted
    Item* ball = nullptr;
    for (auto& b : listBalls)
        if (b.ItemId == id) {
            ball = &b;
            break;
        }
    if (!ball || dicConsumeItems.count(ball->ItemInstanceId)) return false;
    // Lowered only after the pending check, since a refusal inside ConsumeItemBall would come too
    // late to leave the count alone. A count of 5 reads 4 here until the backend's own number
    // replaces it.
    if (ball->RemainingUses) *ball->RemainingUses -= 1;
    return ConsumeItemBall(id, 1, std::move(cb));
}

void InventoryArchive::OnCompleteConsumeItem(const engine::backend::ConsumeItemResult& r) {
    Item* ball = nullptr;
    for (auto& b : listBalls)
        if (b.ItemInstanceId == r.ItemInstanceId) ball = &b;
    if (!ball) return;
    ball->RemainingUses = r.RemainingUses;
    // Copied because the callback may change listBalls and leave the ball pointer dangling; the
    // removal below searches again for the same reason.
    std::string itemId = ball->ItemId;
    if (auto it = dicConsumeItems.find(r.ItemInstanceId); it != dicConsumeItems.end()) {
        auto cb = std::move(it->second);
        // Erased before the callback runs, so the callback can already use the same ball again.
        dicConsumeItems.erase(it);
        if (cb) cb(itemId);
    }
    if (r.RemainingUses <= 0) {
        for (auto it = listBalls.begin(); it != listBalls.end(); ++it)
            if (it->ItemInstanceId == r.ItemInstanceId) {
                listBalls.erase(it);
                break;
            }
        RemoveBadge(itemId);
    }
}

void InventoryArchive::OnFailedConsumeItem(const std::string& instanceId, int errorCode) {
    using engine::backend::ErrorCodes;
    const Item* ball = nullptr;
    for (const auto& b : listBalls)
        if (b.ItemInstanceId == instanceId) ball = &b;
    const bool gone = ball && (errorCode == static_cast<int>(ErrorCodes::ItemNotFound) ||
                               (errorCode == static_cast<int>(ErrorCodes::NotEnoughUses) && ball->RemainingUses));
    // Without a pending entry, a stray failure cannot remove a ball.
    if (gone && dicConsumeItems.count(instanceId)) {
        engine::Log::Warning("[InventoryArchive] the backend holds no use of " + instanceId + " any more: it is used up");
        OnCompleteConsumeItem({instanceId, 0});
        return;
    }
    if (dicConsumeItems.erase(instanceId))
        engine::Log::Warning("[InventoryArchive] consumption of " + instanceId + " failed; the ball can be used again");
}

void InventoryArchive::AddBadge(const std::string& itemId) { dicItemBadges.emplace(itemId, true); }

bool InventoryArchive::RemoveBadge(const std::string& itemId) { return dicItemBadges.erase(itemId) > 0; }

}  // namespace golf
