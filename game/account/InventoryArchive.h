#pragma once
// The player's owned items by category (avatars, drivers, balls), each list sorted by item id;
// ball consumption through the backend; and the new-item badges.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "game/core/ItemDefine.h"
#include "game/core/Singleton.h"

namespace golf {

class InventoryArchive : public SingletonComponent<InventoryArchive> {
public:
    using Item = engine::backend::ItemInstance;
    using ConsumeSender = std::function<void(const std::string& instanceId, int count)>;

    std::vector<Item> listAvatars, listDrivers, listBalls;
    std::map<std::string, std::function<void(const std::string&)>> dicConsumeItems;
    std::map<std::string, bool> dicItemBadges;

    static ItemDefine::ECategory GetItemCategory(const std::string& strItemClass);

    void AddItem(const Item& item);
    bool DelItem(const Item* item);
    bool DelItem(const std::string& strItemClass, const std::string& strItemId);
    void ClearAll();
    int GetCount() const;
    int GetCount(ItemDefine::ECategory c) const;
    const Item* GetItem(ItemDefine::ECategory c, const std::string& strItemId) const;
    const Item* GetItem(const std::string& strItemId) const;
    const Item* GetItemIndex(ItemDefine::ECategory c, int index) const;
    int GetBallCount() const { return static_cast<int>(listBalls.size()); }
    const Item* GetBallItemIndex(int index) const { return GetItemIndex(ItemDefine::ECategory::ball, index); }

    int GetItemUpgradeLevel(const std::string& itemId) const;
    float GetItemUpgradeLevelDistance(const std::string& itemId) const;
    float GetItemUpgradeLevelDistance(const std::string& itemId, int upgradeLevel) const;

    // True when the consumption was taken care of (the default ball at once, or a request sent).
    bool ConsumeItemBall(const std::string& strItemId, int consumeCount, std::function<void(const std::string&)> cb);
    // A shot's use of an owned ball: its remaining uses (when it has a count) drop by one in the
    // local record at once and one use is asked of the backend (`cb` with the item id once it
    // answered). False, with the record as it was, when no such ball is owned or a use of it is
    // still waiting for its answer.
    bool UseBall(const std::string& strItemId, std::function<void(const std::string&)> cb);
    void OnCompleteConsumeItem(const engine::backend::ConsumeItemResult& result);
    // A failed consumption. When the backend's refusal says the ball is gone (no such instance,
    // or no uses left of a ball with a count) it is taken as used up, as a reply of 0 uses would
    // be; otherwise (a lost request, ...) its pending entry goes, so the ball can be used again.
    void OnFailedConsumeItem(const std::string& instanceId, int errorCode = 0);

    void AddBadge(const std::string& itemId);
    bool RemoveBadge(const std::string& itemId);
    bool IsBadge(const std::string& itemId) const { return dicItemBadges.count(itemId) > 0; }
    int GetBadgeCount() const { return static_cast<int>(dicItemBadges.size()); }
    void ClearBadge() { dicItemBadges.clear(); }

    // How consumptions reach the backend (the player store installs it); tests install their own.
    ConsumeSender consumeSender;

    void Awake() override;

private:
    std::vector<Item>* ListOf(ItemDefine::ECategory c);
    const std::vector<Item>* ListOf(ItemDefine::ECategory c) const;
};

}  // namespace golf
